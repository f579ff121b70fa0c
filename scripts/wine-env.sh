# Sourced by the Wine launchers: the private prefix in the build tree and a quiet Wine, and the
# two steps every launcher that shows windows needs (an X server of its own, a ready prefix).
lumo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export LUMO_BUILD=${LUMO_BUILD:-$lumo_root/build}
export WINEPREFIX=${WINEPREFIX:-$LUMO_BUILD/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# lumo_start_xvfb WxHxDEPTH: an Xvfb on a display number it picks itself, so it never meets
# another server; exports DISPLAY and leaves the server's pid in lumo_xvfb_pid, which
# lumo_stop_xvfb ends.
lumo_xvfb_pid=""
lumo_start_xvfb() {
  local fifo display_no
  fifo=$(mktemp -u /tmp/lumo-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  lumo_xvfb_pid=$!
  if ! read -r -t 20 display_no <"$fifo"; then
    rm -f "$fifo"
    echo "${0##*/}: Xvfb did not start" >&2
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=:$display_no
}

# lumo_stop_xvfb: ends the Xvfb that lumo_start_xvfb started, if any.
lumo_stop_xvfb() {
  if [ -n "$lumo_xvfb_pid" ]; then
    kill "$lumo_xvfb_pid" 2>/dev/null || true
    wait "$lumo_xvfb_pid" 2>/dev/null || true
    lumo_xvfb_pid=""
  fi
}

# lumo_prepare_prefix: makes $WINEPREFIX the first time and leaves the Wine server it started
# running.
lumo_prepare_prefix() {
  if [ ! -f "$WINEPREFIX/.lumo-ready" ]; then
    echo "${0##*/}: creating the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.lumo-ready"
  fi
  # Wine's own fonts (fonts-wine: Tahoma for dialogs, Marlett for the caption buttons) are not
  # found in this package layout's data directory; linked into the prefix's font folder they are.
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ -d /usr/share/wine/fonts ] && [ ! -e "$fonts/marlett.ttf" ]; then
    mkdir -p "$fonts"
    ln -sf /usr/share/wine/fonts/*.ttf "$fonts/"
  fi
}
