#!/usr/bin/env bash
# Dragging the empty camera area moves the whole main window.
. "$(dirname "$0")/lib.sh"

reg_clear
lumo_start
w=$(lumo_wait_window) || { fail "no main window"; exit; }
sleep 1
read -r x0 y0 _ _ < <(window_geometry "$w")
xdotool mousemove 400 300 sleep 0.2 mousedown 1 sleep 0.2 mousemove 450 320 sleep 0.2 \
    mousemove 500 350 sleep 0.2 mouseup 1
sleep 1
screenshot drag
read -r x1 y1 _ _ < <(window_geometry "$w")
check "the window followed the mouse by 100,50 (from $x0,$y0 to $x1,$y1)" \
    test $((x1 - x0)) -eq 100 -a $((y1 - y0)) -eq 50

click_at 600 400
keys alt+F4
rc=$(lumo_wait_exit) || fail "lumo did not end"
check "exit code 0 (got $rc)" [ "$rc" = 0 ]
