/*
 * Draws a picture by copying a window out of a pattern that the constructor computes once, then
 * adding the corner mark and three lines of text. Render derives the window's position from the
 * time, so the pattern drifts diagonally. It changes no member and writes just to the caller's
 * buffer.
 */
#include "renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numbers>

#include "font.h"

namespace camsim {

namespace {

// The colour bands repeat after 128 pixels and the 32-pixel grid divides it, so the pattern joins
// up without a seam.
constexpr int kPeriod = 128;
constexpr int kSpeedPxPerSecond = 40;
constexpr Rgb kMarkColor = {230, 20, 20};

uint8_t Clamp(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Cheap deterministic texture, so pictures compress like camera pictures rather than flat
// gradients.
int Grain(int x, int y) {
    // Unsigned products wrap by definition, where int would overflow. The low three bits give
    // 0..7, so the result is -4..3.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 7) - 4;
}

// x1 and y1 are exclusive. A box wholly outside the picture leaves the loops with nothing to do.
void DarkenBox(uint8_t* rgb, int width, int height, int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = rgb + (static_cast<size_t>(y) * width + x0) * 3;
        for (int i = 0; i < (x1 - x0) * 3; ++i)
            p[i] = static_cast<uint8_t>(p[i] / 4);
    }
}

} // namespace

// At 640x480 the mark is 480 / 8 = 60 pixels wide and the text scale is 4; small pictures stop at
// 4 and 1. tile_ is sized in the body, once tileStride_ is known.
Renderer::Renderer(int width, int height)
    : width_(width), height_(height), markSize_(std::max(4, std::min(width, height) / 8)),
      scale_(std::max(1, std::min(width / 160, height / 120))),
      tileStride_(static_cast<size_t>(width + kPeriod) * 3) {
    // Diagonal colour bands over a grid and grain. The palette keeps red low, so only the
    // corner mark is ever strongly red.
    Rgb palette[kPeriod];
    for (int i = 0; i < kPeriod; ++i) {
        double a = 2 * std::numbers::pi * i / kPeriod;
        palette[i] = {Clamp(static_cast<int>(50 + 40 * std::sin(a))),
                      Clamp(static_cast<int>(120 + 80 * std::sin(a + 2.1))),
                      Clamp(static_cast<int>(150 + 90 * std::sin(a + 4.2)))};
    }
    int tileHeight = height + kPeriod;
    tile_.resize(tileStride_ * tileHeight);
    for (int y = 0; y < tileHeight; ++y) {
        for (int x = 0; x < width + kPeriod; ++x) {
            // Grain takes the wrapped position; with x and y the texture would jump whenever the
            // window starts over.
            int px = x % kPeriod, py = y % kPeriod;
            Rgb c = palette[(px + py) % kPeriod];
            int lift = Grain(px, py) + ((px % 32 == 0 || py % 32 == 0) ? 70 : 0);
            uint8_t* p = &tile_[y * tileStride_ + x * 3];
            // Red gets half the lift, so it reaches at most 90 + 73 / 2 = 126, well below the
            // mark's 230.
            p[0] = Clamp(c.r + lift / 2);
            p[1] = Clamp(c.g + lift);
            p[2] = Clamp(c.b + lift);
        }
    }
}

void Renderer::Render(uint8_t* rgb, const std::string& name, uint64_t frame, int phase,
                      int64_t epochMs) const {
    // 40 pixels per second is one pixel per 25 ms, and the pattern is back after 3.2 s. For times
    // and phases from 0 up the shift is 0..127, within the 128 spare rows and columns of the tile.
    int shift = static_cast<int>((epochMs * kSpeedPxPerSecond / 1000 + phase) % kPeriod);
    size_t row = static_cast<size_t>(width_) * 3;
    for (int y = 0; y < height_; ++y)
        std::memcpy(rgb + y * row, &tile_[(y + shift) * tileStride_ + shift * 3], row);

    for (int y = 0; y < markSize_; ++y) {
        uint8_t* p = rgb + y * row;
        for (int x = 0; x < markSize_; ++x, p += 3) {
            p[0] = kMarkColor.r;
            p[1] = kMarkColor.g;
            p[2] = kMarkColor.b;
        }
    }

    time_t seconds = static_cast<time_t>(epochMs / 1000);
    tm local{};
    // localtime would share one result struct between threads.
    localtime_r(&seconds, &local);
    char counter[32], clock[32];
    std::snprintf(counter, sizeof counter, "frame %llu", static_cast<unsigned long long>(frame));
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(epochMs % 1000));

    // Text right of the mark; a long name gets a smaller scale rather than being cut.
    int x = markSize_ + markSize_ / 4;
    int y = markSize_ / 4;
    int nameScale = scale_;
    // At 640x480 text starts at x = 75. A name of 25 characters needs 600 pixels at scale 4, which
    // ends at 675, so it drops to scale 3 and ends at 525. At scale 1 a longer name is clipped.
    while (nameScale > 1 && x + static_cast<int>(name.size()) * kGlyphAdvance * nameScale > width_)
        --nameScale;
    struct Line {
        std::string_view text;
        int scale;
        Rgb color;
    } lines[] = {{name, nameScale, {255, 255, 255}},
                 {counter, scale_, {255, 230, 80}},
                 {clock, scale_, {255, 255, 255}}};
    for (const Line& l : lines) {
        int w = static_cast<int>(l.text.size()) * kGlyphAdvance * l.scale;
        // The box must come before the text, or it would darken the letters too.
        DarkenBox(rgb, width_, height_, x - l.scale, y - l.scale, x + w, y + 9 * l.scale);
        DrawText(rgb, width_, height_, x, y, l.scale, l.text, l.color);
        y += kLineAdvance * l.scale;
    }
}

} // namespace camsim
