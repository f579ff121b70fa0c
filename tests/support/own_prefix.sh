# Sourced by tests that need a Wine prefix of their own (an installer's, another screen DPI's):
# a copy of the rig's ready prefix in a temporary folder, so that nothing they change reaches the
# prefixes other tests use. Its wineserver is its own and ends with its last program;
# own_prefix_stop (which the caller traps on exit) ends it at once and removes the copy.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"

own_prefix_dir=""
# own_prefix_start: makes the prefix and exports WINEPREFIX for it.
own_prefix_start() {
  # Beside the rig's prefix, on its file system: the clone's system DLLs are hard links.
  mkdir -p "$LUMO_BUILD/prefixes"
  own_prefix_dir=$(mktemp -d "$LUMO_BUILD/prefixes/lumo-prefix.XXXXXX")
  lumo_clone_prefix "$LUMO_BUILD/wine" "$own_prefix_dir/wine"
  export WINEPREFIX=$own_prefix_dir/wine
  # wine-env.sh, which the launchers source again, would take the desk's prefix back.
  export LUMO_OWN_PREFIX=1
}
own_prefix_stop() {
  [ -n "$own_prefix_dir" ] || return 0
  local i
  # A server that is still ending writes the registry back: once more until the folder stays gone.
  for ((i = 0; i < 20; i++)); do
    WINEPREFIX=$own_prefix_dir/wine wineserver -k 2>/dev/null || true
    WINEPREFIX=$own_prefix_dir/wine wineserver -w 2>/dev/null || true
    rm -rf "$own_prefix_dir"
    sleep 0.1
    [ -e "$own_prefix_dir" ] || break
  done
  own_prefix_dir=""
}
