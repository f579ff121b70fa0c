/*
 * Compresses RGB rows with libjpeg straight into the caller's vector, behind the bytes it already
 * holds. The constructor sets up one compress struct that each Encode reuses. The static callbacks
 * find the object through client_data and the target through out_, which is set just for the
 * length of one Encode. libjpeg calls them in a fixed order: init before the first byte, empty
 * when the buffer is full, term at the end.
 */
#include "jpeg_encoder.h"

#include <algorithm>
#include <cstdlib>

namespace camsim {

namespace {

constexpr size_t kMinChunk = 16 * 1024;

JpegEncoder* Self(j_compress_ptr cinfo) {
    return static_cast<JpegEncoder*>(cinfo->client_data);
}

} // namespace

JpegEncoder::JpegEncoder(int width, int height, int quality) {
    // The error manager goes in before jpeg_create_compress, which can already report errors
    // through it.
    cinfo_.err = jpeg_std_error(&error_);
    error_.error_exit = ErrorExit;
    jpeg_create_compress(&cinfo_);
    cinfo_.client_data = this;
    dest_.init_destination = InitDestination;
    dest_.empty_output_buffer = EmptyOutputBuffer;
    dest_.term_destination = TermDestination;
    cinfo_.dest = &dest_;
    cinfo_.image_width = static_cast<JDIMENSION>(width);
    cinfo_.image_height = static_cast<JDIMENSION>(height);
    cinfo_.input_components = 3;
    cinfo_.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, quality, TRUE);
}

JpegEncoder::~JpegEncoder() {
    jpeg_destroy_compress(&cinfo_);
}

void JpegEncoder::Encode(const uint8_t* rgb, std::vector<uint8_t>* out) {
    out_ = out;
    jpeg_start_compress(&cinfo_, TRUE);
    size_t stride = static_cast<size_t>(cinfo_.image_width) * 3;
    while (cinfo_.next_scanline < cinfo_.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + cinfo_.next_scanline * stride);
        jpeg_write_scanlines(&cinfo_, &row, 1);
    }
    jpeg_finish_compress(&cinfo_);
    out_ = nullptr;
}

void JpegEncoder::InitDestination(j_compress_ptr cinfo) {
    std::vector<uint8_t>& out = *Self(cinfo)->out_;
    size_t used = out.size();
    // Use what the caller reserved, else grow by half.
    size_t chunk = std::max({out.capacity() - used, used / 2, kMinChunk});
    // libjpeg writes directly into the enlarged part. The resize may move the data, so the pointer
    // is taken anew after it.
    out.resize(used + chunk);
    cinfo->dest->next_output_byte = out.data() + used;
    cinfo->dest->free_in_buffer = chunk;
}

boolean JpegEncoder::EmptyOutputBuffer(j_compress_ptr cinfo) {
    // Called with the whole buffer full: the same as starting a new chunk behind it.
    InitDestination(cinfo);
    return TRUE;
}

void JpegEncoder::TermDestination(j_compress_ptr cinfo) {
    std::vector<uint8_t>& out = *Self(cinfo)->out_;
    // Cuts off what libjpeg left unwritten, so the size is again the exact end of the data.
    out.resize(out.size() - cinfo->dest->free_in_buffer);
}

void JpegEncoder::ErrorExit(j_common_ptr cinfo) {
    // Options are checked before encoding starts, so this is a bug, not bad input.
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::fprintf(stderr, "camsim: JPEG encoding failed: %s\n", text);
    std::abort();
}

} // namespace camsim
