# Helpers for the tests of the release: each installs into, or runs from, a Wine prefix of its
# own (tests/support/own_prefix.sh) on an X display of its own, so the windows it looks for are
# its program's and no other test's prefix sees an install. Sourced by each test, which ctest
# runs inside scripts/test-rig.sh.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_prefix.sh"

TITLE="Lumo - orvanta"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
finish() {
  # A script that died on the way (an unset variable, an explicit exit) ran only part of its
  # checks: that is a failure even when every check it reached passed.
  local rc=$?
  [ "$rc" -eq 0 ] || fail "the test script ended early with exit code $rc"
  own_prefix_stop
  lumo_stop_xvfb
  [ "$failures" -eq 0 ] && echo "PASSED" || echo "$failures check(s) failed"
  exit $((failures > 0))
}
trap finish EXIT

# waitfor SECONDS COMMAND...: until COMMAND succeeds; fails when it has not within SECONDS.
waitfor() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

own_prefix_start
lumo_start_xvfb 1280x1024x24
wine cmd /c exit >/dev/null 2>&1 # the prefix's programs started before the first test step

# win_path VARIABLE: a Windows environment variable of the prefix as a Unix path.
win_path() {
  local value
  value=$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')
  winepath -u "$value" 2>/dev/null
}

UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumo'
SETTINGS_KEY='HKCU\Software\Orvanta\Lumo\Settings'
# reg_value KEY NAME: the value's data as reg query prints it, or nothing.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
no_key() { ! has_key "$1"; }

# start_lumo EXE: starts it and waits for its main window; it runs until stop_lumo.
lumo_pid=""
lumo_rc_file=""
start_lumo() {
  local exe=$1
  lumo_rc_file=$(mktemp /tmp/lumo-release-rc.XXXXXX)
  (wine "$exe" >/dev/null 2>&1; echo $? >"$lumo_rc_file") &
  lumo_pid=$!
  if waitfor 30 window_shown; then
    echo "ok: $exe shows its main window"
  else
    fail "$exe showed no window titled \"$TITLE\""
  fi
}
# stop_lumo: closes it as another program's close would (WM_CLOSE, the close box's Quit);
# checks that it ended with exit code 0.
stop_lumo() {
  local rc
  wine taskkill /im lumo.exe >/dev/null 2>&1
  if waitfor 30 test -s "$lumo_rc_file"; then
    rc=$(cat "$lumo_rc_file")
    check "lumo.exe ended with exit code 0 (got $rc)" [ "$rc" = 0 ]
  else
    fail "lumo.exe did not end after WM_CLOSE"
  fi
  kill "$lumo_pid" 2>/dev/null
  wait "$lumo_pid" 2>/dev/null
  rm -f "$lumo_rc_file"
}
# run_lumo EXE: starts it and closes it again.
run_lumo() {
  start_lumo "$1"
  stop_lumo
}
window_shown() { [ -n "$(xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null)" ]; }

# The installed program, for the installer's tests. install_paths sets where it goes: programs
# (its folder) and shortcut (its Start menu entry).
install_paths() {
  programs=$(win_path LOCALAPPDATA)/Programs/Lumo
  shortcut=$(win_path APPDATA)/Microsoft/Windows/Start\ Menu/Programs/Lumo.lnk
}
# install: the setup ($setup), silently.
install() {
  # Bounded, so that an installer stuck on a message box ends the test and not the run.
  timeout 120 wine "$setup" /S >/dev/null 2>&1
  local rc=$?
  check "the installer ended with exit code 0 (got $rc)" [ "$rc" = 0 ]
}
installed() {
  local file
  for file in lumo.exe README.txt uninstall.exe licenses/libjpeg-turbo-LICENSE.md \
    licenses/mingw-w64-runtime.txt licenses/gcc-runtime.txt; do
    [ -f "$programs/$file" ] || { echo "missing: $file" >&2; return 1; }
  done
  [ -f "$shortcut" ] && has_key "$UNINSTALL_KEY"
}
# make_older: the install made to look like an older one: its own version in the entry, its
# files marked.
old_marker="from the older Lumo"
make_older() {
  wine reg add "$UNINSTALL_KEY" /v DisplayVersion /t REG_SZ /d 0.9.0.0 /f >/dev/null 2>&1
  local file
  for file in lumo.exe README.txt; do printf '%s' "$old_marker" >>"$programs/$file"; done
}
# unchanged: the older install is still all there, as it was.
unchanged() {
  local file shown
  installed || return 1
  for file in lumo.exe README.txt; do
    tail -c ${#old_marker} "$programs/$file" | grep -qx "$old_marker" ||
      { echo "replaced: $file" >&2; return 1; }
  done
  shown=$(reg_value "$UNINSTALL_KEY" DisplayVersion)
  [ "$shown" = 0.9.0.0 ] || { echo "the entry shows version $shown" >&2; return 1; }
}
# replaced: no file of the older install is left.
replaced() {
  local file
  for file in lumo.exe README.txt; do
    ! tail -c ${#old_marker} "$programs/$file" | grep -qx "$old_marker" || return 1
  done
}
# The uninstaller's copy of itself in the temporary folder, run in this test's Wine prefix.
uninstaller_copy_runs() {
  local pid
  for pid in $(pgrep -f 'Temp.~nsu.*Un\.exe'); do
    tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
