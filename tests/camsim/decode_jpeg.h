// libjpeg decoding of camsim's pictures, for checks on what they show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// False with *error set when data is no complete JPEG.
bool DecodeJpeg(const std::string& data, DecodedPicture* out, std::string* error);
