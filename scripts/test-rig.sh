#!/usr/bin/env bash
# test-rig.sh COMMAND...: runs COMMAND (ctest) with the Windows test environment up: an X
# display, the private Wine prefix (made once) and one wineserver for the whole run. Everything
# it starts it ends again by pid; nothing of anyone else's is touched.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

cleanup() {
  # wineserver -k ends the server of our prefix and every Wine process still attached to it.
  wineserver -k 2>/dev/null || true
  lumo_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# LUMO_SCREEN: the Xvfb screen as WxHxDEPTH (the benchmarks want room for many windows).
[ -n "${DISPLAY:-}" ] || lumo_start_xvfb "${LUMO_SCREEN:-1600x1200x24}"
lumo_prepare_prefix

# One server for the run, so each test's Wine process starts quickly. Wine's own background
# programs (services, explorer) start with the first Wine program and outlive it; started here
# they do not hold on to the output pipes of a test, which ctest would wait for.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
"$@"
