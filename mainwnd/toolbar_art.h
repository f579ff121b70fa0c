// Which drawing of the toolbar's art a screen shows. The art is drawn at 16, 24 and 32 pixels
// (res/toolbar.bmp, toolbar_24.bmp, toolbar_32.bmp); a screen takes the largest drawing that
// the 16 pixels scaled to its DPI reach, so that the art is never shrunk and never stretched.
// No OS types, so it is checked natively too.
#pragma once

#include <cstdint>

namespace lumo {

struct ToolBarArt {
    int32_t Size = 16; // width and height of one button's image
    int32_t Index = 0; // 0, 1, 2: the drawing at 16, 24 or 32 pixels
};

// A DPI below 96 (or none) takes the 16-pixel drawing.
ToolBarArt ToolBarArtFor(int32_t dpi);

} // namespace lumo
