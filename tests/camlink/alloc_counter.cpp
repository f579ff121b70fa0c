#include "alloc_counter.h"

#include "camlink/buffer_pool.h"
#include "tests/support/page_heap.h"

namespace {

// The test program's heap does the counting; frame buffers are the blocks of their size.
const bool Watching = (page_heap::WatchSize(sizeof(FrameBuffer)), true);

} // namespace

namespace alloc_counter {
int64_t Allocations() {
    return page_heap::Allocations();
}
int64_t FrameBufferAllocations() {
    return Watching ? page_heap::WatchedAllocations() : 0;
}
int64_t LiveFrameBuffers() {
    return Watching ? page_heap::WatchedLive() : 0;
}
} // namespace alloc_counter
