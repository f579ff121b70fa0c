// Feeds registry bytes to the CameraIndex codec: parsing must stay inside the value and stop
// only at its end or at a tail without a zero byte, and building the parsed names again gives
// the value back up to that tail.
#include "app/camera_index.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The value as the registry gives it: a buffer of exactly its size.
    std::vector<uint8_t> value(data, data + size);
    CameraRecord* list = nullptr;
    CameraRecord** tail = &list;
    size_t pos = 0;
    size_t names = 0;
    std::string name;
    while (lumo::NextCameraIndexName(value.data(), value.size(), &pos, &name)) {
        if (name.find('\0') != std::string::npos || pos > size || ++names > size)
            std::abort();
        auto* record = new CameraRecord;
        record->Name = name;
        *tail = record;
        tail = &record->Next;
    }
    if (pos > size || (pos < size && std::memchr(value.data() + pos, 0, size - pos)))
        std::abort();
    std::vector<uint8_t> built;
    if (!lumo::BuildCameraIndex(list, &built))
        std::abort();
    if (built !=
        std::vector<uint8_t>(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(pos)))
        std::abort();
    FreeCameras(list);
    return 0;
}
