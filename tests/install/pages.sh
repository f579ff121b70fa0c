#!/usr/bin/env bash
# pages.sh SETUP VERSION WINDOW_TEXTS OUTPUT: the installer's and the uninstaller's own pages,
# read from their windows (WINDOW_TEXTS) and clicked as a user would: over a running Lumo both
# ask to close it, and Cancel leaves everything as it was, Retry goes on once it is closed; the
# setup's pages carry Lumo's name and version on their branding line, and the uninstaller's page
# says that the snapshots are kept. Screenshots of each into OUTPUT.
. "$(dirname "$0")/lib.sh"

usage="usage: pages.sh SETUP VERSION WINDOW_TEXTS OUTPUT"
setup=${1:?$usage}
version=${2:?$usage}
window_texts=${3:?$usage}
out=${4:?$usage}
mkdir -p "$out"
install_paths
setup_title="Lumo $version Setup"
uninstall_title="Lumo Uninstall"

# page DESCRIPTION TITLE UNTIL [BUTTON]: the window says UNTIL (and BUTTON is pressed); on
# failure, what the window said.
said=""
page() {
  local what=$1
  shift
  said=$(wine "$window_texts" "$@" 2>/dev/null | tr -d '\r'; exit "${PIPESTATUS[0]}")
  if [ $? = 0 ]; then echo "ok: $what"; else fail "$what; the window said: $said"; fi
}
shot() { import -window root "$out/$1.png"; }
# ui_start PROGRAM ARGS...: runs it, with its pages, until ui_end, which prints its exit code.
ui_start() {
  ui_rc_file=$(mktemp /tmp/lumo-pages-rc.XXXXXX)
  (timeout 120 wine "$@" >/dev/null 2>&1; echo $? >"$ui_rc_file") &
  ui_pid=$!
}
ui_end() {
  waitfor 120 test -s "$ui_rc_file"
  cat "$ui_rc_file"
  wait "$ui_pid" 2>/dev/null
  rm -f "$ui_rc_file"
}
# uninstaller_end: the uninstaller returns at once; its copy, which shows the pages, is waited for.
uninstaller_end() { check "the uninstaller ended" waitfor 60 eval '! uninstaller_copy_runs'; }

install
make_older
start_lumo "$programs/lumo.exe"

ui_start "$setup"
page "over a running Lumo the setup asks to close it" "$setup_title" \
  "Lumo is running, so it cannot be updated"
shot setup_lumo_running
page "Cancel" "$setup_title" "Lumo is running" Cancel
rc=$(ui_end)
check "the setup cancelled while Lumo runs ends with a failure (exit code $rc)" [ "$rc" != 0 ]
check "and leaves the install as it was" unchanged

wine "$programs/uninstall.exe" >/dev/null 2>&1
page "over a running Lumo the uninstaller asks to close it" "$uninstall_title" \
  "Lumo is running, so it cannot be removed"
shot uninstall_lumo_running
page "Cancel" "$uninstall_title" "Lumo is running" Cancel
uninstaller_end
check "the uninstaller cancelled while Lumo runs leaves the install as it was" unchanged

ui_start "$setup"
page "the setup asks again" "$setup_title" "Lumo is running"
stop_lumo
page "Retry, once Lumo is closed" "$setup_title" "Lumo is running" Retry
page "the setup goes on to its first page" "$setup_title" "Choose Install Location"
shot setup_page
check "whose branding line is Lumo's name and version" grep -qx "Static: Lumo $version" <<<"$said"
page "Cancel" "$setup_title" "Choose Install Location" Cancel
rc=$(ui_end)
check "the setup cancelled on its page ended (exit code $rc)" [ -n "$rc" ]
check "and left the install as it was" unchanged

wine "$programs/uninstall.exe" >/dev/null 2>&1
page "the uninstaller's page says that the snapshots are kept" "$uninstall_title" \
  "the snapshots you took (Pictures\\Lumo) are kept"
shot uninstall_page
page "Cancel" "$uninstall_title" "Tick Settings" Cancel
uninstaller_end
check "the uninstaller cancelled on its page left the install as it was" unchanged
