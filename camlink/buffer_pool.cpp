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
    if (PSLIST_ENTRY entry = ::InterlockedPopEntrySList(&Head)) {
        // A recycled buffer must not pass for one prepared again.
        auto* buffer = reinterpret_cast<FrameBuffer*>(entry);
        buffer->Prepared = FrameBuffer::NOT_PREPARED;
        return buffer;
    }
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

namespace {

// A worker's use of something the view hands over, between its look and its end: the view,
// taking it away, waits for that use to end, and the worker never waits for the view.
template <typename T> void HandOver(std::atomic<T>& slot, T value, std::atomic<int>& inUse) {
    slot.store(value);
    if (value)
        return;
    while (inUse.load() != 0)
        ::SwitchToThread();
}

class InUse {
public:
    explicit InUse(std::atomic<int>& count) : Count(count) { Count.fetch_add(1); }
    ~InUse() { Count.fetch_sub(1); }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

private:
    std::atomic<int>& Count;
};

} // namespace

void CLumoBufMgr::SetTargetWindow(HWND window) {
    // A post between its look and its queue takes a moment.
    HandOver(Target, window, Posting);
}

void CLumoBufMgr::SetPreparer(FramePreparer* preparer) {
    // A picture's preparation takes a decode at most.
    HandOver(Preparer, preparer, Preparing);
}

void CLumoBufMgr::Prepare(FrameBuffer& frame, const CameraRecord& camera) {
    InUse use(Preparing);
    frame.Prepared = FrameBuffer::NOT_PREPARED;
    if (FramePreparer* preparer = Preparer.load())
        preparer->Prepare(frame, camera);
}

void CLumoBufMgr::Forget(FrameBuffer& frame) {
    InUse use(Preparing);
    if (FramePreparer* preparer = Preparer.load(); preparer && frame.Prepared >= 0)
        preparer->Forget(frame);
    frame.Prepared = FrameBuffer::NOT_PREPARED;
}

bool CLumoBufMgr::PostToTarget(UINT message, WPARAM wParam, LPARAM lParam) {
    InUse use(Posting);
    HWND target = Target.load();
    if (target && BeforePost)
        BeforePost();
    return target && ::PostMessageA(target, message, wParam, lParam);
}
