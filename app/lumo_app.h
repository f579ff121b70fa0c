// The application object: owner of the global settings, the camera list and the state all
// windows and workers share.
#pragma once

#include "camlink/camera_record.h"
#include "framework/winapp.h"

#include <atomic>
#include <cstdint>
#include <string>

class CLumoApp : public CWinApp {
public:
    CLumoApp() = default;

    CameraRecord* CameraList = nullptr;
    // The record whose camera window is being created, before the window can find it by number.
    CameraRecord* CreatingCamera = nullptr;
    // 1 while the main window is minimised or hidden; read by every camera's worker.
    std::atomic<int32_t> MainWindowHidden{0};
    uintptr_t TimerId = 0;
    std::string StatusBarText;

    // Global settings, named after their registry values under Settings.
    int32_t AutoStart = 0;
    int32_t MainX = 0;
    int32_t MainY = 0;
    int32_t MainCx = 0;
    int32_t MainCy = 0;
    int32_t MainMaximized = 0;
    int32_t ShowStatusBar = 0;
    int32_t ShowToolBar = 0;
    int32_t CameraFrameLess = 0;
    int32_t MainFrameLess = 0;
    int32_t CameraFrameWidth = 0;
    int32_t AlwaysOnTop = 0;
    int32_t BgColor = 0;
    int32_t TextColor = 0;
    int32_t BorderColor = 0;
    int32_t Minimize = 0;
    int32_t OverlapFrames = 0;
    std::string StatusbarFormat;

    CameraRecord* FindCamera(int number) const { return ::FindCamera(CameraList, number); }

    // The settings store. Loading never fails (missing values give their defaults); every failed
    // write ends the program through FatalError.
    void LoadSettings();
    void LoadCameras();
    void SaveSettings(BOOL keepRunning);
    void SaveCameras();
    // Deletes the key and all its subkeys; TRUE also when the key does not exist.
    BOOL DeleteKeyTree(HKEY root, LPCSTR path);

    // Hook for the frameless main window around a save: the MDI client's ApplyMainFrameMode
    // (TRUE gives the frame and menu back, FALSE takes them away). Not wired yet: the main frame
    // and its MDI client set it when they exist; until then a frameless save only hides and
    // shows the main window.
    void (*ApplyMainFrameModeHook)(BOOL restoreFrame) = nullptr;

    // Shows "Fatal error: (code) text" without owner window; with exitNow the process then ends
    // with exit code 1 (static objects are still destroyed, nothing is saved).
    static void FatalError(int code, LPCSTR text, BOOL exitNow);
    // The same for a Win32 error, with the system's text for it (or the error in hexadecimal).
    static void FatalSystemError(int code, BOOL exitNow, DWORD systemError);

private:
    void ApplyMainFrameMode(BOOL restoreFrame);
};

extern CLumoApp theApp;
