#include "display/jpeg_decoder.h"

#include <jerror.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The frame is one complete JPEG in memory: the library gets all of it at once. Asking for
// more means the frame is cut short, or a marker claims bytes it does not have: an error. (The
// frame must not be offered again from its first byte: a table running past the end then eats
// the start-of-image marker as table data, and the library walks the frame in circles.)
void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<FrameSourceMgr*>(cinfo->src);
    if (source->Base.next_input_byte) {
        cinfo->err->msg_code = JERR_INPUT_EOF;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    source->Base.next_input_byte = source->Data;
    source->Base.bytes_in_buffer = static_cast<size_t>(source->Length);
    return TRUE;
}

// A marker may claim more bytes than the frame has left: the skip stops at the frame's end,
// and the next read fails.
void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    size_t skip = static_cast<size_t>(count);
    if (skip > source->bytes_in_buffer)
        skip = source->bytes_in_buffer;
    source->next_input_byte += skip;
    source->bytes_in_buffer -= skip;
}

// No message: a frame that does not decode is dropped silently.
void ErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<FrameErrorMgr*>(cinfo->err)->Jump, 1);
}

// Nothing is printed: a camera that sends damaged data draws a warning for nearly every picture
// (thousands a minute), and the warning changes nothing about the picture that is shown.
void OutputMessage(j_common_ptr) {}

// A progressive file can hold thousands of tiny scans, each of which makes the library walk
// every block of the picture again: 100 KB of them keep the GUI thread busy for seconds.
// Encoders write about ten scans (libjpeg's standard progression: 10 for colour, 6 for grey),
// and a sequential picture has at most one per component, so a picture beyond MAX_SCANS is no
// camera picture. The library calls this before each step of reading input.
void CheckScanCount(j_common_ptr cinfo) {
    auto* decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompressor->input_scan_number > JpegDecoder::MAX_SCANS)
        (*cinfo->err->error_exit)(cinfo);
}

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

// The largest reduction (1/8, 1/4, 1/2) whose picture still covers the area in both directions,
// or 1: the remaining stretch then only ever shrinks, by less than half.
unsigned ScaleDenominator(unsigned width, unsigned height, int areaWidth, int areaHeight) {
    for (unsigned denominator = 8; denominator > 1; denominator /= 2) {
        if (areaWidth <= static_cast<int64_t>(width / denominator) &&
            areaHeight <= static_cast<int64_t>(height / denominator))
            return denominator;
    }
    return 1;
}

} // namespace

JpegDecoder::JpegDecoder() {
    ScanLimit.progress_monitor = CheckScanCount;
}

JpegDecoder::~JpegDecoder() {
    if (DecompressorCreated)
        jpeg_destroy_decompress(&Decompressor);
}

const uint8_t* JpegDecoder::DropFrame() {
    jpeg_destroy_decompress(&Decompressor);
    DecompressorCreated = 0;
    return nullptr;
}

void JpegDecoder::NoteLibraryReason() {
    if (Decompressor.input_scan_number > MAX_SCANS)
        std::snprintf(Reason, sizeof Reason, "a picture of more than %d scans", MAX_SCANS);
    else
        (*ErrorMgr.Base.format_message)(reinterpret_cast<j_common_ptr>(&Decompressor), Reason);
}

void JpegDecoder::AttachFrameSource(const uint8_t* data, int length) {
    if (!Decompressor.src) {
        Decompressor.src = static_cast<jpeg_source_mgr*>(
            (*Decompressor.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&Decompressor),
                                             JPOOL_PERMANENT, sizeof(FrameSourceMgr)));
    }
    auto* source = reinterpret_cast<FrameSourceMgr*>(Decompressor.src);
    source->Base.init_source = InitSource;
    source->Base.fill_input_buffer = FillInputBuffer;
    source->Base.skip_input_data = SkipInputData;
    source->Base.resync_to_restart = jpeg_resync_to_restart;
    source->Base.term_source = TermSource;
    source->Data = data;
    source->Length = length;
    source->Base.next_input_byte = nullptr;
    source->Base.bytes_in_buffer = 0;
}

