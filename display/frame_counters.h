// What the camera views did with their frames, for the benchmarks: frames that arrived, were
// decoded and reached the screen, and how many frames the picture on screen lagged behind the
// newest one fetched. Only the GUI thread writes them, so a count costs a load and a store; a
// benchmark reads them live from outside the process through PublishFrameCounters.
#pragma once

#include <atomic>
#include <cstdint>

// Eight little-endian 64-bit counts in this order: the layout a reader of the file relies on.
struct FrameCounters {
    std::atomic<int64_t> Arrived{0};      // WM_CAMERA_FRAME messages handled
    std::atomic<int64_t> Decoded{0};      // frames that reached a view's bitmap
    std::atomic<int64_t> Shown{0};        // decoded frames painted at least once
    std::atomic<int64_t> LagSum{0};       // over the shown frames: frames fetched after them
    std::atomic<int64_t> LagMax{0};       //   by the time they were painted
    std::atomic<int64_t> LagOverTwo{0};   // shown frames whose lag was more than 2
    std::atomic<int64_t> ViewsCreated{0}; // camera view windows created
    std::atomic<int64_t> ViewsShowing{0}; // views that have painted a picture
};
static_assert(sizeof(FrameCounters) == 64);

// The process's counters: a plain static block, or the shared file once published.
FrameCounters& ViewFrameCounters();

// Moves the counters into a file mapped shared, which another process (on Linux, under Wine: a
// plain read of the file) can watch while this one runs. False when the file cannot be mapped;
// the counters then stay private.
bool PublishFrameCounters(const char* path);

// One writer: no locked instruction needed.
inline void CountUp(std::atomic<int64_t>& count, int64_t by = 1) {
    count.store(count.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}
