#!/usr/bin/env bash
# portable.sh ZIP VERSION: the portable zip holds lumo.exe, the README and the licences in one
# folder named after the version; unpacked anywhere (a path with a space, on another drive
# letter's folder) into a fresh prefix, lumo.exe runs with no other file.
. "$(dirname "$0")/lib.sh"

zip=${1:?usage: portable.sh ZIP VERSION}
version=${2:?usage: portable.sh ZIP VERSION}
folder=lumo-$version
check "the zip is named after version $version" [ "$(basename "$zip")" = "lumo-$version-win64.zip" ]
want="$folder/
$folder/README.txt
$folder/licenses/
$folder/licenses/gcc-runtime.txt
$folder/licenses/libjpeg-turbo-LICENSE.md
$folder/licenses/libjpeg-turbo-README.ijg.txt
$folder/licenses/mingw-w64-runtime.txt
$folder/lumo.exe"
got=$(unzip -Z1 "$zip" | LC_ALL=C sort)
check "the zip holds the program, the README and the licences, nothing else" [ "$got" = "$want" ]

where="$own_prefix_dir/some place"
mkdir -p "$where"
unzip -q "$zip" -d "$where"
imports=$(x86_64-w64-mingw32-objdump -p "$where/$folder/lumo.exe" | awk '/DLL Name:/ { print tolower($3) }' | sort | tr '\n' ' ')
check "lumo.exe needs only Windows' own DLLs (it imports: $imports)" \
  [ "$imports" = "advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll ws2_32.dll " ]
check "README.txt has Windows line ends" grep -q $'\r$' "$where/$folder/README.txt"
run_lumo "$where/$folder/lumo.exe"
check "a run that quits writes no settings" no_key "$SETTINGS_KEY"
