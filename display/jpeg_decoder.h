// The decoder of one camera view: a JPEG frame in, a bottom-up 32-bit BMP image out, in two
// buffers that live as long as the view. No OS types here, so it also runs natively under the
// sanitizers and the fuzzer.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

// libjpeg's error manager; a fatal error jumps back into DecodeJpeg.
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

class JpegDecoder {
public:
    static constexpr int MAX_WIDTH = 640;
    static constexpr int MAX_HEIGHT = 480;
    static constexpr int MAX_PIXELS = MAX_WIDTH * MAX_HEIGHT;
    // Offset of the BITMAPINFOHEADER in Image, and of the pixels (bfOffBits).
    static constexpr int BITMAP_INFO_OFFSET = 14;
    static constexpr int PIXELS_OFFSET = 58;
    static constexpr int PIXELS_SIZE = MAX_PIXELS * 3;
    static constexpr int IMAGE_SIZE = MAX_PIXELS * 4 + PIXELS_OFFSET;
    // A progressive picture with more scans is dropped (see jpeg_decoder.cpp).
    static constexpr int MAX_SCANS = 100;

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Decodes one frame into Image and returns it with *imageLength = w * h * 4 + 58; a frame
    // that does not decode returns null with *imageLength = 0 and leaves Image as it was.
    const uint8_t* DecodeJpeg(const uint8_t* data, int length, int* imageLength);
    // Makes the frame the input of Decompressor.
    void AttachFrameSource(const uint8_t* data, int length);

    // Size of the picture in Image; 0 until a frame has decoded.
    int Width() const { return ImageWidth; }
    int Height() const { return ImageHeight; }

private:
    uint8_t* Pixels;
    uint8_t* Image;
    jpeg_decompress_struct Decompressor{};
    int DecompressorCreated = 0;
    FrameErrorMgr ErrorMgr{};
    jpeg_progress_mgr ScanLimit{};
    int ImageWidth = 0;
    int ImageHeight = 0;

    const uint8_t* DropFrame();
    void WriteHeaders(int width, int height);
};
