#!/usr/bin/env bash
# installer.sh SETUP VERSION: the installer under Wine, silently, as a user would run it, into
# a prefix of its own: the files, the Start menu shortcut and the entry under Apps; the
# installed program starts; an upgrade over it keeps the settings; the uninstaller removes
# everything but the settings, and with the remove-settings choice those too.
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
wine reg add "$SETTINGS_KEY\\Cameras" /v CameraIndex /t REG_BINARY /d 446f6f7200 /f >/dev/null 2>&1
wine reg add "$SETTINGS_KEY\\Cameras\\Door" /v IpAddr /t REG_SZ /d 192.0.2.7 /f >/dev/null 2>&1
install
check "after the upgrade everything is in place" installed
check "the upgrade kept the settings" [ "$(reg_value "$SETTINGS_KEY\\Cameras\\Door" IpAddr)" = 192.0.2.7 ]
run_lumo "$programs/lumo.exe"

uninstall
check "the uninstaller kept the settings" [ "$(reg_value "$SETTINGS_KEY" AutoStart)" = 0x1 ]

install
check "installed again" installed
uninstall /REMOVESETTINGS
check "with the remove-settings choice the settings are gone" no_key 'HKCU\Software\Orvanta\Lumo'
