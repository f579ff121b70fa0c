// The decoded picture inside a camera view, which only tests look at.
#pragma once

#include "display/lumo_view.h"

#include <cstdint>
#include <vector>

struct LumoViewInsides {
    static CImage& Bitmap(CLumoView& view) { return view.Bitmap; }
    static int BitmapCreated(const CLumoView& view) { return view.BitmapCreated; }
    static const void* Bits(const CLumoView& view) { return view.Bits; }
    static const char* MarkerText(const CLumoView& view) { return view.MarkerText; }
    static bool UpdateBitmap(CLumoView& view, const std::vector<uint8_t>& jpeg) {
        return view.UpdateBitmap(jpeg.data(), static_cast<int>(jpeg.size()));
    }
};
