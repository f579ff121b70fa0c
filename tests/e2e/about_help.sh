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
sleep 0.5
screenshot about
link=$(find_colour_in "0,0,238" "$about")
check "the about box shows a link in the link colour" test -n "$link"
if [ -n "$link" ]; then
    read -r lx ly <<<"$link"
    xdotool mousemove "$lx" "$ly"
    sleep 0.5
    screenshot about_hover
    hover=$(pixel "$lx" "$ly")
    check "under the mouse the link turns from 0,0,238 to another colour (got $hover)" \
        test -n "$hover" -a "$hover" != "0,0,238"
    xdotool mousemove 10 10
    sleep 0.5
    back=$(pixel "$lx" "$ly")
    check "off the link it is back in the link colour (got $back)" [ "$back" = "0,0,238" ]
fi
keys Escape
sleep 0.5
check "Escape closed the about box" test -z "$(xdotool search --name '^About Lumo$' 2>/dev/null)"

# Help > Help...
help_visible() { xdotool search --onlyvisible --name '^Lumo Help$' 2>/dev/null | head -n 1; }
click_at 400 300
keys alt+h h
help=$(lumo_wait_window "Lumo Help" 30) || { fail "no help window"; exit; }
sleep 0.5
screenshot help
check "the help window is shown" test -n "$(help_visible)"
keys Escape
sleep 0.5
check "Escape hid the help window" test -z "$(help_visible)"
click_at 400 300
keys alt+h h
sleep 0.5
check "Help showed it again" test -n "$(help_visible)"
# OK ends it: Enter on its default button.
xdotool windowfocus "$help" 2>/dev/null
keys Tab Return
sleep 0.5
check "OK ended the help window" test -z "$(xdotool search --name '^Lumo Help$' 2>/dev/null)"

lumo_close_with_alt_f4 400 300
