#!/usr/bin/env bash
# test-rig.sh COMMAND...: runs COMMAND with the Windows test environment up, and ends everything
# it started again by pid; nothing of anyone else's is touched.
#
# For ctest it makes desks (scripts/wine-env.sh): LUMO_DESKS of them (from the cores, 2 to 16),
# each an Xvfb and a Wine prefix cloned from the private one (made once) with a wineserver of its
# own; each Windows test takes a free desk as it starts (wine-env.sh), so that tests that each
# need a registry, a single instance or a mouse to themselves run side by side on different
# desks. Any other command (a benchmark, one program) gets one X display (the current one, or an
# Xvfb when there is none), the private prefix and one wineserver.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

desk_prefixes=()
cleanup() {
  # wineserver -k ends the server of a prefix and every Wine process still attached to it.
  local prefix
  for prefix in "${desk_prefixes[@]}" "$WINEPREFIX"; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  lumo_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# LUMO_SCREEN: the Xvfb screen as WxHxDEPTH (the benchmarks want room for many windows).
screen=${LUMO_SCREEN:-1600x1200x24}

if [ "${1:-}" != ctest ]; then
  [ -n "${DISPLAY:-}" ] || lumo_start_xvfb "$screen"
  lumo_prepare_prefix
  lumo_start_wine
  "$@"
  exit
fi

desks=${LUMO_DESKS:-$(nproc)}
((desks > 16)) && desks=16
((desks < 2)) && desks=2
# A test waits for its desk inside its own time limit: with no more tests at once than desks,
# a test that needs a desk alone always finds one free (the others fill at most all but one), and
# one that shares always finds a slot. So ctest's -j is held to the desks.
args=()
while (($#)); do
  case $1 in
    -j | --parallel)
      args+=("$1" "$(($2 > desks ? desks : $2))")
      shift 2
      ;;
    -j[0-9]*)
      jobs=${1#-j}
      args+=("-j$((jobs > desks ? desks : jobs))")
      shift
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done
set -- "${args[@]}"
mkdir -p "$lumo_desks"
displays=()
for ((i = 0; i < desks; i++)); do
  lumo_start_xvfb "$screen"
  displays+=("$DISPLAY")
done
lumo_prepare_prefix
base_stamp=$(stat -c %Y "$WINEPREFIX/.lumo-ready")
starting=()
for ((i = 0; i < desks; i++)); do
  desk=$lumo_desks/$i
  if [ "$(cat "$desk/base-stamp" 2>/dev/null)" != "$base_stamp" ]; then
    rm -f "$desk/base-stamp"
    lumo_clone_prefix "$WINEPREFIX" "$desk/wine"
    echo "$base_stamp" >"$desk/base-stamp"
  fi
  echo "${displays[i]}" >"$desk/display"
  desk_prefixes+=("$desk/wine")
  export DISPLAY=${displays[i]}
  (export WINEPREFIX=$desk/wine && lumo_start_desk_wine) &
  starting+=($!)
done
# Each desk's start on its own, so that any one failing stops the rig (not the Xvfbs).
for pid in "${starting[@]}"; do wait "$pid"; done
unset DISPLAY LUMO_DESK LUMO_OWN_PREFIX
LUMO_DESK_COUNT=$desks "$@"
