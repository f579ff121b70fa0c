# Helpers for end-to-end tests that drive lumo.exe as a user would: under Wine in a virtual
# desktop of its own (Wine then draws captions and frames itself, as Windows would, where the
# bare X server has no window manager), with xdotool for mouse and keys and ImageMagick for
# screenshots. Sourced by each test; run through ctest inside scripts/test-rig.sh.
set -uo pipefail
# The desk this test takes (scripts/wine-env.sh): its Wine prefix and X display.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"

LUMO_EXE=${1:?usage: test.sh path/to/lumo.exe output-dir}
E2E_OUT=${2:?usage: test.sh path/to/lumo.exe output-dir}
mkdir -p "$E2E_OUT"
E2E_DESKTOP=lumo-e2e
E2E_TITLE="Lumo - orvanta"
LUMO_PID=""
LUMO_RC_FILE=$(mktemp /tmp/lumo-e2e-rc.XXXXXX)
# lumo.exe's error output: its checking heap reports there what it found before it ends it.
LUMO_ERR_FILE=$(mktemp /tmp/lumo-e2e-err.XXXXXX)
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS; whether it
# did. On a loaded machine lumo.exe and Wine catch up late; normally this returns at once.
wait_until() {
    local seconds=$1 i; shift
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}
# check_soon DESCRIPTION COMMAND...: check, for what comes true once lumo.exe has caught up.
check_soon() {
    local what=$1; shift
    if wait_until 30 "$@"; then echo "ok: $what"; else fail "$what"; fi
}
finish() {
    # A script that died on the way (an unset variable, an explicit exit) ran only part of its
    # checks: that is a failure even when every check it reached passed.
    local rc=$?
    [ "$rc" -eq 0 ] || fail "the test script ended early with exit code $rc"
    lumo_kill
    if grep -q '^page heap:' "$LUMO_ERR_FILE"; then
        cat "$LUMO_ERR_FILE" >&2
        fail "lumo.exe's heap was damaged"
    fi
    rm -f "$LUMO_RC_FILE" "$LUMO_ERR_FILE"
    # The virtual desktop outlives lumo.exe and would stay the desk's input desktop, taking the
    # mouse from the tests that use the desk after this one: the desk's Wine starts afresh, as
    # the rig started it, and a lumo.exe of a later test runs on the plain display again.
    wine reg delete 'HKCU\Software\Wine\AppDefaults\lumo.exe' /f >/dev/null 2>&1
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    lumo_start_desk_wine </dev/null >/dev/null 2>&1
    [ "$failures" -eq 0 ] && echo "PASSED" || echo "$failures check(s) failed"
    exit $((failures > 0))
}

# Only lumo.exe runs in the virtual desktop; other Windows programs of the run keep the plain
# X display.
wine reg add 'HKCU\Software\Wine\AppDefaults\lumo.exe\Explorer' /v Desktop /d "$E2E_DESKTOP" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$E2E_DESKTOP" /d 1024x768 /f >/dev/null 2>&1

reg_clear() { wine reg delete 'HKCU\Software\Orvanta' /f >/dev/null 2>&1 || true; }
# reg_set SUBKEY NAME TYPE DATA, under Software\Orvanta\Lumo\Settings
reg_set() {
    wine reg add "HKCU\\Software\\Orvanta\\Lumo\\Settings${1:+\\$1}" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1
}
# reg_get SUBKEY NAME: the value's data as reg query prints it (DWORDs as 0x...), or nothing
reg_get() {
    wine reg query "HKCU\\Software\\Orvanta\\Lumo\\Settings${1:+\\$1}" /v "$2" 2>/dev/null |
        tr -d '\r' | awk -v n="$2" '$1 == n { print $3 }'
}
reg_has_settings() { wine reg query 'HKCU\Software\Orvanta\Lumo\Settings' >/dev/null 2>&1; }
# reg_is SUBKEY NAME DATA: the value's data is DATA (as reg_get prints it).
reg_is() { [ "$(reg_get "$1" "$2")" = "$3" ]; }
reg_has_no_settings() { ! reg_has_settings; }

