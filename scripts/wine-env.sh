# Sourced by the Wine launchers: the private prefix in the build tree and a quiet Wine.
lumo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export LUMO_BUILD=${LUMO_BUILD:-$lumo_root/build}
export WINEPREFIX=${WINEPREFIX:-$LUMO_BUILD/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
