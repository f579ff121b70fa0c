// Frame buffers and the per-camera pool that recycles them between a camera's worker and its
// view without a lock: a free list on the system's interlocked singly linked list.
//
// The pool is also where the worker finds the window to post its pictures to. Worker and view
// each hold a reference, and the last one to let go frees the pool: a worker given up as hung
// may outlive its window and view, and must still find its pool intact and the window gone.
#pragma once

#include "camlink/image_protocol.h"

#include <atomic>
#include <windows.h>

struct CameraRecord;

struct alignas(MEMORY_ALLOCATION_ALIGNMENT) FrameBuffer {
    SLIST_ENTRY Link; // the pool's, while the buffer lies in it
    int32_t Length = 0;
    int32_t HeldByWorker = 0;
    // What the view's preparer made of the picture on the worker's thread, a number of its own;
    // NOT_PREPARED when nothing was, and the view then does it all itself.
    int32_t Prepared = NOT_PREPARED;
    static constexpr int32_t NOT_PREPARED = -1;
    // The answer's header lies right in front of its picture, so one receive can take the
    // header and as much of the picture as has arrived with it.
    uint8_t Header[lumo::IMAGE_HEADER_LENGTH];
    uint8_t Data[lumo::MAX_IMAGE_DATA_LENGTH];
};

// The most pictures a camera may have posted and not yet handled by its view. Without a bound
// a camera faster than the view's decoding would queue pictures (100 KB each) without end until
// the queue's message limit made posts fail. Two keep the worker fetching the next picture
// while the view decodes one, and no more: a picture fetched beyond that would be superseded
// in the queue before the view could show it.
constexpr int MAX_FRAMES_IN_FLIGHT = 2;
// Until its view has given a first buffer back, a camera has one picture out at most. A start of
// many cameras queues their pictures behind each other before the GUI thread can handle any:
// with two each, the last window's first picture would wait behind every other window's second,
// and those seconds are older than the one fetched once the first is shown.
constexpr int FRAMES_IN_FLIGHT_BEFORE_FIRST_RETURN = 1;

// The view's work on a picture that its camera's worker does for it before the post, so that the
// GUI thread is left the least: it runs on the worker's thread, one picture at a time.
class FramePreparer {
public:
    // Leaves in frame.Prepared what it made of the camera's picture (NOT_PREPARED for nothing).
    virtual void Prepare(FrameBuffer& frame, const CameraRecord& camera) = 0;
    // The post of a prepared frame failed: what was made for it is given up.
    virtual void Forget(FrameBuffer& frame) = 0;

protected:
    ~FramePreparer() = default;
};

class CLumoBufMgr {
public:
    // The creator holds the first reference.
    CLumoBufMgr();
    ~CLumoBufMgr();
    CLumoBufMgr(const CLumoBufMgr&) = delete;
    CLumoBufMgr& operator=(const CLumoBufMgr&) = delete;

    // A free buffer, or a new one when none is free.
    FrameBuffer* Get();
    void Put(FrameBuffer* buffer);

    // Buffers taken with Get and not yet given back.
    int Outstanding() const { return OutCount.load(std::memory_order_acquire); }
    // Whether any buffer has been given back since the pool was made.
    bool AnyReturned() const { return EverReturned.load(std::memory_order_acquire) != 0; }
    // Buffers lying in the free list.
    int FreeCount() { return ::QueryDepthSList(&Head); }

    // For the worker: waits until fewer than bound buffers are out, WakeWorker is called or
    // timeoutMs has passed. A buffer given back wakes the worker only while it waits here.
    void WaitForReturn(int bound, DWORD timeoutMs);
    // Ends the worker's wait for a returned buffer, or the next one if it is not waiting yet.
    void WakeWorker();
    // The event WakeWorker sets, for a worker that waits for something else as well (its
    // socket); null when it could not be made. Auto-reset: a wait that takes it looks at the
    // stop request again.
    HANDLE WakeEvent() const { return Returned; }

    void AddRef() { Refs.fetch_add(1, std::memory_order_relaxed); }
    // The last reference deletes a pool made with new.
    void Release();

    // The window the worker posts to: set by the view once it has one, null from the view's
    // destruction on, so a late worker's posts fail instead of reaching a reused handle. Once
    // the target is null no post is under way any more: a post that saw the old window has
    // reached its queue, where the view can still take it back.
    void SetTargetWindow(HWND window);
    // Posts to the target window; false when there is none or the post failed, and the item
    // then still belongs to the caller.
    bool PostToTarget(UINT message, WPARAM wParam, LPARAM lParam);

    // The view's preparer, set with its window and taken away before the view goes: once the
    // preparer is null no preparation is under way any more, and none starts.
    void SetPreparer(FramePreparer* preparer);
    // For the worker, before it posts the frame: the preparer's Prepare, or nothing.
    void Prepare(FrameBuffer& frame, const CameraRecord& camera);
    // For the worker, when that post failed.
    void Forget(FrameBuffer& frame);

    // Pools alive in this process, for tests that look for leaks.
    static int LivePools();

    // Told by the destructor of a pool that still has buffers out: nobody can give them back
    // any more, they are lost. Tests set it; in the program it stays empty.
    static void (*OutstandingAtEnd)(int outstanding);
    // Runs on the posting thread between its look at the target window and its post. Tests set
    // it to hold a post there; in the program it stays empty.
    static void (*BeforePost)();

private:
    SLIST_HEADER Head;
    // Both sequentially consistent: the worker says it waits before it looks at the count
    // again, and Put counts before it looks at whether the worker waits, so either the worker
    // sees the buffer given back or Put sees the worker waiting and sets the event.
    std::atomic<int> OutCount{0};
    std::atomic<int> WorkerWaiting{0};
    // Set before the count goes down, so a worker that sees a buffer come back sees this too.
    std::atomic<int> EverReturned{0};
    // Auto-reset, made once with the pool; null when it could not be made, and the worker then
    // looks again after short pauses.
    HANDLE Returned = nullptr;
    std::atomic<int> Refs{1};
    // Both sequentially consistent: a post counts itself before it looks at the target, and
    // the view looks at the count after it cleared the target, so one of them sees the other.
    std::atomic<HWND> Target{nullptr};
    std::atomic<int> Posting{0};
    // The same hand-over for the preparer.
    std::atomic<FramePreparer*> Preparer{nullptr};
    std::atomic<int> Preparing{0};
};

// The GUI side's hold on a camera's pool: it makes the pool and lets go of it when it ends.
// The worker's reference is taken before its thread exists and let go as the very last act of
// the thread, after everything else of the worker has gone.
class PoolOwner {
public:
    PoolOwner() : Pool(new CLumoBufMgr) {}
    ~PoolOwner() { Pool->Release(); }
    PoolOwner(const PoolOwner&) = delete;
    PoolOwner& operator=(const PoolOwner&) = delete;

    CLumoBufMgr& operator*() const { return *Pool; }
    CLumoBufMgr* operator->() const { return Pool; }

private:
    CLumoBufMgr* const Pool;
};
