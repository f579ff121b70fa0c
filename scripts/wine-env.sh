# Sourced by the Wine launchers: the private prefix in the build tree and a quiet Wine, and the
# two steps every launcher that shows windows needs (an X server of its own, a ready prefix).
lumo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export LUMO_BUILD=${LUMO_BUILD:-$lumo_root/build}
export WINEPREFIX=${WINEPREFIX:-$LUMO_BUILD/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# lumo_start_xvfb WxHxDEPTH: an Xvfb on a display number it picks itself, so it never meets
# another server; exports DISPLAY and adds the server's pid to lumo_xvfb_pids, which
# lumo_stop_xvfb ends.
lumo_xvfb_pids=()
lumo_start_xvfb() {
  local fifo display_no
  fifo=$(mktemp -u /tmp/lumo-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  lumo_xvfb_pids+=($!)
  if ! read -r -t 20 display_no <"$fifo"; then
    rm -f "$fifo"
    echo "${0##*/}: Xvfb did not start" >&2
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=:$display_no
}

# lumo_stop_xvfb: ends every Xvfb that lumo_start_xvfb started.
lumo_stop_xvfb() {
  local pid
  for pid in "${lumo_xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  lumo_xvfb_pids=()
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

# A desk: an X display and a Wine prefix (so its own wineserver, registry, window names and mouse)
# that scripts/test-rig.sh makes for ctest, several side by side. ctest hands each Windows test
# the desk it may use (its resource "desk"); a test that needs the registry, the single
# instance or the mouse to itself takes all of a desk's slots.
lumo_desks=$LUMO_BUILD/desks
if [ -n "${CTEST_RESOURCE_GROUP_0_DESK:-}" ]; then
  lumo_desk=${CTEST_RESOURCE_GROUP_0_DESK#id:}
  lumo_desk=${lumo_desk%%,*}
  export WINEPREFIX=$lumo_desks/$lumo_desk/wine
  DISPLAY=$(cat "$lumo_desks/$lumo_desk/display")
  export DISPLAY
fi

# lumo_clone_prefix FROM TO: a ready prefix again, fast: the large folders of system DLLs, which
# Wine only reads, are hard links; everything else (registry, settings files) is a copy of its own.
# On another file system, where there are no hard links, all of it is copied.
lumo_clone_prefix() {
  local from=$1 to=$2 file
  rm -rf "$to"
  mkdir -p "$(dirname "$to")"
  if ! cp -al "$from" "$to" 2>/dev/null; then
    rm -rf "$to"
    cp -a "$from" "$to"
    return
  fi
  find "$to" -type f -not -path '*/windows/system32/*' -not -path '*/windows/syswow64/*' \
    -not -path '*/windows/winsxs/*' -print0 |
    while IFS= read -r -d '' file; do
      cp -p "$file" "$file.copy" && mv -f "$file.copy" "$file"
    done
}
