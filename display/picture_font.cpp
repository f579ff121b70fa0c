#include "display/picture_font.h"

#include "framework/dpi.h"

PictureFont::Selection PictureFont::Select(HDC dc, HWND window) {
    return Selection(dc, For(WindowDpi(window)));
}

HFONT PictureFont::For(UINT dpi) {
    if (dpi == 96)
        return nullptr;
    if (dpi != Dpi) {
        LOGFONTA font;
        Font.Reset(MessageFontForDpi(dpi, &font) ? ::CreateFontIndirectA(&font) : nullptr);
        Dpi = dpi;
    }
    return Font.Get();
}
