#include "alloc_counter.h"

#include "camlink/buffer_pool.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> Count{0};
std::atomic<int64_t> FrameBuffers{0};
std::atomic<int64_t> LiveFrameBufferCount{0};

// Each block carries its size in front, so delete knows what it frees.
constexpr size_t Prefix = 16;

void* Allocate(size_t size) {
    Count.fetch_add(1, std::memory_order_relaxed);
    if (size == sizeof(FrameBuffer)) {
        FrameBuffers.fetch_add(1, std::memory_order_relaxed);
        LiveFrameBufferCount.fetch_add(1, std::memory_order_relaxed);
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + Prefix));
    if (!block)
        throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    return block + Prefix;
}

void Free(void* pointer) {
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - Prefix;
    if (*reinterpret_cast<size_t*>(block) == sizeof(FrameBuffer))
        LiveFrameBufferCount.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* pointer) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer) noexcept {
    Free(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    Free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    Free(pointer);
}

namespace alloc_counter {
int64_t Allocations() {
    return Count.load();
}
int64_t FrameBufferAllocations() {
    return FrameBuffers.load();
}
int64_t LiveFrameBuffers() {
    return LiveFrameBufferCount.load();
}
} // namespace alloc_counter
