// Reading back what was drawn: a bitmap's pixels, or a window's client area as it is on the
// screen, as 0x00RRGGBB values, row by row from the top.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// Empty when the bitmap cannot be read at that size.
std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, int width, int height);
// The top-left width x height pixels of the window's client area.
std::vector<uint32_t> WindowPixels(HWND window, int width, int height);

} // namespace testsupport
