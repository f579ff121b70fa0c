// The settings store: the global settings and the camera list, to and from the registry under
// the application's key. It reaches the registry through the application's profile calls and
// knows no window.
#pragma once

#include "app/app_settings.h"
#include "camlink/camera_record.h"
#include "framework/winapp.h"

#include <string>
#include <vector>

class CSettingsStore {
public:
    // The profile it reads and writes, the settings value and the camera list it fills and
    // keeps: all three outlive the store.
    CSettingsStore(CWinApp& profile, AppSettings& settings, CameraRecord*& cameras)
        : Profile(profile), Settings(settings), CameraList(cameras) {}

    // The camera list, in its order.
    CameraRecord* Cameras() const { return CameraList; }

    // Loading never fails (missing values give their defaults); every failed write ends the
    // program through FatalError.
    void LoadSettings();
    void LoadCameras();
    // The global values, then the cameras.
    void SaveSettings();
    void SaveCameras();
    // The camera list as the settings keep it, each camera in a record of its own as a load
    // would give it (numbered afresh, run-time state cleared); storableOnly leaves out the
    // cameras a save leaves out. For an editor of the list; the caller frees the copy.
    static CameraRecord* CamerasAsStored(const CameraRecord* list, bool storableOnly);
    // An edited camera list (the setup dialog's) saved, and made the list as the settings now
    // keep it. The cameras must be stopped.
    void TakeCameras(const CameraRecord* edited);
    // Deletes the key and all its subkeys; TRUE also when the key does not exist.
    static BOOL DeleteKeyTree(HKEY root, LPCSTR path);
    // One camera's values over its key (created when missing); a failed write is fatal.
    void WriteCamera(const CameraRecord& record);

private:
    CWinApp& Profile;
    AppSettings& Settings;
    CameraRecord*& CameraList;
    // The names the last load took from CameraIndex. A save deletes the key of a camera only when
    // its name is among them and no longer listed: the user removed that camera in Camera Setup.
    std::vector<std::string> LoadedCameraNames;

    // Saves this list in place of the camera list.
    void SaveCameraList(const CameraRecord* list);
};
