// Frame buffers and the per-view pool that recycles them between a camera's worker and its
// view without a lock: a free list on the system's interlocked singly linked list.
#pragma once

#include "camlink/image_protocol.h"
#include "framework/wnd.h"

#include <atomic>
#include <windows.h>

struct alignas(MEMORY_ALLOCATION_ALIGNMENT) FrameBuffer {
    SLIST_ENTRY Link; // the pool's, while the buffer lies in it
    int32_t Length = 0;
    int32_t HeldByWorker = 0;
    uint8_t Data[lumo::MAX_IMAGE_DATA_LENGTH];
};

// The most pictures a camera may have posted and not yet handled by its view. Without a bound
// a camera faster than the view's decoding would queue pictures (100 KB each) without end until
// the queue's message limit made posts fail.
constexpr int MAX_FRAMES_IN_FLIGHT = 8;

class CLumoBufMgr : public CWnd {
public:
    CLumoBufMgr();
    ~CLumoBufMgr() override;

    // A free buffer, or a new one when none is free.
    FrameBuffer* Get();
    void Put(FrameBuffer* buffer);

    // Buffers taken with Get and not yet given back.
    int Outstanding() const { return OutCount.load(std::memory_order_acquire); }
    // Buffers lying in the free list.
    int FreeCount() { return ::QueryDepthSList(&Head); }

    // Told by the destructor of a pool that still has buffers out: nobody can give them back
    // any more, they are lost. Tests set it; in the program it stays empty.
    static void (*OutstandingAtEnd)(int outstanding);

private:
    SLIST_HEADER Head;
    std::atomic<int> OutCount{0};
};
