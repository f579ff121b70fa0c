// What the camera windows read of the application above them. The application fills a host and
// registers it at its construction; what the camera windows ask of the application they send to
// their main window (display/window_messages.h), which answers for it. They never reach up to it
// otherwise.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct CameraRecord;

// The global settings that the camera windows read (named after their registry values).
struct DisplaySettings {
    int32_t MainCx = 0;
    int32_t MainCy = 0;
    int32_t CameraFrameLess = 0;
    int32_t MainFrameLess = 0;
    int32_t CameraFrameWidth = 0;
    int32_t BgColor = 0;
    int32_t TextColor = 0;
    int32_t BorderColor = 0;
    // The seconds between two steps while the full screen cycles through the cameras.
    int32_t CycleSeconds = 10;
};

// The Window commands a camera view carries; each acts on all camera windows.
enum class Arrangement { TileHorizontal, TileVertical, Arrange, Fit, ArrangeAndFit };

class CDisplayHost {
public:
    // The settings and the camera list are the application's, read where they live.
    CDisplayHost(const DisplaySettings& settings, CameraRecord* const& cameras)
        : Settings(settings), CameraList(cameras) {}
    CDisplayHost(const CDisplayHost&) = delete;
    CDisplayHost& operator=(const CDisplayHost&) = delete;

    const DisplaySettings& Display() const { return Settings; }
    // The camera list, in its order.
    CameraRecord* Cameras() const { return CameraList; }

    // False until the main window is first shown: until then the camera area may not have the
    // size it is shown at (a start maximised), and no window is measured against it.
    bool CameraAreaHasItsSize = true;

private:
    const DisplaySettings& Settings;
    CameraRecord* const& CameraList;
};

CDisplayHost* DisplayHost();
void SetDisplayHost(CDisplayHost* host);

// The main window a camera window is shown in: the top-level window it lies in. The camera
// windows are made in it, and a drag in a frameless one moves it by its caption.
HWND MainWindowOf(HWND cameraWindow);
