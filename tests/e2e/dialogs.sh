#!/usr/bin/env bash
# Every dialog opened from the menus as a user would, each screenshot into the output folder,
# and what a user then sees and does there.
. "$(dirname "$0")/lib.sh"

reg_clear
lumo_open
click_at 400 300

# Window > Fix size > Custom...: opens at 320 x 240; Escape closes it.
keys alt+w x Down Down Down Return
d=$(lumo_wait_window "Select custom window size" 30) || fail "no custom size dialog"
screenshot custom_size
keys Escape
check_soon "Escape closed the custom size dialog" no_window "Select custom window size"

# File > Preferences, and its first "Change" (the frame colour, which has the focus): the colour
# dialog over it.
keys alt+f p
d=$(lumo_wait_window "Preferences" 30) || fail "no preferences dialog"
screenshot preferences
keys space
lumo_wait_window "Color" 30 >/dev/null || fail "no colour dialog from Change"
screenshot preferences_colour
keys Escape
# The next key goes to the preferences dialog only once it has the focus again.
check_soon "Escape closed the colour dialog" no_window "Color"
keys Escape
check_soon "Escape closed the preferences dialog" no_window "Preferences"

# Camera > Setup...: a new camera typed in with its address, its hint over the user name, Apply,
# then Cancel.
keys alt+c s
d=$(lumo_wait_window "Camera Setup" 30) || fail "no camera setup dialog"
screenshot camera_setup_empty
xdotool type --delay 50 "Hall"
keys Tab Tab
xdotool type --delay 50 "192.0.2.10"
screenshot camera_setup_new
# The mouse resting on the Username box shows how long a user ID the camera takes.
read -r dx dy _ _ < <(window_geometry "$d")
xdotool mousemove $((dx + 175)) $((dy + 203))
sleep 1.5
screenshot camera_setup_hint
keys alt+a
check_soon "Apply stored the camera Hall" reg_is 'Cameras\\Hall' IpAddr 192.0.2.10
keys Escape
check_soon "Escape closed the camera setup dialog" no_window "Camera Setup"
check "its port is the new camera's 8080 (got $(reg_get 'Cameras\\Hall' Port))" \
    [ "$(reg_get 'Cameras\\Hall' Port)" = 0x1f90 ]
check "its address is the one typed (got $(reg_get 'Cameras\\Hall' IpAddr))" \
    [ "$(reg_get 'Cameras\\Hall' IpAddr)" = 192.0.2.10 ]

lumo_close_with_alt_f4 400 300
