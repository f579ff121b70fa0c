// The camera setup dialog's rules without windows: the frame-rate choice of its radio buttons
// and the camera names the registry can hold as keys of the camera tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumo {

// The camera tree below HKEY_CURRENT_USER; a camera's key is this followed by its name.
inline constexpr char CameraTreePath[] = "Software\\Orvanta\\Lumo\\Settings\\Cameras\\";
// The registry's ANSI calls take key paths shorter than MAX_PATH (260) characters.
inline constexpr size_t MaxKeyPath = 259;
inline constexpr size_t MaxCameraName = MaxKeyPath - (sizeof CameraTreePath - 1);

// The most cameras the settings keep: a 999th in the stored list ends the program at its load.
inline constexpr int MaxCameras = 998;

// The radio buttons "1", "2", "5", "10" and "Unlimited" are choices 0 to 4. A speed the
// buttons do not offer shows as Unlimited, and every choice but 0 to 3 stores as 0
// (unlimited).
int32_t FrameRateChoice(int32_t speed);
int32_t SpeedOfChoice(int32_t choice);

// Why the registry cannot hold a camera of this name as its key (empty, too long for the key
// path, a backslash at either end, two in a row), as the text that tells the user; empty when it
// can.
// A backslash inside the name is allowed: it nests the camera's key, which the tree handles.
std::string CameraNameProblem(std::string_view name);

} // namespace lumo
