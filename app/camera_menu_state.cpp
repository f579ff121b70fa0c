/*
 * Turns a menu or toolbar command id into a check mark and an enabled state. ClassifyCameraCommand
 * sorts the id into a kind of command; CameraCommandState then asks the timer flag for the two
 * "All" commands and the camera's record for the others. Neither changes the list.
 */
#include "app/camera_menu_state.h"

#include "res/resource.h"

namespace lumo {

CameraCommand ClassifyCameraCommand(unsigned id, unsigned startAllId, unsigned stopAllId) {
    // The "All" ids are tested first, so they win over the number ranges.
    if (id == startAllId)
        return CameraCommand::StartAll;
    if (id == stopAllId)
        return CameraCommand::StopAll;
    if (id >= ID_CAMERA_START_BASE && id <= ID_CAMERA_START_LAST)
        return CameraCommand::StartOne;
    if (id >= ID_CAMERA_STOP_BASE && id <= ID_CAMERA_STOP_LAST)
        return CameraCommand::StopOne;
    return CameraCommand::None;
}

CommandState CameraCommandState(CameraRecord* list, unsigned id, unsigned startAllId,
                                unsigned stopAllId, bool timerRuns) {
    CommandState state;
    CameraCommand command = ClassifyCameraCommand(id, startAllId, stopAllId);
    switch (command) {
    case CameraCommand::None:
        break;
    case CameraCommand::StartAll:
        state.Check = timerRuns ? 1 : 0;
        break;
    case CameraCommand::StopAll:
        state.Check = timerRuns ? 0 : 1;
        break;
    case CameraCommand::StartOne:
    case CameraCommand::StopOne: {
        int number =
            static_cast<int>(id) -
            (command == CameraCommand::StartOne ? ID_CAMERA_START_BASE : ID_CAMERA_STOP_BASE);
        const CameraRecord* camera = FindCamera(list, number);
        if (!camera)
            break; // an item left from a removed camera
        if (!camera->Active) {
            state.Check = 0;
            state.Enable = 0;
            break;
        }
        bool running = camera->Running.load() != 0;
        // Exactly one of a camera's two items is checked: while it runs, Start gives true == true
        // and 1, and Stop gives false == true and 0.
        state.Check = (command == CameraCommand::StartOne) == running ? 1 : 0;
        break;
    }
    }
    return state;
}

} // namespace lumo
