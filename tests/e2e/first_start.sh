#!/usr/bin/env bash
# First start with no settings: the main window, then the close box quits without saving.
. "$(dirname "$0")/lib.sh"

reg_clear
lumo_open
w=$LUMO_WINDOW
screenshot first_start
read -r x y width height < <(window_geometry "$w")
check "the window is at 0,0 (got $x,$y)" test "$x" -eq 0 -a "$y" -eq 0
check "the window is 800x600 (got ${width}x$height)" test "$width" -eq 800 -a "$height" -eq 600

# Alt+F4 is the close box: Quit, which saves nothing.
lumo_close_with_alt_f4 400 300
check "nothing was written to the registry" reg_has_no_settings

# Stored as maximised, it starts maximised: at the maximised size the main window asks for
# (5000 x 5000), its frame just outside the desktop's top left corner.
reg_clear
reg_set "" MainMaximized REG_DWORD 1
lumo_open
screenshot first_start_maximised
read -r x y width height < <(window_geometry "$LUMO_WINDOW")
check "the maximised window starts at the corner (got $x,$y)" test "$x" -le 0 -a "$y" -le 0
check "the maximised window is 5000x5000 (got ${width}x$height)" \
    test "$width" -eq 5000 -a "$height" -eq 5000
lumo_close_with_alt_f4 400 300
check "the maximised window's Quit wrote nothing" test "$(reg_get "" MainCx)" = ""
