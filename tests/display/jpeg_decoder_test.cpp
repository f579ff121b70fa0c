// The decoder against pictures encoded here with libjpeg: layout of the BMP image, pixel
// order, size limits, and every kind of frame that must be dropped.
#include "display/jpeg_decoder.h"
#include "tests/display/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using fixtures::Encode;
using fixtures::Flat;
using fixtures::Picture;

uint32_t Read32(const uint8_t* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint16_t Read16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// The pixel of column x in the picture's row y (0 at the top) in a bottom-up image.
const uint8_t* PixelAt(const uint8_t* image, int x, int y) {
    int width = static_cast<int>(Read32(image + 18));
    int height = static_cast<int>(Read32(image + 22));
    return image + JpegDecoder::PIXELS_OFFSET +
           (static_cast<size_t>(height - 1 - y) * width + x) * 4;
}

std::string Bytes(const uint8_t* p) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x", p[0], p[1], p[2], p[3]);
    return text;
}

const uint8_t* Decode(JpegDecoder& decoder, const std::vector<uint8_t>& jpeg, int* length) {
    return decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), length);
}

// Top 16 rows one colour, the rest another, stored as RGB at quality 100 so that the flat
// blocks decode to exactly the encoded values.
std::vector<uint8_t> TwoBands(int width, int height) {
    Picture picture = Flat(width, height, {0xC0, 0x80, 0x40});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < width; ++x)
            std::memcpy(picture.At(x, y), "\x11\x22\x33", 3);
    }
    return Encode(picture, {100, false, true});
}

TEST(JpegDecoder, TopRowComesLastAndPixelsAreBlueGreenRedZero) {
    JpegDecoder decoder;
    int length = -1;
    const uint8_t* image = Decode(decoder, TwoBands(64, 48), &length);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(length, 64 * 48 * 4 + 58);
    // The picture's top row is the image's last pixel row.
    const uint8_t* lastRow = image + 58 + 47 * 64 * 4;
    const uint8_t* firstRow = image + 58;
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(Bytes(lastRow + x * 4), "33 22 11 00") << "x " << x;
        EXPECT_EQ(Bytes(firstRow + x * 4), "40 80 c0 00") << "x " << x;
    }
    EXPECT_EQ(Bytes(PixelAt(image, 5, 15)), "33 22 11 00");
    EXPECT_EQ(Bytes(PixelAt(image, 5, 16)), "40 80 c0 00");
}

TEST(JpegDecoder, FullSizeFrameFillsImageWithItsBitmapHeaders) {
    JpegDecoder decoder;
    int length = 0;
    const uint8_t* image = Decode(decoder, TwoBands(640, 480), &length);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(length, 1228858);
    EXPECT_EQ(length, JpegDecoder::IMAGE_SIZE);
    EXPECT_EQ(decoder.Width(), 640);
    EXPECT_EQ(decoder.Height(), 480);
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], 'M');
    EXPECT_EQ(Read32(image + 2), 1228858u); // bfSize
    EXPECT_EQ(Read32(image + 6), 0u);       // bfReserved1 and 2
    EXPECT_EQ(Read32(image + 10), 58u);     // bfOffBits
    EXPECT_EQ(Read32(image + 14), 40u);     // biSize
    EXPECT_EQ(Read32(image + 18), 640u);    // biWidth
    EXPECT_EQ(Read32(image + 22), 480u);    // biHeight, positive: bottom-up
    EXPECT_EQ(Read16(image + 26), 1u);      // biPlanes
    EXPECT_EQ(Read16(image + 28), 32u);     // biBitCount
    for (int offset = 30; offset < 58; offset += 4)
        EXPECT_EQ(Read32(image + offset), 0u) << "offset " << offset;
    EXPECT_EQ(Bytes(PixelAt(image, 639, 0)), "33 22 11 00");
    EXPECT_EQ(Bytes(PixelAt(image, 639, 479)), "40 80 c0 00");
}

// Rows of 162 pixels are 486 bytes, no multiple of 4: a stripe stays in its columns only if
// every row is read back exactly where it was written.
TEST(JpegDecoder, OddWidthDecodesWithoutSlant) {
    Picture picture = Flat(162, 120, {10, 10, 10});
    for (int y = 0; y < 120; ++y) {
        for (int x = 96; x < 104; ++x)
            std::memcpy(picture.At(x, y), "\xF0\xF0\xF0", 3);
    }
    JpegDecoder decoder;
    int length = 0;
    const uint8_t* image = Decode(decoder, Encode(picture, {90, false, false}), &length);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(length, 162 * 120 * 4 + 58);
    for (int y = 0; y < 120; ++y) {
        EXPECT_GT(PixelAt(image, 100, y)[1], 200) << "row " << y;
        EXPECT_LT(PixelAt(image, 90, y)[1], 50) << "row " << y;
        EXPECT_LT(PixelAt(image, 110, y)[1], 50) << "row " << y;
    }
}

