#!/usr/bin/env bash
# First start with no settings: the main window, then the close box quits without saving.
. "$(dirname "$0")/lib.sh"

reg_clear
lumo_start
w=$(lumo_wait_window) || { fail "no window titled \"$E2E_TITLE\""; exit; }
sleep 1
screenshot first_start
read -r x y width height < <(window_geometry "$w")
check "the window is at 0,0 (got $x,$y)" test "$x" -eq 0 -a "$y" -eq 0
check "the window is 800x600 (got ${width}x$height)" test "$width" -eq 800 -a "$height" -eq 600

# Alt+F4 is the close box: Quit, which saves nothing.
click_at 400 300
keys alt+F4
rc=$(lumo_wait_exit) || fail "lumo did not end after Alt+F4"
check "exit code 0 after Alt+F4 (got $rc)" [ "$rc" = 0 ]
check "nothing was written to the registry" reg_has_no_settings
