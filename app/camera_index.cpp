#include "app/camera_index.h"

#include <cstring>
#include <exception>

namespace lumo {

namespace {

// A registry value's byte count is a 32-bit number.
constexpr size_t MaxIndexBytes = 0xFFFFFFFFu;

} // namespace

bool NextCameraIndexName(const uint8_t* data, size_t size, size_t* pos, std::string* name) {
    if (*pos >= size)
        return false;
    const uint8_t* start = data + *pos;
    size_t left = size - *pos;
    const void* zero = std::memchr(start, 0, left);
    if (!zero)
        return false;
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start);
    name->assign(reinterpret_cast<const char*>(start), length);
    *pos += length + 1;
    return true;
}

bool BuildCameraIndex(const CameraRecord* list, std::vector<uint8_t>* index,
                      bool (*listed)(const CameraRecord&)) {
    index->clear();
    size_t total = 0;
    for (const CameraRecord* record = list; record; record = record->Next) {
        if (listed && !listed(*record))
            continue;
        // Subtracting from the limit keeps the sum from overflowing; equality fails too, as the
        // zero byte needs room.
        if (record->Name.size() >= MaxIndexBytes - total)
            return false;
        total += record->Name.size() + 1;
    }
    // Allocation is the only thing here that can throw; it must not leave this function.
    try {
        index->reserve(total);
        for (const CameraRecord* record = list; record; record = record->Next) {
            if (listed && !listed(*record))
                continue;
            index->insert(index->end(), record->Name.begin(), record->Name.end());
            index->push_back(0);
        }
    } catch (const std::exception&) {
        index->clear();
        index->shrink_to_fit();
        return false;
    }
    return true;
}

} // namespace lumo
