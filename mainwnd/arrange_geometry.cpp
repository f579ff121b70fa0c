/*
 * Computes window positions and boxes from plain numbers. The three layout functions share one
 * signature, so arrangement.cpp can hand any of them to the same mover: they take sizes and an
 * overlap and write top-left positions. BoundingBox and FramedAt serve the fitting of the main
 * window, CornerPosition its move into a corner.
 */
#include "mainwnd/arrange_geometry.h"

#include <algorithm>

namespace lumo {

int32_t OverlapCorrection(int32_t cameraFrameLess, int32_t overlapFrames, int32_t frameWidth) {
    return cameraFrameLess == 1 && overlapFrames == 1 ? frameWidth : 0;
}

void TileSideBySide(std::span<const Size> sizes, int32_t overlap, std::span<Point> at) {
    int32_t x = 0;
    for (size_t i = 0; i < sizes.size() && i < at.size(); ++i) {
        at[i] = {x, 0};
        // With widths of 320 and an overlap of 4, the windows start at 0, 316 and 632.
        x += sizes[i].Width - overlap;
    }
}

void TileStacked(std::span<const Size> sizes, int32_t overlap, std::span<Point> at) {
    int32_t y = 0;
    for (size_t i = 0; i < sizes.size() && i < at.size(); ++i) {
        at[i] = {0, y};
        y += sizes[i].Height - overlap;
    }
}

int32_t WindowsPerRow(int32_t n) {
    int32_t count = 0;
    // The product is taken in 64 bits because the square of 46341 no longer fits an int32_t.
    while (int64_t(count) * count < n)
        ++count;
    return count;
}

void ArrangeRows(std::span<const Size> sizes, int32_t overlap, std::span<Point> at) {
    int32_t perRow = WindowsPerRow(static_cast<int32_t>(sizes.size()));
    int32_t x = 0;
    int32_t y = 0;
    int32_t rowHeight = 0;
    for (size_t i = 0; i < sizes.size() && i < at.size(); ++i) {
        at[i] = {x, y};
        x += sizes[i].Width - overlap;
        rowHeight = std::max(rowHeight, sizes[i].Height);
        // Five windows give three per row, so the fourth starts the second row. perRow is 0 just
        // when there are no sizes, and then the loop does not run.
        if ((i + 1) % static_cast<size_t>(perRow) == 0) {
            y += rowHeight - overlap;
            rowHeight = 0;
            x = 0;
        }
    }
}

Box BoundingBox(std::span<const Box> windows) {
    // With no windows this start value comes back, its left beyond its right; FitOnce returns
    // before the call in that case.
    Box box = {32767, 32767, 0, 0};
    for (const Box& window : windows) {
        box.Left = std::min(box.Left, window.Left);
        box.Top = std::min(box.Top, window.Top);
        box.Right = std::max(box.Right, window.Right);
        box.Bottom = std::max(box.Bottom, window.Bottom);
    }
    return box;
}

Box FramedAt(int32_t x, int32_t y, int32_t width, int32_t height, const FrameBorders& frame) {
    // A 320 x 240 picture with Right and Bottom of 4 and a Top of 23 becomes 328 x 267.
    return {x, y, x + width + 2 * frame.Right, y + height + frame.Top + frame.Bottom};
}

Point CornerPosition(Corner corner, const Box& work, int32_t width, int32_t height) {
    bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    return {right ? work.Right - width : work.Left, bottom ? work.Bottom - height : work.Top};
}

} // namespace lumo
