#!/usr/bin/env bash
# installer.sh SETUP VERSION: the installer under Wine, silently, as a user would run it, into
# a prefix of its own: the files, the Start menu shortcut and the entry under Apps; the
# installed program starts; an upgrade over it keeps the settings; an upgrade or an uninstall
# while Lumo runs fails and changes nothing; the uninstaller removes everything but the
# settings, and with the remove-settings choice those too.
. "$(dirname "$0")/lib.sh"

setup=${1:?usage: installer.sh SETUP VERSION}
version=${2:?usage: installer.sh SETUP VERSION}
programs=$(win_path LOCALAPPDATA)/Programs/Lumo
shortcut=$(win_path APPDATA)/Microsoft/Windows/Start\ Menu/Programs/Lumo.lnk

install() {
  # Bounded, so that an installer stuck on a message box ends the test and not the run.
  timeout 120 wine "$setup" /S >/dev/null 2>&1
  local rc=$?
  check "the installer ended with exit code 0 (got $rc)" [ "$rc" = 0 ]
}
# An older install as it was: its own version in the entry, its files marked.
old_marker="from the older Lumo"
make_older() {
  wine reg add "$UNINSTALL_KEY" /v DisplayVersion /t REG_SZ /d 0.9.0.0 /f >/dev/null 2>&1
  local file
  for file in lumo.exe README.txt; do printf '%s' "$old_marker" >>"$programs/$file"; done
}
# unchanged: the older install is still all there, as it was.
unchanged() {
  local file
  installed || return 1
  for file in lumo.exe README.txt; do
    tail -c ${#old_marker} "$programs/$file" | grep -qx "$old_marker" ||
      { echo "replaced: $file" >&2; return 1; }
  done
  local shown
  shown=$(reg_value "$UNINSTALL_KEY" DisplayVersion)
  [ "$shown" = 0.9.0.0 ] || { echo "the entry shows version $shown" >&2; return 1; }
}
replaced() {
  local file
  for file in lumo.exe README.txt; do
    ! tail -c ${#old_marker} "$programs/$file" | grep -qx "$old_marker" || return 1
  done
}
# The uninstaller's copy of itself in the temporary folder, run by this test's Wine prefix.
uninstaller_copy_runs() {
  local pid
  for pid in $(pgrep -f 'Temp.~nsu.*Un\.exe'); do
    tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
installed() {
  local file
  for file in lumo.exe README.txt uninstall.exe licenses/libjpeg-turbo-LICENSE.md \
    licenses/mingw-w64-runtime.txt licenses/gcc-runtime.txt; do
    [ -f "$programs/$file" ] || { echo "missing: $file" >&2; return 1; }
  done
  [ -f "$shortcut" ] && has_key "$UNINSTALL_KEY"
}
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
wine reg add "$SETTINGS_KEY\\Cameras\\1" /v Name /t REG_SZ /d Door /f >/dev/null 2>&1
install
check "after the upgrade everything is in place" installed
check "the upgrade kept the settings" [ "$(reg_value "$SETTINGS_KEY\\Cameras\\1" Name)" = Door ]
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
install
check "once Lumo is closed the upgrade replaces the files" [ "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" = "$version" ]
check "and leaves no older file" replaced

uninstall
check "the uninstaller kept the settings" [ "$(reg_value "$SETTINGS_KEY" AutoStart)" = 0x1 ]

install
check "installed again" installed
uninstall /REMOVESETTINGS
check "with the remove-settings choice the settings are gone" no_key 'HKCU\Software\Orvanta\Lumo'