TEST(JpegDecoder, GreyscaleDecodesToGrey) {
    Picture picture{200, 100, 1, {}};
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x)
            picture.Samples.push_back(static_cast<uint8_t>(x));
    }
    JpegDecoder decoder;
    int length = 0;
    const uint8_t* image = Decode(decoder, Encode(picture, {90, false, false}), &length);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(length, 200 * 100 * 4 + 58);
    for (int y = 0; y < 100; y += 7) {
        for (int x = 0; x < 200; x += 3) {
            const uint8_t* p = PixelAt(image, x, y);
            ASSERT_EQ(p[0], p[1]) << x << "," << y;
            ASSERT_EQ(p[1], p[2]) << x << "," << y;
            ASSERT_EQ(p[3], 0);
            ASSERT_NEAR(p[0], x, 8) << x << "," << y;
        }
    }
}

TEST(JpegDecoder, ProgressivePicturesUpToTheScanLimitDecode) {
    JpegDecoder decoder;
    Picture picture = Flat(320, 240, {200, 30, 60});
    for (const auto& jpeg :
         {Encode(picture, {80, true, false}), fixtures::ManyScans(JpegDecoder::MAX_SCANS)}) {
        int length = 0;
        const uint8_t* image = Decode(decoder, jpeg, &length);
        ASSERT_NE(image, nullptr) << fixtures::ScanCount(jpeg) << " scans";
        EXPECT_EQ(length, decoder.Width() * decoder.Height() * 4 + 58);
    }
    EXPECT_EQ(fixtures::ScanCount(fixtures::ManyScans(JpegDecoder::MAX_SCANS)),
              JpegDecoder::MAX_SCANS);
}

// A cut-short frame, broken data and pictures the buffers cannot hold are dropped: null, a
// length of 0, the previous picture left in Image; and the next good frame decodes with a
// new decompressor.
TEST(JpegDecoder, BadFramesAreDroppedAndTheNextGoodOneDecodes) {
    const std::vector<uint8_t> good = TwoBands(64, 48);
    std::vector<uint8_t> full = Encode(Flat(640, 480, {50, 100, 150}), {75, false, false});
    std::vector<uint8_t> progressive = Encode(Flat(640, 480, {50, 100, 150}), {75, true, false});
    std::vector<uint8_t> corrupt = full;
    for (size_t i = 200; i < 260; ++i)
        corrupt[i] = static_cast<uint8_t>(i * 37);
    // An APP1 marker whose length runs past the frame's end.
    const std::vector<uint8_t> longMarker = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0,
                                             1,    2,    3,    0xFF, 0xD9};
    // Start-of-image, the 18-byte JFIF marker, then the first quantisation table: cut one byte
    // short, so the table needs a byte beyond the frame's end.
    ASSERT_EQ(full[20], 0xFF);
    ASSERT_EQ(full[21], 0xDB);
    const std::vector<uint8_t> tableCut(full.begin(), full.begin() + 20 + 2 + 0x43 - 1);
    struct Case {
        const char* Name;
        std::vector<uint8_t> Frame;
    } cases[] = {
        {"not a JPEG", std::vector<uint8_t>(500, 0x42)},
        {"start marker only", {0xFF, 0xD8}},
        {"corrupt header", corrupt},
        {"cut short in the data",
         std::vector<uint8_t>(full.begin(), full.begin() + full.size() / 2)},
        {"cut short, progressive",
         std::vector<uint8_t>(progressive.begin(), progressive.begin() + progressive.size() / 2)},
        {"no end marker", std::vector<uint8_t>(full.begin(), full.end() - 2)},
        {"marker longer than the frame", longMarker},
        {"table longer than the frame", tableCut},
        {"641 x 480", Encode(Flat(641, 480, {1, 2, 3}), {75, false, false})},
        {"60000 x 60000 announced", fixtures::HugeFrameHeader()},
        {"60000 x 60000 announced, sequential",
         fixtures::WithAnnouncedSize(TwoBands(64, 48), 60000, 60000)},
        {"one scan over the limit", fixtures::ManyScans(JpegDecoder::MAX_SCANS + 1)},
        {"5000 scans", fixtures::ManyScans(5000)},
        // Four bytes a pixel would overrun the rows of Pixels.
        {"CMYK", Encode(Flat(640, 480, {10, 20, 30, 40}), {75, false, false})},
    };
    JpegDecoder decoder;
    int goodLength = 0;
    const uint8_t* image = Decode(decoder, good, &goodLength);
    ASSERT_NE(image, nullptr);
    const std::vector<uint8_t> before(image, image + goodLength);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int length = -1;
        EXPECT_EQ(Decode(decoder, c.Frame, &length), nullptr);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(std::memcmp(image, before.data(), before.size()), 0);
        EXPECT_EQ(decoder.Width(), 64);
        ASSERT_EQ(Decode(decoder, good, &length), image);
        EXPECT_EQ(length, goodLength);
        EXPECT_EQ(Bytes(PixelAt(image, 0, 0)), "33 22 11 00");
    }
    int length = -1;
    EXPECT_EQ(decoder.DecodeJpeg(good.data(), 0, &length), nullptr);
    EXPECT_EQ(length, 0);
}

} // namespace
