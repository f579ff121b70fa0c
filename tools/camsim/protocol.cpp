/*
 * Writes message codes and the 32-byte image header as fixed-width ASCII digits.
 */
#include "protocol.h"

#include <cstdio>
#include <cstring>

namespace camsim {

void FormatCode(int code, uint8_t* out) {
    // Works from the last digit backwards: 130 puts 0, 3, 1, 0 into out[3] down to out[0], which
    // reads "0130". No NUL is added.
    for (int i = 3; i >= 0; --i, code /= 10)
        out[i] = static_cast<uint8_t>('0' + code % 10);
}

void WriteHeader(uint8_t* header, int code, uint64_t length, uint64_t frame) {
    char text[kHeaderSize + 1];
    // The modulo holds the text to 7 + 12 = 19 characters, so it ends before the code at offset
    // 20.
    std::snprintf(text, sizeof text, "camsim %012llu",
                  static_cast<unsigned long long>(frame % 1000000000000ULL));
    std::memset(header, 0, kHeaderCodeOffset);
    std::memcpy(header, text, std::strlen(text));
    FormatCode(code, header + kHeaderCodeOffset);
    std::snprintf(text, sizeof text, "%08llu",
                  static_cast<unsigned long long>(length % 100000000ULL));
    // Copies the 8 digits without snprintf's NUL, which would land one byte past the header.
    std::memcpy(header + kHeaderLengthOffset, text, 8);
}

} // namespace camsim
