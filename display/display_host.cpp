/*
 * Holds the one host pointer the camera windows share and looks up a window's camera through it.
 */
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

CameraRecord* CameraOfWindow(HWND view) {
    if (!host || !view)
        return nullptr;
    return host->FindCamera(static_cast<int>(::GetWindowLongPtrA(view, GWLP_USERDATA)));
}
