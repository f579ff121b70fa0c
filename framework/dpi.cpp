#include "framework/dpi.h"

namespace {

// Function must match the export's real signature and calling convention, as the casts switch off
// the compiler's check.
template <class Function> Function UserFunction(const char* name) {
    HMODULE user = ::GetModuleHandleA("user32.dll");
    return user ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user, name)))
                : nullptr;
}

UINT SystemDpi() {
    HDC screen = ::GetDC(nullptr);
    int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

} // namespace

UINT WindowDpi(HWND window) {
    static const auto forWindow = UserFunction<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    // A zero, from no window, no function or a failed call, falls through to the system's DPI.
    UINT dpi = window && forWindow ? forWindow(window) : 0;
    return dpi ? dpi : SystemDpi();
}

BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, BOOL menu, DWORD exStyle, UINT dpi) {
    static const auto forDpi =
        UserFunction<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    return forDpi ? forDpi(rect, style, menu, exStyle, dpi)
                  : ::AdjustWindowRectEx(rect, style, menu, exStyle);
}

namespace {

// One of the system's fonts of the non-client metrics, at dpi.
BOOL NonClientFontForDpi(UINT dpi, LOGFONTA* font, LOGFONTW NONCLIENTMETRICSW::*wideFont,
                         LOGFONTA NONCLIENTMETRICSA::*narrowFont) {
    static const auto forDpi =
        UserFunction<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT)>("SystemParametersInfoForDpi");
    if (forDpi) {
        // Only the wide form exists; the face name is the one field that differs.
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof metrics;
        if (!forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
            return FALSE;
        const LOGFONTW& wide = metrics.*wideFont;
        *font = {wide.lfHeight,         wide.lfWidth,
                 wide.lfEscapement,     wide.lfOrientation,
                 wide.lfWeight,         wide.lfItalic,
                 wide.lfUnderline,      wide.lfStrikeOut,
                 wide.lfCharSet,        wide.lfOutPrecision,
                 wide.lfClipPrecision,  wide.lfQuality,
                 wide.lfPitchAndFamily, {}};
        return ::WideCharToMultiByte(CP_ACP, 0, wide.lfFaceName, -1, font->lfFaceName, LF_FACESIZE,
                                     nullptr, nullptr) > 0;
    }
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return FALSE;
    *font = metrics.*narrowFont;
    font->lfHeight = ::MulDiv(font->lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return TRUE;
}

} // namespace

BOOL StatusFontForDpi(UINT dpi, LOGFONTA* font) {
    return NonClientFontForDpi(dpi, font, &NONCLIENTMETRICSW::lfStatusFont,
                               &NONCLIENTMETRICSA::lfStatusFont);
}

BOOL MessageFontForDpi(UINT dpi, LOGFONTA* font) {
    return NonClientFontForDpi(dpi, font, &NONCLIENTMETRICSW::lfMessageFont,
                               &NONCLIENTMETRICSA::lfMessageFont);
}
