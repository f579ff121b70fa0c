// The pictures a camera's worker hands to its recording: a bounded ring of slots made once,
// filled by the worker and emptied by the recorder's writer thread, with neither a lock nor an
// allocation per picture. A full ring drops the picture for the recording only: the worker
// never waits for a disk.
#pragma once

#include "camlink/image_protocol.h"

#include <atomic>
#include <cstdint>
#include <memory>

struct QueuedPicture {
    // When the worker had the picture whole, on the system's millisecond tick.
    uint64_t ArrivedMs = 0;
    int32_t Length = 0;
    uint8_t Data[lumo::MAX_IMAGE_DATA_LENGTH];
};

class PictureQueue {
public:
    // 16 slots of 100 KB: at 25 pictures a second more than half a second of slack for the
    // writer, which looks at its queues ten times a second.
    static constexpr uint32_t SLOTS = 16;

    PictureQueue();

    // From one producer at a time. False when the ring is full or the picture does not fit a
    // slot: the picture is not recorded.
    bool Offer(const uint8_t* data, int length, uint64_t arrivedMs);
    // From one consumer: the oldest picture not yet taken, or null; Pop lets go of it.
    const QueuedPicture* Front() const;
    void Pop();
    // Pictures refused since the queue was made.
    uint64_t Dropped() const { return DroppedCount.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<QueuedPicture[]> Slots;
    // Counted up without end; a slot is the count modulo SLOTS. Apart, so the two threads do
    // not share a cache line.
    alignas(64) std::atomic<uint64_t> Written{0};
    alignas(64) std::atomic<uint64_t> Taken{0};
    std::atomic<uint64_t> DroppedCount{0};
};
