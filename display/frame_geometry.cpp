/*
 * Integer arithmetic on rectangles whose right and bottom edges are exclusive. Resizing takes the
 * borders off, derives one side of the picture from the other and puts the borders back. Bringing
 * a window into reach tests the axes with SpanGap, then places both with SpanStartWithin.
 */
#include "display/frame_geometry.h"

#include <algorithm>
#include <limits>

namespace lumo {

namespace {

int32_t Clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t HeightForWidth(int32_t width) {
    return Clamped(int64_t(width) * 3 / 4);
}

int32_t WidthForHeight(int32_t height) {
    // A height above 1610612735 would give a width past 32 bits and gets the largest int32_t
    // instead.
    return Clamped(int64_t(height) * 4 / 3);
}

void KeepAspect(int edge, const FrameBorders& borders, Box& window, int32_t* pictureWidth,
                int32_t* pictureHeight) {
    Box client = {window.Left + borders.Left, window.Top + borders.Top,
                  window.Right - borders.Right, window.Bottom - borders.Bottom};
    // 64 bits: a rectangle dragged far off-screen must not overflow the products.
    int64_t width = int64_t(client.Right) - client.Left;
    int64_t height = int64_t(client.Bottom) - client.Top;
    auto fittedHeight = static_cast<int32_t>(width * 3 / 4);
    auto fittedWidth = static_cast<int32_t>(height * 4 / 3);
    // Side edges, top right and bottom left let the width lead; the others let the height lead.
    // Dragging the right edge to a picture width of 400 puts the bottom 300 below the top.
    switch (edge) {
    case EdgeLeft:
    case EdgeTopRight:
        client.Top = client.Bottom - fittedHeight;
        break;
    case EdgeRight:
    case EdgeBottomLeft:
        client.Bottom = client.Top + fittedHeight;
        break;
    case EdgeTop:
    case EdgeTopLeft:
        client.Left = client.Right - fittedWidth;
        break;
    case EdgeBottom:
    case EdgeBottomRight:
        client.Right = client.Left + fittedWidth;
        break;
    default:
        break;
    }
    window = {client.Left - borders.Left, client.Top - borders.Top, client.Right + borders.Right,
              client.Bottom + borders.Bottom};
    *pictureWidth = client.Right - client.Left;
    *pictureHeight = client.Bottom - client.Top;
}

int64_t SpanGap(int64_t start, int64_t size, int32_t low, int32_t high) {
    int64_t end = start + size;
    // An end equal to low still shares no pixel, hence the + 1: [-100, 0) against [0, 800) gives
    // 1.
    if (end <= low)
        return low - end + 1;
    if (start >= high)
        return start - high + 1;
    return 0;
}

int32_t SpanStartWithin(int64_t start, int64_t size, int32_t low, int32_t high) {
    // Tested first, so that high - size below cannot fall under low. A start of 900 with size 300
    // in [0, 800) becomes 500.
    if (size >= static_cast<int64_t>(high) - low || start < low)
        return low;
    if (start + size > high)
        return static_cast<int32_t>(high - size);
    return static_cast<int32_t>(start);
}

Box InsideIfWhollyOutside(int32_t x, int32_t y, int32_t width, int32_t height, const Box& area) {
    // One axis outside is enough, and then both are brought in: 300 x 200 at (900, -50) in 800 x
    // 600 goes to (500, 0).
    if (SpanGap(x, width, area.Left, area.Right) != 0 ||
        SpanGap(y, height, area.Top, area.Bottom) != 0) {
        x = SpanStartWithin(x, width, area.Left, area.Right);
        y = SpanStartWithin(y, height, area.Top, area.Bottom);
    }
    return {x, y, Clamped(int64_t(x) + width), Clamped(int64_t(y) + height)};
}

} // namespace lumo
