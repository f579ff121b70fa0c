/*
 * Makes JPEG files in memory with libjpeg and reshapes them by editing their marker segments.
 * Encode turns a Picture into a baseline or progressive file; WithAnnouncedSize and
 * WithRepeatedLastScan then patch or splice bytes at the offsets Segments finds, without decoding
 * the picture. HugeFrameHeader and ManyScans chain these steps, so a small flat picture ends up
 * announcing far more pixels, or holding far more scans, than were encoded.
 */
#include "tests/display/jpeg_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace fixtures {

namespace {

// The fixtures are fixed inputs: an encoding error is a fault in this file.
void FailEncoding(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::fprintf(stderr, "jpeg_fixtures: encoding failed: %s\n", text);
    // libjpeg expects error_exit not to return to it, so the process has to end here.
    std::abort();
}

// A half-open byte range into the JPEG that was searched. Overwriting bytes keeps the offsets
// valid; inserting any before them does not.
struct Segment {
    uint8_t Marker;
    size_t Begin; // at the 0xFF of the marker
    size_t End;   // after its parameters, and for a scan after its entropy-coded data
};

// The marker segments of a JPEG made by libjpeg, from the start-of-image to the end marker.
std::vector<Segment> Segments(const std::vector<uint8_t>& jpeg) {
    std::vector<Segment> segments;
    size_t at = 2; // behind the start-of-image marker
    while (at + 1 < jpeg.size() && jpeg[at] == 0xFF) {
        uint8_t marker = jpeg[at + 1];
        if (marker == 0xD9) {
            segments.push_back({marker, at, at + 2});
            break;
        }
        // The length is big-endian and counts its own two bytes but not the marker's: 0x00 0x11 is
        // 17, so the segment ends 19 bytes behind its 0xFF.
        size_t end = at + 2 + (static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a
            // restart marker.
            while (end + 1 < jpeg.size() && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 &&
                                              (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
                ++end;
        }
        segments.push_back({marker, at, end});
        at = end;
    }
    return segments;
}

// Overwrites two bytes, high byte first: 60000 is 0xEA60 and is stored as 0xEA, 0x60.
void Put16(std::vector<uint8_t>& jpeg, size_t at, int value) {
    jpeg[at] = static_cast<uint8_t>(value >> 8);
    jpeg[at + 1] = static_cast<uint8_t>(value);
}

} // namespace

Picture Flat(int width, int height, std::vector<uint8_t> sample) {
    Picture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Components = static_cast<int>(sample.size());
    picture.Samples.reserve(static_cast<size_t>(width) * height * sample.size());
    for (int i = 0; i < width * height; ++i)
        picture.Samples.insert(picture.Samples.end(), sample.begin(), sample.end());
    return picture;
}

std::vector<uint8_t> Encode(const Picture& picture, const EncodeOptions& options) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    error.error_exit = FailEncoding;
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.Width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.Height);
    cinfo.input_components = picture.Components;
    // Set before jpeg_set_defaults, which reads it to choose the colour space of the file.
    cinfo.in_color_space = picture.Components == 1   ? JCS_GRAYSCALE
                           : picture.Components == 4 ? JCS_CMYK
                                                     : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Has to follow the defaults, which would store RGB input as YCbCr, and precede the
    // progression, whose list of scans depends on the stored colour space.
    if (options.StoreRgb)
        jpeg_set_colorspace(&cinfo, JCS_RGB);
    jpeg_set_quality(&cinfo, options.Quality, TRUE);
    if (options.Progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    size_t stride = static_cast<size_t>(picture.Width) * picture.Components;
    while (cinfo.next_scanline < cinfo.image_height) {
        auto row = const_cast<JSAMPROW>(&picture.Samples[cinfo.next_scanline * stride]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer and its size are final once the compression is finished. libjpeg allocated it
    // with malloc and leaves it to the caller, hence the copy and the free below.
    std::vector<uint8_t> jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return jpeg;
}

int ScanCount(const std::vector<uint8_t>& jpeg) {
    int scans = 0;
    for (const Segment& segment : Segments(jpeg))
        scans += segment.Marker == 0xDA;
    return scans;
}

std::vector<uint8_t> WithAnnouncedSize(std::vector<uint8_t> jpeg, int width, int height) {
    for (const Segment& segment : Segments(jpeg)) {
        // The frame headers of baseline, extended sequential and progressive files.
        if (segment.Marker >= 0xC0 && segment.Marker <= 0xC2) {
            // Length, precision, then height and width.
            Put16(jpeg, segment.Begin + 5, height);
            Put16(jpeg, segment.Begin + 7, width);
        }
    }
    return jpeg;
}

std::vector<uint8_t> WithRepeatedLastScan(const std::vector<uint8_t>& jpeg, int copies) {
    // Without a scan both offsets stay 0, the copies are empty and the input comes back unchanged.
    Segment last{};
    for (const Segment& segment : Segments(jpeg)) {
        if (segment.Marker == 0xDA)
            last = segment;
    }
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<long>(last.End));
    for (int i = 0; i < copies; ++i)
        out.insert(out.end(), jpeg.begin() + static_cast<long>(last.Begin),
                   jpeg.begin() + static_cast<long>(last.End));
    out.insert(out.end(), jpeg.begin() + static_cast<long>(last.End), jpeg.end());
    return out;
}

std::vector<uint8_t> HugeFrameHeader() {
    std::vector<uint8_t> small = Encode(Flat(16, 16, {90, 140, 200}), {75, true, false});
    return WithAnnouncedSize(small, 60000, 60000);
}

std::vector<uint8_t> ManyScans(int scans) {
    std::vector<uint8_t> base = Encode(Flat(640, 480, {90, 140, 200}), {75, true, false});
    // The picture's own scans count towards the total: libjpeg's standard progression makes 10 for
    // colour, so a total of 100 takes 90 copies.
    return WithRepeatedLastScan(base, scans - ScanCount(base));
}

} // namespace fixtures
