// Feeds camera bytes to the answer checks: a 32-byte image header, then picture data.
#include "camlink/image_protocol.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumo;
    uint8_t header[IMAGE_HEADER_LENGTH] = {};
    std::memcpy(header, data, size < sizeof header ? size : sizeof header);
    (void)ParseImageHeaderCode(header);
    (void)ParseMessageCode(header);
    int length = ParseImageDataLength(header);
    if (size <= sizeof header)
        return 0;
    // The picture as the worker holds it: exactly the received bytes in a buffer of their own
    // size, so any read past them is caught.
    size_t received = size - sizeof header;
    if (received > static_cast<size_t>(MAX_IMAGE_DATA_LENGTH))
        received = MAX_IMAGE_DATA_LENGTH;
    std::vector<uint8_t> picture(data + sizeof header, data + sizeof header + received);
    int trimmed = -1;
    if (CheckPicture(picture.data(), static_cast<int>(received), &trimmed) == PictureCheck::Ok) {
        if (trimmed < 4 || trimmed > static_cast<int>(received) || picture[trimmed - 1] != 0xD9)
            std::abort();
    }
    (void)length;
    return 0;
}
