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

# lumo_start_wine: one server for the prefix for the whole run, so each test's Wine process
# starts quickly. Wine's own background programs (services, explorer) start with the first Wine
# program and outlive it; started here they do not hold on to the output pipes of a test, which
# ctest would wait for.
lumo_start_wine() {
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

# lumo_start_desk_wine: a desk's Wine as its tests expect to find it: lumo_start_wine, and the
# desktop held open by desk_keeper.exe (tests/support/desk_keeper.cpp), so that the explorer.exe
# that draws it is never started by a test. Waits until the desktop is there.
lumo_start_desk_wine() {
  local keeper=$LUMO_BUILD/win64/tests/support/desk_keeper.exe ready i
  lumo_start_wine
  [ -f "$keeper" ] || return 0
  ready=$(mktemp)
  wine "$keeper" </dev/null >"$ready" 2>/dev/null &
  for ((i = 0; i < 600; i++)); do
    grep -q ready "$ready" && break
    sleep 0.1
  done
  rm -f "$ready"
}

# A desk: an X display and a Wine prefix (so its own wineserver, registry, window names and mouse)
# that scripts/test-rig.sh makes for ctest, LUMO_DESK_COUNT of them side by side. The first
# launcher of a Windows test takes a desk and hands it on in LUMO_DESK to the launchers it starts.
# A test shares its desk with at most three others; with LUMO_DESK_ALONE=1 (it needs the
# registry, the program's single instance or the mouse to itself) it has the desk alone.
lumo_desks=$LUMO_BUILD/desks

# lumo_try_desk DESK ALONE WAIT: locks DESK for this test (all of it when ALONE is 1) on file
# descriptors of this shell; whether it did. An alone test waits up to WAIT seconds (0: not at
# all) for the tests that share the desk to leave, holding the desk's gate meanwhile, which keeps
# new sharers away, so that a stream of short sharing tests cannot keep it out forever.
lumo_try_desk() {
  local dir=$lumo_desks/$1 gate lock slot k
  exec {gate}>"$dir/gate" {lock}>"$dir/lock" || return 1
  if [ "$2" = 1 ]; then
    local wait=(-n)
    [ "$3" = 0 ] || wait=(-w "$3")
    if flock -n -x "$gate" && flock "${wait[@]}" -x "$lock"; then
      exec {gate}>&-
      return 0
    fi
  elif flock -n -s "$gate" && flock -n -s "$lock"; then
    for k in 0 1 2 3; do
      exec {slot}>"$dir/slot$k"
      if flock -n -x "$slot"; then
        exec {gate}>&-
        return 0
      fi
      exec {slot}>&-
    done
  fi
  exec {gate}>&- {lock}>&-
  return 1
}

# lumo_desk_holder LAUNCHER: takes a desk, prints its number and keeps it until the process
# LAUNCHER has ended. The locks live in this holder alone, so that nothing the test starts (a
# restarted wineserver, a program that outlives it) keeps the desk from the tests after it.
lumo_desk_holder() {
  local launcher=$1 count=$LUMO_DESK_COUNT alone=${LUMO_DESK_ALONE:-0} began=$SECONDS round=0 i d
  while kill -0 "$launcher" 2>/dev/null; do
    for ((i = 0; i < count; i++)); do
      d=$(((launcher + i) % count))
      if lumo_try_desk "$d" "$alone" 0; then
        echo "$d"
        exec tail --pid="$launcher" -s 0.2 -f /dev/null >/dev/null
      fi
    done
    if ((alone && SECONDS - began >= 10)); then
      d=$(((launcher + round++) % count))
      if lumo_try_desk "$d" 1 5; then
        echo "$d"
        exec tail --pid="$launcher" -s 0.2 -f /dev/null >/dev/null
      fi
    fi
    sleep "0.$((RANDOM % 3 + 1))"
  done
}

if [ -n "${LUMO_DESK_COUNT:-}" ] && [ -z "${LUMO_DESK:-}" ]; then
  lumo_desk_waited=$SECONDS
  exec {lumo_desk_reply}< <(lumo_desk_holder $$ 2>/dev/null)
  read -r LUMO_DESK <&$lumo_desk_reply || LUMO_DESK=""
  exec {lumo_desk_reply}<&-
  if [ -z "$LUMO_DESK" ]; then
    echo "${0##*/}: no desk of the test rig could be taken" >&2
    exit 1
  fi
  export LUMO_DESK
  # The wait counts against the test's own time limit: say it when it was long.
  if ((SECONDS - lumo_desk_waited > 5)); then
    echo "${0##*/}: waited $((SECONDS - lumo_desk_waited)) s for desk $LUMO_DESK" >&2
  fi
fi
if [ -n "${LUMO_DESK:-}" ]; then
  # A test with a prefix of its own (tests/support/own_prefix.sh) keeps it on the desk's display.
  [ -n "${LUMO_OWN_PREFIX:-}" ] || export WINEPREFIX=$lumo_desks/$LUMO_DESK/wine
  DISPLAY=$(cat "$lumo_desks/$LUMO_DESK/display")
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
