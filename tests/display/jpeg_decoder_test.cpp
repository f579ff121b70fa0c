// The decoder against pictures encoded here with libjpeg: layout of the BMP image, pixel
// order, size limits, and every kind of frame that must be dropped.
#include "display/jpeg_decoder.h"
#include "tests/display/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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

// Decodes into the image and returns the whole image, headers and pixels; null when dropped.
const uint8_t* Decode(JpegDecoder& decoder, const std::vector<uint8_t>& jpeg, int* length,
                      BitmapImage& image, int areaWidth = JpegDecoder::FULL_SIZE,
                      int areaHeight = JpegDecoder::FULL_SIZE) {
    const uint8_t* headers = decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), length,
                                                image, areaWidth, areaHeight);
    if (!headers)
        return nullptr;
    EXPECT_EQ(std::memcmp(headers, image.Data(), JpegDecoder::PIXELS_OFFSET), 0);
    return image.Data();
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

// libjpeg-turbo writes the fourth byte of each pixel as 0xFF, which a 32-bit BI_RGB bitmap ignores.
TEST(JpegDecoder, TopRowComesLastAndPixelsAreBlueGreenRedFF) {
    JpegDecoder decoder;
    BitmapImage target;
    int length = -1;
    const uint8_t* image = Decode(decoder, TwoBands(64, 48), &length, target);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(length, 64 * 48 * 4 + 58);
    // The picture's top row is the image's last pixel row.
    const uint8_t* lastRow = image + 58 + 47 * 64 * 4;
    const uint8_t* firstRow = image + 58;
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(Bytes(lastRow + x * 4), "33 22 11 ff") << "x " << x;
        EXPECT_EQ(Bytes(firstRow + x * 4), "40 80 c0 ff") << "x " << x;
    }
    EXPECT_EQ(Bytes(PixelAt(image, 5, 15)), "33 22 11 ff");
    EXPECT_EQ(Bytes(PixelAt(image, 5, 16)), "40 80 c0 ff");
}

TEST(JpegDecoder, FullSizeFrameFillsImageWithItsBitmapHeaders) {
    JpegDecoder decoder;
    BitmapImage target;
    int length = 0;
    const uint8_t* image = Decode(decoder, TwoBands(640, 480), &length, target);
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
    EXPECT_EQ(Bytes(PixelAt(image, 639, 0)), "33 22 11 ff");
    EXPECT_EQ(Bytes(PixelAt(image, 639, 479)), "40 80 c0 ff");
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
    BitmapImage target;
    int length = 0;
    const uint8_t* image = Decode(decoder, Encode(picture, {90, false, false}), &length, target);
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
    BitmapImage target;
    int length = 0;
    const uint8_t* image = Decode(decoder, Encode(picture, {90, false, false}), &length, target);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(length, 200 * 100 * 4 + 58);
    for (int y = 0; y < 100; y += 7) {
        for (int x = 0; x < 200; x += 3) {
            const uint8_t* p = PixelAt(image, x, y);
            ASSERT_EQ(p[0], p[1]) << x << "," << y;
            ASSERT_EQ(p[1], p[2]) << x << "," << y;
            ASSERT_EQ(p[3], 0xFF);
            ASSERT_NEAR(p[0], x, 8) << x << "," << y;
        }
    }
}

TEST(JpegDecoder, ProgressivePicturesUpToTheScanLimitDecode) {
    JpegDecoder decoder;
    BitmapImage target;
    Picture picture = Flat(320, 240, {200, 30, 60});
    for (const auto& jpeg :
         {Encode(picture, {80, true, false}), fixtures::ManyScans(JpegDecoder::MAX_SCANS)}) {
        int length = 0;
        const uint8_t* image = Decode(decoder, jpeg, &length, target);
        ASSERT_NE(image, nullptr) << fixtures::ScanCount(jpeg) << " scans";
        EXPECT_EQ(length, decoder.Width() * decoder.Height() * 4 + 58);
    }
    EXPECT_EQ(fixtures::ScanCount(fixtures::ManyScans(JpegDecoder::MAX_SCANS)),
              JpegDecoder::MAX_SCANS);
}

