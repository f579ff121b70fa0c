// libjpeg compression into a growing byte vector.
#pragma once

#include <cstdint>
#include <vector>

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

namespace camsim {

class JpegEncoder {
public:
    JpegEncoder(int width, int height, int quality);
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Appends the JPEG of rgb (width x height x 3) to *out.
    void Encode(const uint8_t* rgb, std::vector<uint8_t>* out);

private:
    static void InitDestination(j_compress_ptr cinfo);
    static boolean EmptyOutputBuffer(j_compress_ptr cinfo);
    static void TermDestination(j_compress_ptr cinfo);
    static void ErrorExit(j_common_ptr cinfo);

    jpeg_compress_struct cinfo_{};
    jpeg_error_mgr error_{};
    jpeg_destination_mgr dest_{};
    std::vector<uint8_t>* out_ = nullptr;
};

} // namespace camsim
