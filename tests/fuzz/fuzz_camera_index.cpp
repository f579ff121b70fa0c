// Feeds registry bytes to the CameraIndex codec: parsing must stay inside the value, and
// building the parsed names again gives the value back (with the last zero byte supplied).
#include "app/camera_index.h"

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
    if (pos != size)
        std::abort();
    std::vector<uint8_t> built;
    if (!lumo::BuildCameraIndex(list, &built))
        std::abort();
    std::vector<uint8_t> expected = value;
    if (!expected.empty() && expected.back() != 0)
        expected.push_back(0);
    if (built != expected)
        std::abort();
    FreeCameras(list);
    return 0;
}
