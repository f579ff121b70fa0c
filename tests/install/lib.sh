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
