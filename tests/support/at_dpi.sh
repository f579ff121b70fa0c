#!/usr/bin/env bash
# at_dpi.sh DPI PROGRAM [ARGS...]: runs a Windows test program as on a screen of DPI dots per
# inch, on the desk's X display but in a Wine prefix of its own whose LogPixels says so (Wine
# reads it as a program starts). LUMO_DPI tells the program what it should have got.
set -uo pipefail
. "$(dirname "$0")/own_prefix.sh"

dpi=${1:?usage: at_dpi.sh DPI PROGRAM [ARGS...]}
shift
trap own_prefix_stop EXIT
own_prefix_start
if ! wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  >/dev/null 2>&1; then
  echo "at_dpi: LogPixels could not be set" >&2
  exit 1
fi
LUMO_DPI=$dpi "$lumo_root/scripts/wine-run.sh" "$@"
rc=$?
exit $rc
