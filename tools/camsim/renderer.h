// Draws the live pictures of the simulated cameras.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace camsim {

class Renderer {
public:
    Renderer(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Fills rgb (width x height x 3) with the picture of one camera at epochMs: the moving
    // pattern (phase sets the camera apart), a red mark in the top-left corner so mirroring
    // shows, and the name, frame number and time of day.
    void Render(uint8_t* rgb, const std::string& name, uint64_t frame, int phase,
                int64_t epochMs) const;

private:
    int width_;
    int height_;
    int markSize_;
    int scale_;
    // The pattern repeats every kPeriod pixels both ways; the tile has one period to spare
    // so that any frame is a window into it, copied row by row.
    std::vector<uint8_t> tile_;
    size_t tileStride_;
};

} // namespace camsim
