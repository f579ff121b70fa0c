#include "camlink/picture_queue.h"

#include <cstring>

PictureQueue::PictureQueue() : Slots(new QueuedPicture[SLOTS]) {}

bool PictureQueue::Offer(const uint8_t* data, int length, uint64_t arrivedMs) {
    uint64_t written = Written.load(std::memory_order_relaxed);
    if (length <= 0 || length > lumo::MAX_IMAGE_DATA_LENGTH ||
        written - Taken.load(std::memory_order_acquire) >= SLOTS) {
        DroppedCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    QueuedPicture& slot = Slots[written % SLOTS];
    std::memcpy(slot.Data, data, static_cast<size_t>(length));
    slot.Length = length;
    slot.ArrivedMs = arrivedMs;
    Written.store(written + 1, std::memory_order_release);
    return true;
}

const QueuedPicture* PictureQueue::Front() const {
    uint64_t taken = Taken.load(std::memory_order_relaxed);
    if (taken == Written.load(std::memory_order_acquire))
        return nullptr;
    return &Slots[taken % SLOTS];
}

void PictureQueue::Pop() {
    uint64_t taken = Taken.load(std::memory_order_relaxed);
    if (taken != Written.load(std::memory_order_acquire))
        Taken.store(taken + 1, std::memory_order_release);
}
