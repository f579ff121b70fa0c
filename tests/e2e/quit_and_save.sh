#!/usr/bin/env bash
# The three ways of ending or saving, through the File menu as a user would use it.
. "$(dirname "$0")/lib.sh"

reg_clear
lumo_open
# File > Save all (the second item): saves and keeps running.
click_at 400 300
keys alt+f Down Return
check_soon "Save all wrote the settings" reg_has_settings
check_soon "Save all wrote MainCx 800" reg_is '' MainCx 0x320
check "lumo still runs after Save all" lumo_running
# File > Quit writes nothing more.
reg_clear
click_at 400 300
keys alt+f q
rc=$(lumo_wait_exit) || fail "lumo did not end after Quit"
check "Quit ends with exit code 0 (got $rc)" [ "$rc" = 0 ]
check "Quit wrote nothing" reg_has_no_settings

# File > Exit and save.
lumo_open
click_at 400 300
keys alt+f x
rc=$(lumo_wait_exit) || fail "lumo did not end after Exit and save"
check "Exit and save ends with exit code 0 (got $rc)" [ "$rc" = 0 ]
check "Exit and save wrote the settings" reg_has_settings
check "Exit and save wrote MainCy 600 (got $(reg_get '' MainCy))" [ "$(reg_get '' MainCy)" = 0x258 ]
