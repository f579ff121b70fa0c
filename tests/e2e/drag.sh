#!/usr/bin/env bash
# Dragging the empty camera area moves the whole main window.
. "$(dirname "$0")/lib.sh"

reg_clear
lumo_open
w=$LUMO_WINDOW
read -r x0 y0 _ _ < <(window_geometry "$w")
xdotool mousemove 400 300 sleep 0.2 mousedown 1 sleep 0.2 mousemove 450 320 sleep 0.2 \
    mousemove 500 350 sleep 0.2 mouseup 1
moved() { read -r x1 y1 _ _ < <(window_geometry "$w"); [ $((x1 - x0)) -eq 100 ] && [ $((y1 - y0)) -eq 50 ]; }
wait_until 30 moved
screenshot drag
check "the window followed the mouse by 100,50 (from $x0,$y0 to $x1,$y1)" moved

lumo_close_with_alt_f4 600 400
