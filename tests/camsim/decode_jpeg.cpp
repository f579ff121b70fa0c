/*
 * Decodes a JPEG held in memory into packed RGB rows, with libjpeg's errors and warnings turned
 * into a false return. The library reports through callbacks stored in its error manager; these
 * format the message and jump back into DecodeJpeg, which frees the decoder and hands the text to
 * the caller.
 */
#include "decode_jpeg.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct ErrorManager {
    // Must stay the first member: OnError casts the library's pointer to it back to ErrorManager.
    jpeg_error_mgr base;
    jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->text);
    longjmp(e->jump, 1);
}

// A warning (such as data after the end marker) is a broken picture here too.
void OnWarning(j_common_ptr cinfo, int level) {
    // libjpeg uses negative levels for warnings; trace messages from 0 up are ignored.
    if (level < 0)
        OnError(cinfo);
}

} // namespace

bool DecodeJpeg(const std::string& data, DecodedPicture* out, std::string* error) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnWarning;
    // Must be set before the first library call that can fail, since OnError jumps here.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *error = err.text;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->rgb.assign(static_cast<size_t>(out->width) * out->height * 3, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out->rgb[static_cast<size_t>(cinfo.output_scanline) * out->width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}
