// The checking heap that every Windows test program runs on (page_heap.cpp replaces the global
// operator new and delete), and the counts it keeps for tests that look at allocations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace page_heap {

int64_t Allocations(); // operator new calls so far, all threads
// Counts blocks of exactly this size from now on (one size at a time).
void WatchSize(size_t size);
int64_t WatchedAllocations(); // blocks of the watched size made
int64_t WatchedLive();        // of those, not yet freed

} // namespace page_heap
