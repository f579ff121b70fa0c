/*
 * Lends out frame buffers, takes them back on an interlocked free list, and posts messages to a
 * window that may be withdrawn while a worker runs. Get allocates only when the list is empty, so
 * memory settles at the highest number of buffers out at once and is freed with the pool. Put
 * counts a buffer back in and sets the event if WaitForReturn has announced a waiter.
 * SetTargetWindow and PostToTarget meet through a counter, which lets clearing the target wait out
 * posts already begun.
 */
#include "camlink/buffer_pool.h"

#include <cstddef>

static_assert(offsetof(FrameBuffer, Link) == 0, "the free list links the buffer itself");

namespace {
std::atomic<int> livePools{0};
constexpr DWORD NoEventPauseMs = 2;
} // namespace

CLumoBufMgr::CLumoBufMgr() : Returned(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    ::InitializeSListHead(&Head);
    livePools.fetch_add(1, std::memory_order_relaxed);
}

void (*CLumoBufMgr::OutstandingAtEnd)(int outstanding) = nullptr;
void (*CLumoBufMgr::BeforePost)() = nullptr;

CLumoBufMgr::~CLumoBufMgr() {
    if (int outstanding = Outstanding(); outstanding != 0 && OutstandingAtEnd)
        OutstandingAtEnd(outstanding);
    while (PSLIST_ENTRY entry = ::InterlockedPopEntrySList(&Head))
        delete reinterpret_cast<FrameBuffer*>(entry);
    if (Returned)
        ::CloseHandle(Returned);
    livePools.fetch_sub(1, std::memory_order_relaxed);
}

int CLumoBufMgr::LivePools() {
    return livePools.load(std::memory_order_relaxed);
}

void CLumoBufMgr::Release() {
    // fetch_sub returns the value before the subtraction, so 1 means this was the last reference.
    if (Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

FrameBuffer* CLumoBufMgr::Get() {
    OutCount.fetch_add(1, std::memory_order_acq_rel);
    if (PSLIST_ENTRY entry = ::InterlockedPopEntrySList(&Head))
        return reinterpret_cast<FrameBuffer*>(entry);
    return new FrameBuffer;
}

void CLumoBufMgr::Put(FrameBuffer* buffer) {
    // Stored on the first return only; later ones just read the flag and leave its cache line
    // shared.
    if (!EverReturned.load(std::memory_order_relaxed))
        EverReturned.store(1, std::memory_order_release);
    ::InterlockedPushEntrySList(&Head, &buffer->Link);
    OutCount.fetch_sub(1);
    if (WorkerWaiting.load())
        WakeWorker();
}

void CLumoBufMgr::WakeWorker() {
    if (Returned)
        ::SetEvent(Returned);
}

void CLumoBufMgr::WaitForReturn(int bound, DWORD timeoutMs) {
    // With a bound of 2, one buffer out returns at once and two go on to wait.
    if (OutCount.load() < bound)
        return;
    if (!Returned) {
        ::Sleep(NoEventPauseMs < timeoutMs ? NoEventPauseMs : timeoutMs);
        return;
    }
    WorkerWaiting.store(1);
    // An event left set by an earlier wake only ends this wait early; the caller looks again.
    if (OutCount.load() >= bound)
        ::WaitForSingleObject(Returned, timeoutMs);
    WorkerWaiting.store(0);
}

void CLumoBufMgr::SetTargetWindow(HWND window) {
    Target.store(window);
    if (window)
        return;
    // A post between its look and its queue takes a moment; the worker never waits for us.
    while (Posting.load() != 0)
        ::SwitchToThread();
}

bool CLumoBufMgr::PostToTarget(UINT message, WPARAM wParam, LPARAM lParam) {
    Posting.fetch_add(1);
    HWND target = Target.load();
    if (target && BeforePost)
        BeforePost();
    bool posted = target && ::PostMessageA(target, message, wParam, lParam);
    // Counted down only after PostMessageA has returned, so a zero count means the message is
    // already queued or refused.
    Posting.fetch_sub(1);
    return posted;
}
