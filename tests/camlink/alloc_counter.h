// Counts this process's C++ heap allocations, as the test program's checking heap sees them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloc_counter {
int64_t Allocations();            // operator new calls so far, all threads
int64_t FrameBufferAllocations(); // of those, frame buffers
int64_t LiveFrameBuffers();       // frame buffers allocated and not freed
} // namespace alloc_counter
