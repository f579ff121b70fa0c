// A small bitmap font for the text drawn into pictures.
#pragma once

#include <cstdint>
#include <string_view>

namespace camsim {

struct Rgb {
    uint8_t r, g, b;
};

// Glyphs are 5x8 cells (the eighth row holds descenders); a character advances 6 cells and a
// line 10, both times the scale.
constexpr int kGlyphAdvance = 6;
constexpr int kLineAdvance = 10;

// Draws text into an RGB picture of width x height with its top-left corner at (x, y), each
// font cell scale x scale pixels; what falls outside the picture is clipped.
void DrawText(uint8_t* rgb, int width, int height, int x, int y, int scale, std::string_view text,
              Rgb color);

} // namespace camsim
