// Where a camera's snapshots go: the camera's name made into a file name that stays inside its
// folder, and the names of the pictures. The camera name is the user's own text: it may hold
// anything a registry string can.
#pragma once

#include <cstddef>
#include <string>

// The longest name a camera gives its snapshot folder, in bytes, so that the folder, the file
// and the Pictures folder above them still fit the system's path length.
constexpr size_t SNAPSHOT_NAME_MAX = 64;

struct SnapshotTime {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// The camera name as one path component: characters a file name cannot hold (path separators,
// wildcards, control characters) become '_', as do trailing dots and spaces, which Windows
// would drop; a device name that Windows reserves (CON, NUL, COM1...) gets a '_' in front. Never
// empty, never "." or "..", at most SNAPSHOT_NAME_MAX bytes.
std::string SnapshotSafeName(const std::string& cameraName);

// "<safeName> yyyy-mm-dd hh-mm-ss.jpg"; copy 2 and on add " (copy)" before the extension, for
// more than one snapshot within a second.
std::string SnapshotFileName(const std::string& safeName, const SnapshotTime& time, int copy);
