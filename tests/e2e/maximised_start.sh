#!/usr/bin/env bash
# A start maximised with camera windows stored beside the smaller restored window: they open
# where they were stored, since the maximised window reaches them. One stored beyond every screen
# opens in reach, and saving keeps the place it was stored at.
. "$(dirname "$0")/lib.sh"

reg_clear
reg_set "" MainMaximized REG_DWORD 1
reg_set "" MainX REG_DWORD 0
reg_set "" MainY REG_DWORD 0
reg_set "" MainCx REG_DWORD 400
reg_set "" MainCy REG_DWORD 300
reg_set "" AutoStart REG_DWORD 1
# Without an address a camera never connects; its window opens and says why.
camera() { # camera NAME X Y
    reg_set "Cameras\\$1" Active REG_DWORD 1
    reg_set "Cameras\\$1" X REG_DWORD "$2"
    reg_set "Cameras\\$1" Y REG_DWORD "$3"
    reg_set "Cameras\\$1" Cx REG_DWORD 160
    reg_set "Cameras\\$1" Cy REG_DWORD 120
}
camera Beside 500 10
camera Far 30000 20
reg_set Cameras CameraIndex REG_BINARY "$(printf 'Beside\0Far\0' | od -An -v -tx1 | tr -d ' \n')"

lumo_open
screenshot maximised_start
read -r x y width height < <(window_geometry "$LUMO_WINDOW")
check "the main window starts maximised (got ${width}x$height)" test "$width" -gt 1000

# File > Save all: the places as the windows have them, or as stored for one brought into reach.
click_at 300 400
keys alt+f Down Return
check_soon "Save all wrote the settings" test -n "$(reg_get '' ShowToolBar)"
check "the camera beside the restored window stays at 500 (got $(reg_get 'Cameras\Beside' X))" \
    reg_is 'Cameras\Beside' X 0x1f4
check "the camera brought into reach keeps its stored place (got $(reg_get 'Cameras\Far' X))" \
    reg_is 'Cameras\Far' X 0x7530

lumo_close_with_alt_f4 300 400
