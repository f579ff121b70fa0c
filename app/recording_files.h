// The names of the recordings and which of them the retention removes. No OS calls here.
#pragma once

#include "display/snapshot_name.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumo {

// "<safeName> yyyy-mm-dd hh-mm.avi"; copy 2 and on add " (copy)" before the extension.
std::string RecordingFileName(const std::string& safeName, const SnapshotTime& time, int copy);
// Whether fileName is one that RecordingFileName makes for safeName (any time, any copy), and
// its time: only such files are the retention's to remove.
bool ParseRecordingFileName(const std::string& safeName, const std::string& fileName,
                            SnapshotTime* time);

// Minutes since 1970-01-01 00:00 of a local time (its date by the Gregorian calendar).
int64_t MinutesOf(const SnapshotTime& time);

struct RecordingFile {
    int64_t Minutes = 0; // when it began, from its name
    uint64_t Bytes = 0;
};

// The files to remove, oldest first: every file begun more than days ago, and then the oldest
// ones until all that stay take at most maxBytes. Files of the same minute go by their order
// in files.
std::vector<size_t> FilesToRemove(const std::vector<RecordingFile>& files, int64_t nowMinutes,
                                  int days, uint64_t maxBytes);

} // namespace lumo
