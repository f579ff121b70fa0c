// The global settings as one value, named after their registry values under Settings.
#pragma once

#include "display/display_host.h"

#include <cstdint>
#include <string>

// Those the camera windows read live in DisplaySettings, its base.
struct AppSettings : DisplaySettings {
    int32_t AutoStart = 0;
    int32_t MainX = 0;
    int32_t MainY = 0;
    int32_t MainMaximized = 0;
    int32_t ShowStatusBar = 0;
    int32_t ShowToolBar = 0;
    int32_t AlwaysOnTop = 0;
    int32_t Minimize = 0;
    int32_t OverlapFrames = 0;
    std::string StatusbarFormat;
    // Whether a camera that stops, or shows pictures again, is told of (on by default), and
    // with a system sound (off by default).
    int32_t Alerts = 1;
    int32_t AlertSound = 0;
    // Where recordings go (empty: the user's Videos\Lumo) and how long they stay.
    std::string RecordingFolder;
    int32_t RecordingDays = 7;
    int32_t RecordingSpaceGB = 20;
    // Whether the registry held the main window's size at the last load: a size never stored is
    // the first window's, which grows with the screen's scale.
    bool MainSizeStored = false;
};
