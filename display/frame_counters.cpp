/*
 * Counts go through one pointer, first to a static block and, after a successful publish, to a
 * mapped file that starts from zero.
 */
#include "display/frame_counters.h"

#include <windows.h>

#include <new>

namespace {

FrameCounters PrivateCounters;
FrameCounters* Counters = &PrivateCounters;

} // namespace

FrameCounters& ViewFrameCounters() {
    return *Counters;
}

bool PublishFrameCounters(const char* path) {
    HANDLE file =
        ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    HANDLE mapping =
        ::CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, sizeof(FrameCounters), nullptr);
    ::CloseHandle(file);
    if (!mapping)
        return false;
    // The view keeps the mapping alive for the rest of the process.
    void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(FrameCounters));
    ::CloseHandle(mapping);
    if (!view)
        return false;
    // Counts made so far stay behind in the private block, and so does a reference taken earlier:
    // publish before counting starts.
    Counters = new (view) FrameCounters;
    return true;
}
