// The arithmetic of the window arrangement: where tiling and arranging put the camera windows,
// the box around them, a window grown around a picture area, and the corners of a work area.
// No OS types, so it is checked natively too.
#pragma once

#include "framework/box.h"

#include <cstdint>
#include <span>

namespace lumo {

// How much closer neighbours are placed: the frame width when frameless camera windows overlap
// their frames, else 0.
int32_t OverlapCorrection(int32_t cameraFrameLess, int32_t overlapFrames, int32_t frameWidth);

// Windows side by side from x = 0 (TileVertical) or stacked from y = 0 (TileHorizontal), each
// step the window's size less the correction. at has one place per size.
void TileSideBySide(std::span<const Size> sizes, int32_t overlap, std::span<Point> at);
void TileStacked(std::span<const Size> sizes, int32_t overlap, std::span<Point> at);

// The windows of each row of the arrangement: the smallest count whose square holds n (1 for
// n = 1, 2 for 2 to 4, 3 for 5 to 9); 0 for no window.
int32_t WindowsPerRow(int32_t n);
// Rows of WindowsPerRow(n) windows from (0, 0), each row as high as its tallest window.
void ArrangeRows(std::span<const Size> sizes, int32_t overlap, std::span<Point> at);

// The box around the windows, started from left = top = 32767 and right = bottom = 0.
Box BoundingBox(std::span<const Box> windows);

// The window of a framed window whose picture area is width x height, with its top-left corner
// at (x, y): as wide as the picture and twice the right edge, as high as the picture and both
// edges (the caption in Top).
Box FramedAt(int32_t x, int32_t y, int32_t width, int32_t height, const FrameBorders& frame);

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
// The top-left position that puts a width x height window into the corner of the work area.
Point CornerPosition(Corner corner, const Box& work, int32_t width, int32_t height);

} // namespace lumo
