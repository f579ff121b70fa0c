// What the camera windows need from the application above them. The application registers
// itself as the host at its construction; the camera windows never reach up to it otherwise.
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
    virtual ~CDisplayHost() = default;

    virtual const DisplaySettings& Display() const = 0;
    // False until the main window is first shown: until then the camera area may not have the
    // size it is shown at (a start maximised), and no window is measured against it.
    virtual bool CameraAreaHasItsSize() const { return true; }
    virtual void StopCameras(int number) = 0;
    // The main window: the camera windows are made in it, and a drag in a frameless one moves
    // it by its caption.
    virtual HWND MainWindow() const = 0;
    virtual void ToggleCameraFrameless() = 0;
    // The camera area's popup menu at a screen point.
    virtual void ShowContextMenu(POINT point) = 0;
    // The main window's status bar line.
    virtual void SetStatusText(LPCSTR text) = 0;
    // A line for the status bar that the next statistics line must not overwrite at once.
    virtual void ShowNotice(LPCSTR text) { SetStatusText(text); }
    virtual void ArrangeWindows(Arrangement arrangement) = 0;
    // The camera list, in its order.
    virtual CameraRecord* Cameras() const { return nullptr; }
    // Camera > Record: the camera's recording on or off.
    virtual void ToggleRecording(CameraRecord&) {}
};

CDisplayHost* DisplayHost();
void SetDisplayHost(CDisplayHost* host);
