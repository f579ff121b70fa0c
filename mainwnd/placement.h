// Where the main window may be created: its stored rectangle brought back onto the virtual
// screen, and the stored rectangle from the window's placement. No OS types, so the arithmetic is
// checked natively too.
#pragma once

#include "framework/box.h"

#include <cstddef>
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

// Left, top, right, bottom, as a Win32 RECT.
using Edges = Box;

// The normal rectangle of a top-level window as GetWindowPlacement gives it is in workspace
// coordinates: they start at the corner of the work area of the window's monitor, not of the
// monitor, so a taskbar docked at the top or left shifts them by its size. The stored placement
// and window creation use screen coordinates; this is the one conversion between the two.
Placement NormalPlacementOnScreen(Edges normal, Edges monitor, Edges work);

// The size of the first window, with no stored size: 800 x 600 on a screen of 96 dpi, grown with
// a larger DPI (so that the bars, which grow with it, fit) as far as the work area allows, but
// never smaller than 800 x 600.
Placement FirstMainSize(int32_t dpi, int32_t workWidth, int32_t workHeight);

// Size 0 becomes 800 x 600. A frameless window's stored rectangle is the framed one, whose
// frame, caption and menu may lie off the screen because they go right after creation.
Placement ClampMainPlacement(Placement stored, const ScreenMetrics& screen, bool frameless);

// A main window that shares no pixel with any of the monitors' work areas goes onto the nearest
// one, keeping its size where it fits and made smaller where not. Unchanged without work areas.
Placement OntoNearestWorkArea(Placement stored, const Edges* workAreas, size_t count);

} // namespace lumo
