// The decoder of one camera view: a JPEG frame in, the pixels of a bottom-up 32-bit BMP image out,
// written by libjpeg straight into the memory of the bitmap that shows them. No OS types here, so
// it also runs natively under the sanitizers and the fuzzer.
#pragma once

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

// libjpeg's error manager; a fatal error jumps back into DecodeJpeg, and no message is printed.
struct FrameErrorMgr {
    jpeg_error_mgr Base;
    jmp_buf Jump;
};

// libjpeg's source manager over one frame held in memory.
struct FrameSourceMgr {
    jpeg_source_mgr Base;
    const uint8_t* Data;
    int Length;
};

// Where DecodeJpeg puts a frame's pixels: the bitmap the picture is shown from.
class FrameTarget {
public:
    // Memory for the pixels of the bitmap that headers describe (the image's first
    // JpegDecoder::PIXELS_OFFSET bytes, for width x height): height rows of width * 4 bytes, the
    // picture's bottom row first. Null drops the frame. A frame may still be dropped after this,
    // with some rows written.
    virtual uint8_t* PixelsFor(const uint8_t* headers, int width, int height) = 0;

protected:
    ~FrameTarget() = default;
};

class JpegDecoder {
public:
    static constexpr int MAX_WIDTH = 640;
    static constexpr int MAX_HEIGHT = 480;
    static constexpr int MAX_PIXELS = MAX_WIDTH * MAX_HEIGHT;
    // Offset of the BITMAPINFOHEADER in the image, and of the pixels (bfOffBits).
    static constexpr int BITMAP_INFO_OFFSET = 14;
    static constexpr int PIXELS_OFFSET = 58;
    static constexpr int IMAGE_SIZE = MAX_PIXELS * 4 + PIXELS_OFFSET;
    // A progressive picture with more scans is dropped (see jpeg_decoder.cpp).
    static constexpr int MAX_SCANS = 100;
    // The area of a picture that is shown at full size, however large it is.
    static constexpr int FULL_SIZE = INT_MAX;

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Decodes one frame into the target, scaled down (1/2, 1/4 or 1/8) to the smallest size that
    // still covers areaWidth x areaHeight, the size it is shown at; at full size when the area
    // is more than half the picture either way. Returns the image's headers, which describe the
    // decoded size, with *imageLength = w * h * 4 + 58, the whole image's length; a frame that
    // does not decode returns null with *imageLength = 0.
    const uint8_t* DecodeJpeg(const uint8_t* data, int length, int* imageLength,
                              FrameTarget& target, int areaWidth = FULL_SIZE,
                              int areaHeight = FULL_SIZE);
    // Makes the frame the input of Decompressor.
    void AttachFrameSource(const uint8_t* data, int length);

    // Size of the last decoded picture, as decoded; 0 until a frame has decoded.
    int Width() const { return ImageWidth; }
    int Height() const { return ImageHeight; }
    // Why the last frame that did not decode was dropped, in words for the user ("65500 x 65500
    // is larger than 640 x 480", or the library's own); empty until one was.
    const char* DropReason() const { return Reason; }

private:
    jpeg_decompress_struct Decompressor{};
    int DecompressorCreated = 0;
    FrameErrorMgr ErrorMgr{};
    jpeg_progress_mgr ScanLimit{};
    uint8_t Headers[PIXELS_OFFSET] = {};
    int ImageWidth = 0;
    int ImageHeight = 0;
    char Reason[JMSG_LENGTH_MAX] = {};

    const uint8_t* DropFrame();
    // The reason for a frame that the library gave up on, as the jump back leaves it.
    void NoteLibraryReason();
    void WriteHeaders(int width, int height);
};

// A whole BMP image in memory, headers and pixels in one buffer as a file holds them: the target
// where no bitmap of the system's is at hand (the fuzzer, the benchmark, the decoder's tests).
class BitmapImage final : public FrameTarget {
public:
    BitmapImage();
    ~BitmapImage();
    BitmapImage(const BitmapImage&) = delete;
    BitmapImage& operator=(const BitmapImage&) = delete;

    uint8_t* PixelsFor(const uint8_t* headers, int width, int height) override;
    const uint8_t* Data() const { return Image; }

private:
    uint8_t* Image;
};
