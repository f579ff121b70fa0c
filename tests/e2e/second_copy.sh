#!/usr/bin/env bash
# A second copy hands over to the running one and ends without a window of its own, also when
# the first lives hidden in the notification area.
. "$(dirname "$0")/lib.sh"

second_copy() { # prints the second copy's exit code
    timeout 30 wine "$LUMO_EXE" >/dev/null 2>&1
    echo $?
}
visible_windows() { xdotool search --onlyvisible --name "^${E2E_TITLE}\$" 2>/dev/null | wc -l; }
visible() { [ "$(visible_windows)" = "$1" ]; }

reg_clear
reg_set "" Minimize REG_DWORD 1
lumo_open
rc=$(second_copy)
check "the second copy ends at once with exit code 0 (got $rc)" [ "$rc" = 0 ]
check "still one main window" [ "$(xdotool search --name "^${E2E_TITLE}\$" | wc -l)" = 1 ]

# Tray only: minimising hides the window completely.
click_at 400 300
keys alt+space n
check_soon "minimised to the tray, the window is hidden" visible 0
screenshot second_copy_hidden
rc=$(second_copy)
check "the second copy ends with exit code 0 (got $rc)" [ "$rc" = 0 ]
check_soon "the first copy's window is shown again" visible 1
screenshot second_copy_shown

lumo_close_with_alt_f4 400 300
