#!/usr/bin/env bash
# installer.sh SETUP VERSION: the installer under Wine, silently, as a user would run it, into
# a prefix of its own: the files, the Start menu shortcut and the entry under Apps; the
# installed program starts; an upgrade over it keeps the settings; an upgrade or an uninstall
# while Lumo runs fails and changes nothing, and an upgrade whose files cannot all be written
# leaves the entry's version alone; the uninstaller removes everything but the settings, and with
# the remove-settings choice those too.
. "$(dirname "$0")/lib.sh"

setup=${1:?usage: installer.sh SETUP VERSION}
version=${2:?usage: installer.sh SETUP VERSION}
install_paths

removed() { [ ! -e "$programs" ] && [ ! -e "$shortcut" ] && no_key "$UNINSTALL_KEY"; }
# uninstall [OPTIONS]: the uninstaller hands over to a copy of itself and returns at once, so the
# removal is waited for.
uninstall() {
  wine "$programs/uninstall.exe" /S "$@" >/dev/null 2>&1
  check "the uninstaller removed the files, the shortcut and the entry" waitfor 60 removed
}

install
check "the files, the shortcut and the uninstall entry are in place" installed
check "the entry is named Lumo" [ "$(reg_value "$UNINSTALL_KEY" DisplayName)" = Lumo ]
check "the entry shows version $version" [ "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" = "$version" ]
check "the entry names the publisher" [ "$(reg_value "$UNINSTALL_KEY" Publisher)" = Orvanta ]
check "the entry's uninstall command is the uninstaller" \
  [ "$(reg_value "$UNINSTALL_KEY" UninstallString)" = "\"$(winepath -w "$programs")\\uninstall.exe\"" ]
size=$(reg_value "$UNINSTALL_KEY" EstimatedSize)
check "the entry gives the size in KB (got $size)" [ "$((size))" -gt 500 ]
check "the shortcut points at the installed program" \
  grep -qa 'lumo.exe' "$shortcut"
run_lumo "$programs/lumo.exe"

# Settings as Lumo writes them; an upgrade and a plain uninstall leave them alone.
wine reg add "$SETTINGS_KEY" /v AutoStart /t REG_DWORD /d 1 /f >/dev/null 2>&1
wine reg add "$SETTINGS_KEY\\Cameras" /v CameraIndex /t REG_BINARY /d 446f6f7200 /f >/dev/null 2>&1
wine reg add "$SETTINGS_KEY\\Cameras\\Door" /v IpAddr /t REG_SZ /d 192.0.2.7 /f >/dev/null 2>&1
install
check "after the upgrade everything is in place" installed
check "the upgrade kept the settings" [ "$(reg_value "$SETTINGS_KEY\\Cameras\\Door" IpAddr)" = 192.0.2.7 ]
run_lumo "$programs/lumo.exe"

# While Lumo runs, its files cannot be replaced or removed: the setup and the uninstaller say so
# (silently, by their exit code) and leave the install as it was, entry and version included.
make_older
start_lumo "$programs/lumo.exe"
timeout 120 wine "$setup" /S >/dev/null 2>&1
rc=$?
check "an upgrade while Lumo runs fails (exit code $rc)" [ "$rc" != 0 ]
check "and leaves the older install as it was" unchanged
# The uninstaller as the entry runs it: it hands over to a copy of itself, whose end is waited
# for; then in its folder, as a script waits for it and reads its exit code.
wine "$programs/uninstall.exe" /S >/dev/null 2>&1
check "the uninstaller's copy ended" waitfor 60 eval '! uninstaller_copy_runs'
check "an uninstall while Lumo runs leaves the install as it was" unchanged
timeout 120 wine "$programs/uninstall.exe" /S "_?=$(winepath -w "$programs")" >/dev/null 2>&1
rc=$?
check "an uninstall while Lumo runs fails (exit code $rc)" [ "$rc" != 0 ]
check "and leaves the install as it was" unchanged
stop_lumo
# A file that cannot be written for another reason (here a folder in lumo.exe's place): the
# entry keeps the version whose files are there.
mv "$programs/lumo.exe" "$programs/lumo.keep"
mkdir "$programs/lumo.exe"
timeout 120 wine "$setup" /S >/dev/null 2>&1
rc=$?
check "an upgrade that cannot write lumo.exe fails (exit code $rc)" [ "$rc" != 0 ]
check "and leaves the entry at the older version" \
  [ "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" = 0.9.0.0 ]
rmdir "$programs/lumo.exe"
mv "$programs/lumo.keep" "$programs/lumo.exe"
install
check "once Lumo is closed the upgrade replaces the files" [ "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" = "$version" ]
check "and leaves no older file" replaced

uninstall
check "the uninstaller kept the settings" [ "$(reg_value "$SETTINGS_KEY" AutoStart)" = 0x1 ]

install
check "installed again" installed
uninstall /REMOVESETTINGS
check "with the remove-settings choice the settings are gone" no_key 'HKCU\Software\Orvanta\Lumo'
