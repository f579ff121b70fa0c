#include "display/display_host.h"

namespace {
CDisplayHost* host = nullptr;
}

CDisplayHost* DisplayHost() {
    return host;
}

void SetDisplayHost(CDisplayHost* displayHost) {
    host = displayHost;
}

HWND MainWindowOf(HWND cameraWindow) {
    return cameraWindow ? ::GetAncestor(cameraWindow, GA_ROOT) : nullptr;
}
