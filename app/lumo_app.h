// The application object: owner of the camera list and the state all windows and workers share.
#pragma once

#include "camlink/camera_record.h"

#include <atomic>
#include <cstdint>
#include <string>

class CLumoApp {
public:
    CLumoApp() = default;
    CLumoApp(const CLumoApp&) = delete;
    CLumoApp& operator=(const CLumoApp&) = delete;

    CameraRecord* CameraList = nullptr;
    // The record whose camera window is being created, before the window can find it by number.
    CameraRecord* CreatingCamera = nullptr;
    // 1 while the main window is minimised or hidden; read by every camera's worker.
    std::atomic<int32_t> MainWindowHidden{0};
    uintptr_t TimerId = 0;
    std::string StatusBarText;

    CameraRecord* FindCamera(int number) const { return ::FindCamera(CameraList, number); }
};

extern CLumoApp theApp;
