#!/usr/bin/env bash
# test-rig.sh COMMAND...: runs COMMAND (ctest) with the Windows test environment up: an X
# display, the private Wine prefix (made once) and one wineserver for the whole run. Everything
# it starts it ends again by pid; nothing of anyone else's is touched.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

xvfb_pid=""
cleanup() {
  # wineserver -k ends the server of our prefix and every Wine process still attached to it.
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# LUMO_SCREEN: the Xvfb screen as WxHxDEPTH (the benchmarks want room for many windows).
if [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u /tmp/lumo-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${LUMO_SCREEN:-1600x1200x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display_no <"$fifo" || { echo "test-rig: Xvfb did not start" >&2; exit 1; }
  rm -f "$fifo"
  export DISPLAY=:$display_no
fi

if [ ! -f "$WINEPREFIX/.lumo-ready" ]; then
  echo "test-rig: creating the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.lumo-ready"
fi

# Wine's own fonts (fonts-wine: Tahoma for dialogs, Marlett for the caption buttons) are not
# found in this package layout's data directory; linked into the prefix's font folder they are.
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ -d /usr/share/wine/fonts ] && [ ! -e "$fonts/marlett.ttf" ]; then
  mkdir -p "$fonts"
  ln -sf /usr/share/wine/fonts/*.ttf "$fonts/"
fi

# One server for the run, so each test's Wine process starts quickly. Wine's own background
# programs (services, explorer) start with the first Wine program and outlive it; started here
# they do not hold on to the output pipes of a test, which ctest would wait for.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
"$@"