# Starts lumo.exe in the background; its exit code lands in $LUMO_RC_FILE.
lumo_start() {
    : >"$LUMO_RC_FILE"
    (wine "$LUMO_EXE" "$@" >/dev/null 2>>"$LUMO_ERR_FILE"; echo $? >"$LUMO_RC_FILE") &
    LUMO_PID=$!
}
# lumo_wait_window [TITLE] [SECONDS]: prints the X window id once the window exists.
lumo_wait_window() {
    local title=${1:-$E2E_TITLE} seconds=${2:-60} w
    for ((i = 0; i < seconds * 10; i++)); do
        w=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
# lumo_wait_exit [SECONDS]: prints lumo's exit code once it has ended; fails on timeout.
lumo_wait_exit() {
    local seconds=${1:-60}
    for ((i = 0; i < seconds * 10; i++)); do
        if [ -s "$LUMO_RC_FILE" ]; then cat "$LUMO_RC_FILE"; LUMO_PID=""; return 0; fi
        sleep 0.1
    done
    return 1
}
lumo_kill() {
    if [ -n "$LUMO_PID" ] && kill -0 "$LUMO_PID" 2>/dev/null; then
        pkill -P "$LUMO_PID" 2>/dev/null
        kill "$LUMO_PID" 2>/dev/null
        wait "$LUMO_PID" 2>/dev/null
    fi
    LUMO_PID=""
}
# Geometry of a window of the virtual desktop: "X Y W H". xdotool counts the position of a
# window inside another X window (the desktop, at 0,0 of the screen) twice, hence the halves.
window_geometry() {
    xdotool getwindowgeometry --shell "$1" | tr -d '\r' |
        awk -F= '{v[$1]=$2} END {print v["X"] / 2, v["Y"] / 2, v["WIDTH"], v["HEIGHT"]}'
}
# Clicks at desktop coordinates, which gives the window under it the focus for keys.
# (No --sync: it waits for the pointer to move, which it does not when it is there already.)
click_at() { xdotool mousemove "$1" "$2" sleep 0.1 click 1; sleep 0.3; }
keys() { xdotool key "$@"; sleep 0.3; }
# lumo_open: starts lumo.exe and waits for its main window, whose X id it leaves in LUMO_WINDOW;
# ends the test when none comes.
LUMO_WINDOW=""
lumo_open() {
    lumo_start
    LUMO_WINDOW=$(lumo_wait_window) || { fail "no window titled \"$E2E_TITLE\""; exit; }
    sleep 1 # let it paint
}
# lumo_close_with_alt_f4 X Y: Alt+F4 on the window under X,Y, and its exit code must be 0.
lumo_close_with_alt_f4() {
    click_at "$1" "$2"
    keys alt+F4
    local rc
    rc=$(lumo_wait_exit) || { fail "lumo did not end after Alt+F4"; return; }
    check "exit code 0 after Alt+F4 (got $rc)" [ "$rc" = 0 ]
}
lumo_running() { lumo_wait_window "$E2E_TITLE" 1 >/dev/null; }
# no_window TITLE: no window of that title exists (any more).
no_window() { [ -z "$(xdotool search --name "^$1\$" 2>/dev/null)" ]; }
# screenshot NAME: the virtual desktop into the output folder.
screenshot() { import -window root -crop 1024x768+0+0 +repage "$E2E_OUT/$1.png"; }
# pixel X Y: "R,G,B" of the screen at that point.
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
# first_of_colour y|x AT COLOUR: along the column (y) or row (x) at AT, the first position from
# the desktop's top (or left) whose pixel has COLOUR ("R,G,B"); last_of_colour the last one.
first_of_colour() { colour_positions "$@" | head -n 1; }
last_of_colour() { colour_positions "$@" | tail -n 1; }
colour_positions() {
    local crop
    [ "$1" = y ] && crop="1x768+$2+0" || crop="1024x1+0+$2"
    import -window root -crop "$crop" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3,\4,\5/p' |
        awk -v c="$3" -v axis="$1" '$3 == c { print (axis == "y" ? $2 : $1) }'
}
trap finish EXIT
