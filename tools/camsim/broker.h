// Broker mode: starts camsim instances for clients that cannot start processes themselves
// (the Windows tests under Wine). Each control connection sends one line of arguments; the
// broker runs camsim with them (plus "--log -", and "--port 0" unless given), forwards every
// line it prints and ends with "exit <code>". Closing the connection stops that camsim; a
// client that only shuts down its sending side still gets the rest of the output.
#pragma once

#include "options.h"

namespace camsim {

int RunBroker(const Options& options);

} // namespace camsim
