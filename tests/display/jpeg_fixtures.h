// JPEG pictures made with libjpeg for the decoder's tests, fuzz seeds and benchmark: plain,
// progressive, greyscale and CMYK ones, and two crafted kinds that cost a decoder dearly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixtures {

// Samples row by row from the top, Components bytes each (1 grey, 3 RGB, 4 CMYK).
struct Picture {
    int Width = 0;
    int Height = 0;
    int Components = 3;
    std::vector<uint8_t> Samples;

    uint8_t* At(int x, int y) {
        return &Samples[(static_cast<size_t>(y) * Width + x) * Components];
    }
};

Picture Flat(int width, int height, std::vector<uint8_t> sample);

struct EncodeOptions {
    int Quality = 100;
    bool Progressive = false;
    // RGB pictures stored as RGB, not YCbCr, without subsampling: flat 8 x 8 blocks at
    // quality 100 then come back exactly.
    bool StoreRgb = false;
};

std::vector<uint8_t> Encode(const Picture& picture, const EncodeOptions& options);

// The scans (start-of-scan markers) in a JPEG.
int ScanCount(const std::vector<uint8_t>& jpeg);
// The JPEG with its frame header announcing another size; the data stays as it was.
std::vector<uint8_t> WithAnnouncedSize(std::vector<uint8_t> jpeg, int width, int height);
// The JPEG with its last scan repeated `copies` more times before the end marker. Repeating a
// progressive refinement scan only draws warnings from libjpeg, and each copy makes it walk
// every block of the picture again.
std::vector<uint8_t> WithRepeatedLastScan(const std::vector<uint8_t>& jpeg, int copies);

// A progressive picture of 60000 x 60000 pixels in a few hundred bytes.
std::vector<uint8_t> HugeFrameHeader();
// A 640 x 480 progressive picture of `scans` scans in total (at least 10).
std::vector<uint8_t> ManyScans(int scans);

} // namespace fixtures
