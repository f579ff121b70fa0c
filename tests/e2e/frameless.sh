#!/usr/bin/env bash
# A double click on the camera area makes the main window frameless and back, and the camera
# area stays where it is on the screen both times.
. "$(dirname "$0")/lib.sh"

reg_clear
lumo_open
w=$LUMO_WINDOW
screenshot frameless_before
read -r x0 y0 w0 h0 < <(window_geometry "$w")
# The camera area's edges on the screen, found by its colour: left, right and bottom (the
# transparent toolbar above it shows the same colour).
area=$(pixel 400 300)
edges() {
    echo "$(first_of_colour x 300 "$area"),$(last_of_colour x 300 "$area"),$(last_of_colour y 400 "$area")"
}
edges0=$(edges)
# The window has taken its new size and is painted there.
settled_at_width() { # settled_at_width -lt|-eq WIDTH
    local _x _y width _h
    read -r _x _y width _h < <(window_geometry "$w")
    [ "$width" "$1" "$2" ] && [ "$(edges)" = "$edges0" ]
}

xdotool mousemove 400 300 sleep 0.1 click --repeat 2 --delay 80 1
wait_until 30 settled_at_width -lt "$w0"
screenshot frameless_on
read -r x1 y1 w1 h1 < <(window_geometry "$w")
echo "framed $x0,$y0 ${w0}x$h0, frameless $x1,$y1 ${w1}x$h1"
check "frameless: the window shrank to the camera area" test "$w1" -lt "$w0" -a "$h1" -lt "$h0"
check "frameless: it moved right and down by the frame, caption, menu and toolbar" \
    test "$x1" -gt "$x0" -a "$y1" -gt "$y0"
edges1=$(edges)
check "frameless: the camera area's left, right and bottom stay at $edges0 (got $edges1)" \
    [ "$edges1" = "$edges0" ]
check "frameless: the window is the camera area (left, right, bottom $x1,$((x1 + w1 - 1)),$((y1 + h1 - 1)))" \
    [ "$x1,$((x1 + w1 - 1)),$((y1 + h1 - 1))" = "$edges0" ]

xdotool mousemove 400 300 sleep 0.1 click --repeat 2 --delay 80 1
wait_until 30 settled_at_width -eq "$w0"
screenshot frameless_off
read -r x2 y2 w2 h2 < <(window_geometry "$w")
edges2=$(edges)
check "framed again: the camera area's edges stay at $edges0 (got $edges2)" [ "$edges2" = "$edges0" ]
check "framed again at the same place and size (got $x2,$y2 ${w2}x$h2)" \
    test "$x2" -eq "$x0" -a "$y2" -eq "$y0" -a "$w2" -eq "$w0" -a "$h2" -eq "$h0"

lumo_close_with_alt_f4 400 300
