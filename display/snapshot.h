// Snapshots: a camera's picture saved exactly as the camera sent it, without decoding it again,
// into the user's Pictures folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Saves the picture as Pictures\Lumo\<name>\<name> yyyy-mm-dd hh-mm-ss.jpg, named with the
// local time of arrived (a FILETIME in UTC: when the picture came, not when it is saved), with a
// copy number for more in one second, making the folders it needs. message gets the status bar's
// line about it: where the file went, or why there is none. False when nothing was saved; a
// file begun and not written whole is removed again.
bool SaveSnapshot(const std::string& cameraName, const uint8_t* data, size_t length,
                  uint64_t arrived, std::string& message);
