#!/usr/bin/env bash
# ctest's emulator for the Windows tree: runs one Windows program under Wine with the private
# prefix. Windows tests cannot start Linux programs, so a camsim broker is started here (unless
# the caller already runs one) and its address is handed over in LUMO_CAMSIM.
set -uo pipefail
. "$(dirname "$0")/wine-env.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run: no X display; run the Windows tests through scripts/test-rig.sh (make test)" >&2
  exit 1
fi

broker_pid=""
camsim=$LUMO_BUILD/native/tools/camsim/camsim
if [ -z "${LUMO_CAMSIM:-}" ] && [ -x "$camsim" ]; then
  exec {broker_out}< <(exec "$camsim" --broker --port 0)
  broker_pid=$!
  if read -r -t 10 word port <&$broker_out && [ "$word" = broker ]; then
    export LUMO_CAMSIM=127.0.0.1:$port
  else
    echo "wine-run: camsim broker did not start" >&2
  fi
fi

wine "$@"
rc=$?
if [ -n "$broker_pid" ]; then
  kill "$broker_pid" 2>/dev/null
  exec {broker_out}<&-
fi
exit $rc
