// Feeds frames to one decoder, as a camera view does: the decompressor lives on from frame to
// frame and is made again after each dropped one, and the shown size (from the frame's length)
// scales some decodes down. A decoded frame must describe itself consistently in the image it
// returns.
#include "camlink/image_protocol.h"
#include "display/jpeg_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t Read32(const uint8_t* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static JpegDecoder decoder;
    static BitmapImage target;
    // No frame buffer holds more.
    if (size > static_cast<size_t>(lumo::MAX_IMAGE_DATA_LENGTH))
        size = lumo::MAX_IMAGE_DATA_LENGTH;
    int shrink = static_cast<int>(size % 5);
    int areaWidth = shrink == 4 ? JpegDecoder::FULL_SIZE : JpegDecoder::MAX_WIDTH >> shrink;
    int areaHeight = shrink == 4 ? JpegDecoder::FULL_SIZE : JpegDecoder::MAX_HEIGHT >> shrink;
    int length = -1;
    const uint8_t* headers =
        decoder.DecodeJpeg(data, static_cast<int>(size), &length, target, areaWidth, areaHeight);
    const uint8_t* image = target.Data();
    if (!headers) {
        if (length != 0)
            std::abort();
        return 0;
    }
    int width = decoder.Width();
    int height = decoder.Height();
    if (width <= 0 || height <= 0 || width * height > JpegDecoder::MAX_PIXELS ||
        length != width * height * 4 + 58 || Read32(image + 2) != static_cast<uint32_t>(length) ||
        std::memcmp(headers, image, 58) != 0 ||
        Read32(image + 18) != static_cast<uint32_t>(width) ||
        Read32(image + 22) != static_cast<uint32_t>(height))
        std::abort();
    // Every pixel's fourth byte is the library's 0xFF.
    for (int i = 58 + 3; i < length; i += 4) {
        if (image[i] != 0xFF)
            std::abort();
    }
    return 0;
}
