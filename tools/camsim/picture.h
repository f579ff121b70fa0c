// One encoded picture, shared by every connection that sends it.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol.h"

namespace camsim {

struct Picture {
    uint64_t frame = 0;
    int64_t madeUs = 0;         // steady clock
    std::vector<uint8_t> bytes; // the ordinary image header, then the JPEG

    const uint8_t* Jpeg() const { return bytes.data() + kHeaderSize; }
    size_t JpegSize() const { return bytes.size() - kHeaderSize; }
};

} // namespace camsim