// Between setjmp and a jump back only members change, and the jump path reads no local, so
// nothing here needs to be volatile; no object with a destructor lives in this frame.
const uint8_t* JpegDecoder::DecodeJpeg(const uint8_t* data, int length, int* imageLength,
                                       FrameTarget& target, int areaWidth, int areaHeight) {
    *imageLength = 0;
    if (!data || length <= 0)
        return nullptr;
    Decompressor.err = jpeg_std_error(&ErrorMgr.Base);
    ErrorMgr.Base.error_exit = ErrorExit;
    ErrorMgr.Base.output_message = OutputMessage;
    if (setjmp(ErrorMgr.Jump)) {
        NoteLibraryReason();
        return DropFrame();
    }
    if (!DecompressorCreated) {
        jpeg_create_decompress(&Decompressor);
        DecompressorCreated = 1;
    }
    Decompressor.progress = &ScanLimit;
    AttachFrameSource(data, length);
    jpeg_read_header(&Decompressor, TRUE);

    // A bitmap holds 640 x 480 pixels at most. A larger header is dropped before
    // jpeg_start_decompress, which for a progressive file would allocate and clear the
    // coefficients of the whole announced picture (gigabytes for 60000 x 60000).
    uint64_t announced = static_cast<uint64_t>(Decompressor.image_width) *
                         static_cast<uint64_t>(Decompressor.image_height);
    if (announced > static_cast<uint64_t>(MAX_PIXELS)) {
        std::snprintf(Reason, sizeof Reason, "%u x %u is larger than %d x %d",
                      Decompressor.image_width, Decompressor.image_height, MAX_WIDTH, MAX_HEIGHT);
        return DropFrame();
    }
    // The library writes the bitmap's own layout (blue, green, red and a fourth byte, which it
    // sets to 0xFF), greyscale as grey; CMYK and YCCK it cannot turn into it.
    J_COLOR_SPACE space = Decompressor.jpeg_color_space;
    if (space != JCS_YCbCr && space != JCS_RGB && space != JCS_GRAYSCALE) {
        std::snprintf(Reason, sizeof Reason, "%s colours are not supported",
                      space == JCS_CMYK   ? "CMYK"
                      : space == JCS_YCCK ? "YCCK"
                                          : "their");
        return DropFrame();
    }
    Decompressor.out_color_space = JCS_EXT_BGRX;
    Decompressor.scale_num = 1;
    Decompressor.scale_denom = ScaleDenominator(Decompressor.image_width, Decompressor.image_height,
                                                areaWidth, areaHeight);

    jpeg_start_decompress(&Decompressor);
    int width = static_cast<int>(Decompressor.output_width);
    int height = static_cast<int>(Decompressor.output_height);
    WriteHeaders(width, height);
    uint8_t* pixels = target.PixelsFor(Headers, width, height);
    if (!pixels) {
        std::snprintf(Reason, sizeof Reason, "no bitmap of %d x %d could be made", width, height);
        return DropFrame();
    }
    size_t rowBytes = static_cast<size_t>(width) * 4;
    while (Decompressor.output_scanline < Decompressor.output_height) {
        // Bottom-up: the picture's top row goes last.
        size_t row = static_cast<size_t>(height) - 1 - Decompressor.output_scanline;
        JSAMPROW rowPointer = pixels + row * rowBytes;
        jpeg_read_scanlines(&Decompressor, &rowPointer, 1);
    }
    jpeg_finish_decompress(&Decompressor);

    ImageWidth = width;
    ImageHeight = height;
    *imageLength = width * height * 4 + PIXELS_OFFSET;
    return Headers;
}

void JpegDecoder::WriteHeaders(int width, int height) {
    uint8_t* h = Headers;
    uint32_t size =
        static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4 + PIXELS_OFFSET;
    Put16(h + 0, 0x4D42); // "BM"
    Put32(h + 2, size);
    Put32(h + 6, 0); // both reserved words
    Put32(h + 10, PIXELS_OFFSET);
    Put32(h + 14, 40); // biSize
    Put32(h + 18, static_cast<uint32_t>(width));
    Put32(h + 22, static_cast<uint32_t>(height)); // positive: bottom-up
    Put16(h + 26, 1);                             // planes
    Put16(h + 28, 32);                            // bits per pixel
    for (int offset = 30; offset < PIXELS_OFFSET; offset += 4)
        Put32(h + offset, 0); // BI_RGB, no size, resolution or palette counts, one zero colour
}

BitmapImage::BitmapImage() : Image(new (std::nothrow) uint8_t[JpegDecoder::IMAGE_SIZE]) {}

BitmapImage::~BitmapImage() {
    delete[] Image;
}

uint8_t* BitmapImage::PixelsFor(const uint8_t* headers, int width, int height) {
    if (!Image || static_cast<int64_t>(width) * height > JpegDecoder::MAX_PIXELS)
        return nullptr;
    std::memcpy(Image, headers, JpegDecoder::PIXELS_OFFSET);
    return Image + JpegDecoder::PIXELS_OFFSET;
}