// A cut-short frame, broken data and pictures a bitmap cannot hold are dropped: null and a length
// of 0, the last decoded size kept; and the next good frame decodes with a new decompressor. (A
// frame can fail with some of its rows written: the view decodes into a bitmap it does not show.)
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
    // Each with the reason a user is told; the library's own words where it gave up itself.
    constexpr const char* Library = nullptr;
    struct Case {
        const char* Name;
        std::vector<uint8_t> Frame;
        const char* Reason;
    } cases[] = {
        {"not a JPEG", std::vector<uint8_t>(500, 0x42), Library},
        {"start marker only", {0xFF, 0xD8}, Library},
        {"corrupt header", corrupt, Library},
        {"cut short in the data",
         std::vector<uint8_t>(full.begin(), full.begin() + full.size() / 2), Library},
        {"cut short, progressive",
         std::vector<uint8_t>(progressive.begin(), progressive.begin() + progressive.size() / 2),
         Library},
        {"no end marker", std::vector<uint8_t>(full.begin(), full.end() - 2), Library},
        {"marker longer than the frame", longMarker, Library},
        {"table longer than the frame", tableCut, Library},
        {"641 x 480", Encode(Flat(641, 480, {1, 2, 3}), {75, false, false}),
         "641 x 480 is larger than 640 x 480"},
        {"60000 x 60000 announced", fixtures::HugeFrameHeader(),
         "60000 x 60000 is larger than 640 x 480"},
        {"65500 x 65500 announced, sequential",
         fixtures::WithAnnouncedSize(TwoBands(64, 48), 65500, 65500),
         "65500 x 65500 is larger than 640 x 480"},
        {"one scan over the limit", fixtures::ManyScans(JpegDecoder::MAX_SCANS + 1),
         "a picture of more than 100 scans"},
        {"5000 scans", fixtures::ManyScans(5000), "a picture of more than 100 scans"},
        {"CMYK", Encode(Flat(640, 480, {10, 20, 30, 40}), {75, false, false}),
         "CMYK colours are not supported"},
    };
    JpegDecoder decoder;
    BitmapImage target;
    int goodLength = 0;
    const uint8_t* image = Decode(decoder, good, &goodLength, target);
    ASSERT_NE(image, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int length = -1;
        EXPECT_EQ(Decode(decoder, c.Frame, &length, target), nullptr);
        EXPECT_EQ(length, 0);
        if (c.Reason)
            EXPECT_STREQ(decoder.DropReason(), c.Reason);
        else
            EXPECT_GT(std::strlen(decoder.DropReason()), 10u) << decoder.DropReason();
        EXPECT_EQ(decoder.Height(), 48);
        ASSERT_EQ(Decode(decoder, good, &length, target), image);
        EXPECT_EQ(length, goodLength);
        EXPECT_EQ(Bytes(PixelAt(image, 0, 0)), "33 22 11 ff");
    }
    int length = -1;
    EXPECT_EQ(decoder.DecodeJpeg(good.data(), 0, &length, target), nullptr);
    EXPECT_EQ(length, 0);
}

