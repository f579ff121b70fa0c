// Where the main window may be created: its stored rectangle brought back onto the virtual
// screen. No OS types, so the arithmetic is checked natively too.
#pragma once

#include <cstdint>

namespace lumo {

struct ScreenMetrics {
    int32_t VirtualWidth = 0;  // SM_CXVIRTUALSCREEN
    int32_t VirtualHeight = 0; // SM_CYVIRTUALSCREEN
    int32_t FrameX = 0;        // SM_CXFRAME
    int32_t FrameY = 0;        // SM_CYFRAME
    int32_t Caption = 0;       // SM_CYCAPTION
    int32_t Menu = 0;          // SM_CYMENU
};

struct Placement {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Cx = 0;
    int32_t Cy = 0;
};

// Size 0 becomes 800 x 600. A frameless window's stored rectangle is the framed one, whose
// frame, caption and menu may lie off the screen because they go right after creation.
Placement ClampMainPlacement(Placement stored, const ScreenMetrics& screen, bool frameless);

} // namespace lumo
