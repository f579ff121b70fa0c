// The font of the texts drawn into a camera's picture: the report, the stale marker, the
// statistics line and the full screen's notices.
#pragma once

#include "framework/handles.h"

#include <windows.h>

class PictureFont {
public:
    // Selects the font for the DPI of window into dc, until the returned selection ends. At
    // 96 dpi that is the DC's own font, which those texts were made with; at any other DPI it is
    // the system's message font for that DPI: the DC's own is a raster font of one size, for
    // which the system puts in a narrow face of the same small size.
    class Selection {
    public:
        Selection(HDC dc, HFONT font) : Dc(dc), Old(font ? ::SelectObject(dc, font) : nullptr) {}
        ~Selection() {
            if (Old)
                ::SelectObject(Dc, Old);
        }
        Selection(const Selection&) = delete;
        Selection& operator=(const Selection&) = delete;

    private:
        HDC Dc;
        HGDIOBJ Old;
    };
    [[nodiscard]] Selection Select(HDC dc, HWND window);

    // The font for dpi, made once for each new DPI; null for the DC's own.
    HFONT For(UINT dpi);

private:
    GdiObject<HFONT> Font;
    UINT Dpi = 0;
};
