// The arithmetic of a camera window's frame: keeping the picture area at 4:3 while an edge is
// dragged, and bringing a window back into reach. No OS types, so it is tested natively.
#pragma once

#include "framework/box.h"

#include <cstdint>

namespace lumo {

// The edges of a sizing drag, numbered as the system numbers them.
enum SizingEdge : int {
    EdgeLeft = 1,
    EdgeRight = 2,
    EdgeTop = 3,
    EdgeTopLeft = 4,
    EdgeTopRight = 5,
    EdgeBottom = 6,
    EdgeBottomLeft = 7,
    EdgeBottomRight = 8,
};

// The other side of a 4:3 picture, truncated toward zero (640 gives 480, a height of 100 a width
// of 133); the product is formed in 64 bits and the result kept within 32 bits.
int32_t HeightForWidth(int32_t width);
int32_t WidthForHeight(int32_t height);

// Changes the proposed window rectangle so that its picture area is 4:3, moving the side that
// the dragged edge calls for. Returns the picture area's width and height through the
// pointers. Another edge value leaves the rectangle as it is.
void KeepAspect(int edge, const FrameBorders& borders, Box& window, int32_t* pictureWidth,
                int32_t* pictureHeight);

// Spans on one axis, [start, start + size) against [low, high), in 64 bits: stored places come
// from the registry and may be anything.
//
// How far the span must move to share a pixel with the other (0 when it does).
int64_t SpanGap(int64_t start, int64_t size, int32_t low, int32_t high);
// The start that puts the span within the other: its own start when it lies there already, the
// nearest one that does when it fits, low when it is longer.
int32_t SpanStartWithin(int64_t start, int64_t size, int32_t low, int32_t high);

// A camera window at (x, y) of that size, moved into the camera area when it shares no pixel
// with it; its size is kept (the far edges held within 32 bits).
Box InsideIfWhollyOutside(int32_t x, int32_t y, int32_t width, int32_t height, const Box& area);

} // namespace lumo
