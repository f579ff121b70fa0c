// The decoded picture inside a camera view, which only tests look at.
#pragma once

#include "display/lumo_view.h"

#include <cstdint>
#include <vector>

struct LumoViewInsides {
    static CImage& Bitmap(CLumoView& view) { return view.ShownBitmap(); }
    static int BitmapCreated(const CLumoView& view) { return view.Slots.Shown() ? 1 : 0; }
    static const void* Bits(const CLumoView& view) {
        return view.Slots.Shown() ? view.Slots.Shown()->Bits : nullptr;
    }
    // The picture bitmaps the view holds, shown or spare.
    static int Bitmaps(const CLumoView& view) { return view.Slots.Bitmaps(); }
    static const char* MarkerText(const CLumoView& view) { return view.MarkerText; }
    static bool UpdateBitmap(CLumoView& view, const std::vector<uint8_t>& jpeg) {
        return view.UpdateBitmap(jpeg.data(), static_cast<int>(jpeg.size()));
    }
};