// A target without memory for the pixels (a bitmap that could not be made) drops the frame.
TEST(JpegDecoder, TargetWithoutPixelsDropsTheFrame) {
    struct Refusing : FrameTarget {
        int Asked = 0;
        int Width = 0, Height = 0;
        uint32_t HeaderWidth = 0, HeaderHeight = 0;
        uint8_t* PixelsFor(const uint8_t* headers, int width, int height) override {
            ++Asked;
            Width = width;
            Height = height;
            HeaderWidth = Read32(headers + 18);
            HeaderHeight = Read32(headers + 22);
            return nullptr;
        }
    } refusing;
    JpegDecoder decoder;
    const std::vector<uint8_t> jpeg = TwoBands(64, 48);
    int length = -1;
    EXPECT_EQ(decoder.DecodeJpeg(jpeg.data(), static_cast<int>(jpeg.size()), &length, refusing),
              nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(refusing.Asked, 1);
    EXPECT_EQ(refusing.Width, 64);
    EXPECT_EQ(refusing.HeaderWidth, 64u);
    EXPECT_EQ(refusing.HeaderHeight, 48u);
    EXPECT_EQ(decoder.Width(), 0);
    BitmapImage target;
    EXPECT_NE(Decode(decoder, jpeg, &length, target), nullptr);
    EXPECT_EQ(length, 64 * 48 * 4 + 58);
}

// The decode shrinks by 1/2, 1/4 or 1/8 to the smallest size that still covers the shown area,
// and stays at full size when the area is more than half the picture in either direction.
TEST(JpegDecoder, DecodesAtTheSmallestScaleThatCoversTheArea) {
    struct Case {
        int PictureWidth, PictureHeight, AreaWidth, AreaHeight, Width, Height;
    } cases[] = {
        {640, 480, 640, 480, 640, 480}, // 1:1
        {640, 480, 800, 600, 640, 480}, // enlarged
        {640, 480, 321, 240, 640, 480}, // wider than half
        {640, 480, 320, 241, 640, 480}, // taller than half
        {640, 480, 320, 480, 640, 480}, // half in one direction only
        {640, 480, 320, 240, 320, 240}, {640, 480, 319, 239, 320, 240},
        {640, 480, 161, 120, 320, 240}, {640, 480, 160, 120, 160, 120},
        {640, 480, 120, 90, 160, 120},  {640, 480, 80, 60, 80, 60},
        {640, 480, 40, 30, 80, 60},                                 // 1/8 is the smallest
        {640, 480, 0, 0, 80, 60},       {162, 120, 81, 60, 81, 60}, // odd sizes round up
        {162, 120, 40, 30, 41, 30},     {64, 48, 8, 6, 8, 6},
    };
    JpegDecoder decoder;
    BitmapImage target;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PictureWidth << "x" << c.PictureHeight << " in "
                                        << c.AreaWidth << "x" << c.AreaHeight);
        int length = 0;
        const uint8_t* image = Decode(decoder, TwoBands(c.PictureWidth, c.PictureHeight), &length,
                                      target, c.AreaWidth, c.AreaHeight);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(decoder.Width(), c.Width);
        EXPECT_EQ(decoder.Height(), c.Height);
        EXPECT_EQ(length, c.Width * c.Height * 4 + 58);
        EXPECT_EQ(Read32(image + 2), static_cast<uint32_t>(length));
        EXPECT_EQ(Read32(image + 18), static_cast<uint32_t>(c.Width));
        EXPECT_EQ(Read32(image + 22), static_cast<uint32_t>(c.Height));
        // The 16-row band at the top keeps its share of the rows, bottom-up as ever.
        int band = 16 * c.Height / c.PictureHeight;
        for (int x : {0, c.Width / 2, c.Width - 1}) {
            EXPECT_EQ(Bytes(PixelAt(image, x, 0)), "33 22 11 ff") << x;
            EXPECT_EQ(Bytes(PixelAt(image, x, band - 1)), "33 22 11 ff") << x;
            EXPECT_EQ(Bytes(PixelAt(image, x, band)), "40 80 c0 ff") << x;
            EXPECT_EQ(Bytes(PixelAt(image, x, c.Height - 1)), "40 80 c0 ff") << x;
        }
    }
}

// What the process writes to standard error, at the descriptor, while `run` runs: libjpeg's
// default messages go there through the C library's stderr.
template <class Run> std::string StandardErrorOf(Run run) {
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    if (!capture)
        return "(no temporary file)";
    int saved = dup(2);
    dup2(fileno(capture), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string written;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;)
        written += static_cast<char>(c);
    std::fclose(capture);
    return written;
}

// libjpeg's warnings for the frame, counted by a decode of the library's own.
long WarningsOf(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    error.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<uint8_t> row(static_cast<size_t>(cinfo.output_width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rowPointer = row.data();
        jpeg_read_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_decompress(&cinfo);
    long warnings = error.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return warnings;
}

// A camera that sends damaged data keeps drawing warnings, thousands a minute: none of them is
// printed, and the picture they were about is shown as ever.
TEST(JpegDecoder, PicturesLibjpegWarnsAboutDecodeAndNothingIsPrinted) {
    const std::vector<uint8_t> good = TwoBands(64, 48);
    // Junk between the data and the end marker: "Corrupt JPEG data: 3 extraneous bytes".
    std::vector<uint8_t> junk = good;
    junk.insert(junk.end() - 2, {0x12, 0x34, 0x56});
    struct Case {
        const char* Name;
        std::vector<uint8_t> Frame;
        int Width, Height;
    } cases[] = {
        {"junk before the end marker", junk, 64, 48},
        {"progression scans repeated", fixtures::ManyScans(JpegDecoder::MAX_SCANS), 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_GT(WarningsOf(c.Frame), 0);
        JpegDecoder decoder;
        BitmapImage target;
        int length = 0;
        const uint8_t* image = nullptr;
        std::string printed =
            StandardErrorOf([&] { image = Decode(decoder, c.Frame, &length, target); });
        EXPECT_EQ(printed, "");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(decoder.Width(), c.Width);
        EXPECT_EQ(decoder.Height(), c.Height);
        EXPECT_EQ(length, c.Width * c.Height * 4 + 58);
    }
    JpegDecoder decoder;
    BitmapImage target;
    int length = 0;
    const uint8_t* image = Decode(decoder, junk, &length, target);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Bytes(PixelAt(image, 0, 0)), "33 22 11 ff");
    EXPECT_EQ(Bytes(PixelAt(image, 63, 47)), "40 80 c0 ff");
}

} // namespace
