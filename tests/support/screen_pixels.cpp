/*
 * Copies GDI pixels into plain 32-bit vectors. A window is first blitted into a temporary bitmap,
 * which then goes through the same bitmap reader, so both paths share one format and the same
 * empty result on failure.
 */
#include "tests/support/screen_pixels.h"

namespace testsupport {

std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, so the pixel at (x, y) is element y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    HDC screen = ::GetDC(nullptr);
    int lines = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
                            DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (lines != height)
        pixels.clear();
    // BI_RGB leaves the high byte undefined; clearing it makes values comparable.
    for (uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

std::vector<uint32_t> WindowPixels(HWND window, int width, int height) {
    HDC screen = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(window, screen);
    // GetDIBits requires a bitmap that is not selected into a device context, hence the
    // deselection first.
    std::vector<uint32_t> pixels = BitmapPixels(bitmap, width, height);
    ::DeleteObject(bitmap);
    return pixels;
}

} // namespace testsupport
