// The statistics line of a camera: a user's format text with % directives, expanded for one
// camera record. No OS types here.
#pragma once

#include <ctime>
#include <string>

struct CameraRecord;

// Appends the expansion of format to out (out is never cleared). Returns 1 when a %s ended the
// expansion, else 0. Appends without allocating when out already has the room.
int FormatStatistics(const CameraRecord& camera, const char* format, std::string& out);
// The same with the time of day that %t shows given, instead of the local time now.
int FormatStatistics(const CameraRecord& camera, const char* format, std::string& out,
                     const std::tm& now);
