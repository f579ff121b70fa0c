// The check marks and greying of the camera commands, worked out from the camera list and
// whether the camera timer runs. Shared by the main menu, the toolbar and the camera-area popup,
// so their marks cannot differ.
#pragma once

#include "camlink/camera_record.h"

#include <cstdint>

namespace lumo {

// A toggle command's new value: 0 becomes 1, anything else 0.
constexpr int32_t Flipped(int32_t flag) {
    return flag == 0 ? 1 : 0;
}

// -1 leaves the item as it is.
struct CommandState {
    int8_t Check = -1;
    int8_t Enable = -1;
    bool operator==(const CommandState&) const = default;
};

enum class CameraCommand { None, StartOne, StopOne, StartAll, StopAll };

// Which camera command an id is: 4000 + n, 5000 + n, or one of the given "All" ids.
CameraCommand ClassifyCameraCommand(unsigned id, unsigned startAllId, unsigned stopAllId);

CommandState CameraCommandState(CameraRecord* list, unsigned id, unsigned startAllId,
                                unsigned stopAllId, bool timerRuns);

} // namespace lumo
