#!/usr/bin/env bash
# The about box and the help window opened from the Help menu as a user would: the about box's
# link turns to the highlight colour under the mouse; the help window comes once, hides on
# Escape, comes back from the menu and goes on OK. Screenshots into the output folder.
. "$(dirname "$0")/lib.sh"

reg_clear
lumo_open
click_at 400 300

# The first pixel of colour $1 inside the window $2: "X Y" on the desktop, or nothing.
find_colour_in() {
    local colour=$1 x y w h
    read -r x y w h < <(window_geometry "$2")
    import -window root -crop "${w}x${h}+${x}+${y}" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3,\4,\5/p' |
        awk -v c="$colour" -v ox="$x" -v oy="$y" '$3 == c { print $1 + ox, $2 + oy; exit }'
}

# Help > About Lumo...
keys alt+h a
about=$(lumo_wait_window "About Lumo" 30) || { fail "no about box"; exit; }
link=""
link_shown() { link=$(find_colour_in "0,0,238" "$about"); [ -n "$link" ]; }
check_soon "the about box shows a link in the link colour" link_shown
screenshot about
if [ -n "$link" ]; then
    read -r lx ly <<<"$link"
    hover=""
    highlighted() { hover=$(pixel "$lx" "$ly"); [ -n "$hover" ] && [ "$hover" != "0,0,238" ]; }
    back=""
    plain() { back=$(pixel "$lx" "$ly"); [ "$back" = "0,0,238" ]; }
    xdotool mousemove "$lx" "$ly"
    wait_until 30 highlighted
    screenshot about_hover
    check "under the mouse the link turns from 0,0,238 to another colour (got $hover)" highlighted
    xdotool mousemove 10 10
    wait_until 30 plain
    check "off the link it is back in the link colour (got $back)" plain
fi
keys Escape
check_soon "Escape closed the about box" no_window "About Lumo"

# Help > Help...
help_visible() { xdotool search --onlyvisible --name '^Lumo Help$' 2>/dev/null | head -n 1; }
help_shown() { [ -n "$(help_visible)" ]; }
help_hidden() { [ -z "$(help_visible)" ]; }
click_at 400 300
keys alt+h h
help=$(lumo_wait_window "Lumo Help" 30) || { fail "no help window"; exit; }
check_soon "the help window is shown" help_shown
screenshot help
keys Escape
check_soon "Escape hid the help window" help_hidden
click_at 400 300
keys alt+h h
check_soon "Help showed it again" help_shown
# OK ends it: Enter on its default button.
xdotool windowfocus "$help" 2>/dev/null
keys Tab Return
check_soon "OK ended the help window" no_window "Lumo Help"

lumo_close_with_alt_f4 400 300
