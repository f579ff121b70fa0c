// The simulated cameras: one event loop serving every camera's connections.
#pragma once

#include "options.h"

namespace camsim {

// Runs until SIGINT or SIGTERM; returns the process exit code.
int RunCameras(const Options& options);

} // namespace camsim
