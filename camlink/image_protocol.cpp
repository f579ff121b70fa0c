#include "camlink/image_protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumo {

namespace {

// atoi on a copy with a terminator: the camera's fields are not NUL-terminated.
template <size_t N> int ConvertField(const uint8_t* field) {
    char text[N + 1];
    std::memcpy(text, field, N);
    text[N] = '\0';
    // strtol rather than atoi: the same conversion, but defined for any digits.
    long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(value);
}

void CopyField(uint8_t* field, const char* value, size_t length) {
    std::memcpy(field, value, length); // the rest of the field, terminator included, stays 0
}

} // namespace

int ParseMessageCode(const uint8_t* code) {
    return ConvertField<4>(code);
}

void FormatMessageCode(int code, uint8_t* out) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", code);
    std::memcpy(out, text, 4);
}

int ParseImageHeaderCode(const uint8_t* header) {
    return ConvertField<4>(header + 20);
}

int ParseImageDataLength(const uint8_t* header) {
    return ConvertField<8>(header + 24);
}

bool BuildAuthPacket(const char* userId, const char* password, uint8_t* out) {
    size_t userLength = std::strlen(userId);
    size_t passwordLength = std::strlen(password);
    if (userLength > MAX_USERNAME_LENGTH || passwordLength > MAX_PASSWORD_LENGTH)
        return false;
    std::memset(out, 0, IMG_XFER_USER_AUTH_PKT_LEN);
    FormatMessageCode(USER_AUTH_REQUEST, out);
    CopyField(out + 16, userId, userLength);
    CopyField(out + 32, password, passwordLength);
    return true;
}

PictureCheck CheckPicture(const uint8_t* data, int received, int* trimmedLength) {
    if (received < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return PictureCheck::BadStart;
    // data[0] is FF, so the scan stops at index 0 at the latest.
    int last = received - 1;
    while (data[last] == 0)
        --last;
    if (last < 1 || data[last] != 0xD9 || data[last - 1] != 0xFF)
        return PictureCheck::BadEnd;
    *trimmedLength = last + 1;
    return PictureCheck::Ok;
}

} // namespace lumo
