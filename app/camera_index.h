// The CameraIndex registry value: the cameras' names in list order, each followed by one zero
// byte. No OS calls here, so the codec also runs natively under the sanitizers and the fuzzer.
#pragma once

#include "camlink/camera_record.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

// The name that starts at *pos: the bytes up to the next zero byte; *pos moves past the name and
// its zero byte. False once *pos has reached the end, so an empty value holds no name. Bytes at
// the end without their zero byte are no name either (a value cut short ends in part of one):
// false, with *pos left at them, so *pos short of size tells that such a tail was there.
bool NextCameraIndexName(const uint8_t* data, size_t size, size_t* pos, std::string* name);

// The value for the list, names in list order; with listed, only the records it takes. False
// when it cannot be built: out of memory, or larger than a registry value can hold.
bool BuildCameraIndex(const CameraRecord* list, std::vector<uint8_t>* index,
                      bool (*listed)(const CameraRecord&) = nullptr);

} // namespace lumo
