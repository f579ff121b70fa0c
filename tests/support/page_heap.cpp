// A checking heap for the Windows test programs and the checked lumo.exe: every operator new
// gets pages of its own, the block ends right before an inaccessible guard page, a freed
// block's pages become inaccessible and are never handed out again. A use after free or an
// overrun then faults at the very access, and the fault handler names the block, the access
// and where the block was freed, and ends the process before anything else can run.
//
// Linked into a program, these definitions replace the C++ runtime's operator new and delete.
// The pages come from one reserved range, so one arithmetic step tells a block of ours from
// anything else; when the range is used up (or a commit fails) blocks come from the process
// heap again, unchecked, and the first such block says so once.
#include "tests/support/page_heap.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr size_t PageSize = 4096;
// Room for some millions of blocks; reserved address space costs nothing until committed.
constexpr size_t ArenaPages = size_t{16} << 20; // 64 GiB
constexpr int SiteFrames = 8;
constexpr unsigned char SlackFill = 0xFD;

enum class State : uint8_t { Unused, Live, Freed };

// One per page of the range, committed as the range is used. Every page of a block points back
// to the block's first page, whose entry describes the block.
struct PageInfo {
    uint32_t Back; // pages back to the block's first page
    State BlockState;
    uint32_t DataPages; // of the block, on its first page (the guard page follows)
    size_t Size;
    uintptr_t Offset; // of the block's start within its first page
    void* FreedBy[SiteFrames];
};

struct Arena {
    char* Base = nullptr;
    PageInfo* Info = nullptr;
    size_t NextPage = 0;
    size_t InfoCommittedPages = 0;
    bool Exhausted = false;
    SRWLOCK Lock = SRWLOCK_INIT;
};

Arena& TheArena();

std::atomic<int64_t> AllocationCount{0};
std::atomic<size_t> Watched{0};
std::atomic<int64_t> WatchedCount{0};
std::atomic<int64_t> WatchedLiveCount{0};

void CountAllocation(size_t size) {
    AllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (size == Watched.load(std::memory_order_relaxed)) {
        WatchedCount.fetch_add(1, std::memory_order_relaxed);
        WatchedLiveCount.fetch_add(1, std::memory_order_relaxed);
    }
}

void CountFree(size_t size) {
    if (size == Watched.load(std::memory_order_relaxed))
        WatchedLiveCount.fetch_sub(1, std::memory_order_relaxed);
}

void Write(const char* text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)),
                &written, nullptr);
}

// "module+0xoffset" for a code address, so addr2line on the module finds the line.
void DescribeAddress(const void* address, char* out, size_t size) {
    HMODULE module = nullptr;
    char path[MAX_PATH] = "?";
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                 GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCSTR>(address), &module) &&
        module)
        ::GetModuleFileNameA(module, path, sizeof path);
    const char* name = std::strrchr(path, '\\');
    name = name ? name + 1 : path;
    std::snprintf(out, size, "%s+0x%llx", name,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address) -
                                                  reinterpret_cast<uintptr_t>(module)));
}

void WriteFrames(const char* title, void* const* frames, int count) {
    char line[400];
    for (int i = 0; i < count && frames[i]; ++i) {
        char where[MAX_PATH + 32];
        DescribeAddress(frames[i], where, sizeof where);
        std::snprintf(line, sizeof line, "  %s %s (%p)\n", i == 0 ? title : "     ", where,
                      frames[i]);
        Write(line);
    }
}

[[noreturn]] void Fail(const char* what, const PageInfo* block, void* const* faultFrames,
                       int faultFrameCount) {
    char line[400];
    std::snprintf(line, sizeof line, "page heap: %s\n", what);
    Write(line);
    if (block) {
        std::snprintf(line, sizeof line, "  block of %zu bytes, %s\n", block->Size,
                      block->BlockState == State::Freed ? "freed" : "live");
        Write(line);
    }
    if (faultFrames)
        WriteFrames("at   ", faultFrames, faultFrameCount);
    if (block && block->BlockState == State::Freed)
        WriteFrames("freed", block->FreedBy, SiteFrames);
    // At once: no handler of the program, no debugger, no further test may run on a heap that
    // is known to be damaged.
    ::TerminateProcess(::GetCurrentProcess(), 3);
    for (;;)
        ::Sleep(INFINITE);
}

// The block (its first page's entry) that a page of the range belongs to, or null.
PageInfo* BlockOfPage(Arena& arena, size_t page) {
    if (page >= arena.NextPage)
        return nullptr;
    PageInfo& info = arena.Info[page];
    if (info.BlockState == State::Unused && info.Back == 0)
        return nullptr;
    return &arena.Info[page - info.Back];
}

bool InArena(const Arena& arena, const void* p) {
    auto address = reinterpret_cast<uintptr_t>(p);
    auto base = reinterpret_cast<uintptr_t>(arena.Base);
    return arena.Base && address >= base && address < base + ArenaPages * PageSize;
}

// Walks the faulting thread's stack from the context of the fault, by the unwind tables.
int FaultFrames(CONTEXT context, void** frames, int capacity) {
    int count = 0;
    HMODULE module = nullptr;
    // A frame of no module is where the walk has lost its way (a frame without unwind data).
    while (count < capacity &&
           ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCSTR>(context.Rip), &module)) {
        frames[count++] = reinterpret_cast<void*>(context.Rip);
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = ::RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (!function) {
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += 8;
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context,
                           &handlerData, &establisher, nullptr);
    }
    return count;
}

LONG CALLBACK OnFault(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    Arena& arena = TheArena();
    auto* address = reinterpret_cast<char*>(record->ExceptionInformation[1]);
    if (!InArena(arena, address))
        return EXCEPTION_CONTINUE_SEARCH;
    size_t page = static_cast<size_t>(address - arena.Base) / PageSize;
    // A guard page belongs to no block: the block before it ran over.
    PageInfo* block = BlockOfPage(arena, page);
    bool overrun = false;
    if (!block && page > 0 && (block = BlockOfPage(arena, page - 1)) != nullptr)
        overrun = block->BlockState == State::Live;
    const char* access = record->ExceptionInformation[0] == 1 ? "write" : "read";
    char what[200];
    if (!block) {
        std::snprintf(what, sizeof what, "%s at %p, a page of no block", access, address);
    } else {
        char* start = arena.Base + (block - arena.Info) * PageSize + block->Offset;
        long long offset = address - start;
        std::snprintf(what, sizeof what, "%s %s at %p, offset %lld of the block at %p",
                      overrun ? "overrun:" : "use after free:", access, address, offset, start);
    }
    void* frames[12] = {};
    int count = FaultFrames(*pointers->ContextRecord, frames, 12);
    Fail(what, block, frames, count);
}

Arena& TheArena() {
    static Arena arena = [] {
        Arena made;
        made.Base = static_cast<char*>(
            ::VirtualAlloc(nullptr, ArenaPages * PageSize, MEM_RESERVE, PAGE_NOACCESS));
        made.Info = static_cast<PageInfo*>(
            ::VirtualAlloc(nullptr, ArenaPages * sizeof(PageInfo), MEM_RESERVE, PAGE_NOACCESS));
        if (!made.Base || !made.Info) {
            made.Base = nullptr;
            made.Exhausted = true;
        }
        ::AddVectoredExceptionHandler(1, OnFault);
        return made;
    }();
    return arena;
}

void* FromProcessHeap(size_t size) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        Write("page heap: out of room; further blocks come unchecked from the process heap\n");
    return ::HeapAlloc(::GetProcessHeap(), 0, size ? size : 1);
}

bool CommitInfo(Arena& arena, size_t lastPage) {
    size_t needed = ((lastPage + 1) * sizeof(PageInfo) + PageSize - 1) / PageSize;
    if (needed <= arena.InfoCommittedPages)
        return true;
    // In steps of 64 KiB, so the bookkeeping costs a commit only now and then.
    size_t to = (needed + 15) & ~size_t{15};
    char* from = reinterpret_cast<char*>(arena.Info) + arena.InfoCommittedPages * PageSize;
    if (!::VirtualAlloc(from, (to - arena.InfoCommittedPages) * PageSize, MEM_COMMIT,
                        PAGE_READWRITE))
        return false;
    arena.InfoCommittedPages = to;
    return true;
}

void* Allocate(size_t size, size_t alignment) {
    CountAllocation(size);
    if (size == 0)
        size = 1;
    if (alignment < 16)
        alignment = 16;
#ifdef LUMO_PAGE_HEAP_COUNT_ONLY
    // Counting, for a program that is timed: the process heap's blocks are 16-byte aligned.
    if (alignment == 16)
        return ::HeapAlloc(::GetProcessHeap(), 0, size);
#endif
    Arena& arena = TheArena();
    size_t dataPages = (size + alignment - 1) / PageSize + 1;
    if (size > ArenaPages * PageSize / 4)
        return nullptr;
    ::AcquireSRWLockExclusive(&arena.Lock);
    size_t first = arena.NextPage;
    char* block = nullptr;
    if (!arena.Exhausted && first + dataPages + 1 <= ArenaPages &&
        CommitInfo(arena, first + dataPages)) {
        block = arena.Base + first * PageSize;
        if (::VirtualAlloc(block, dataPages * PageSize, MEM_COMMIT, PAGE_READWRITE)) {
            arena.NextPage = first + dataPages + 1; // the guard page stays reserved
        } else {
            block = nullptr;
            arena.Exhausted = true;
        }
    } else {
        arena.Exhausted = true;
    }
    if (!block) {
        ::ReleaseSRWLockExclusive(&arena.Lock);
        return FromProcessHeap(size);
    }
    char* end = block + dataPages * PageSize;
    auto userAddress = (reinterpret_cast<uintptr_t>(end) - size) & ~(uintptr_t{alignment} - 1);
    char* user = reinterpret_cast<char*>(userAddress);
    for (size_t page = 0; page < dataPages; ++page) {
        PageInfo& info = arena.Info[first + page];
        info = PageInfo{};
        info.Back = static_cast<uint32_t>(page);
    }
    PageInfo& head = arena.Info[first];
    head.BlockState = State::Live;
    head.DataPages = static_cast<uint32_t>(dataPages);
    head.Size = size;
    head.Offset = static_cast<uintptr_t>(user - block);
    ::ReleaseSRWLockExclusive(&arena.Lock);
    // The bytes between the block's end and the guard page: an overrun too small to reach the
    // guard shows when the block is freed.
    std::memset(user + size, SlackFill, static_cast<size_t>(end - (user + size)));
    return user;
}

void Free(void* p) {
    if (!p)
        return;
    Arena& arena = TheArena();
    if (!InArena(arena, p)) {
        CountFree(::HeapSize(::GetProcessHeap(), 0, p));
        ::HeapFree(::GetProcessHeap(), 0, p);
        return;
    }
    void* frames[SiteFrames] = {};
    ::RtlCaptureStackBackTrace(1, SiteFrames, frames, nullptr);
    char* user = static_cast<char*>(p);
    char what[160];
    ::AcquireSRWLockExclusive(&arena.Lock);
    size_t page = static_cast<size_t>(user - arena.Base) / PageSize;
    PageInfo* block = BlockOfPage(arena, page);
    char* start = block ? arena.Base + (block - arena.Info) * PageSize + block->Offset : nullptr;
    if (!block || start != user) {
        ::ReleaseSRWLockExclusive(&arena.Lock);
        std::snprintf(what, sizeof what, "delete of %p, which no new returned", p);
        Fail(what, block, frames, SiteFrames);
    }
    if (block->BlockState == State::Freed) {
        ::ReleaseSRWLockExclusive(&arena.Lock);
        std::snprintf(what, sizeof what, "second delete of the block at %p", p);
        Fail(what, block, frames, SiteFrames);
    }
    char* blockBase = arena.Base + (block - arena.Info) * PageSize;
    char* end = blockBase + block->DataPages * PageSize;
    for (char* slack = user + block->Size; slack < end; ++slack) {
        if (static_cast<unsigned char>(*slack) != SlackFill) {
            ::ReleaseSRWLockExclusive(&arena.Lock);
            std::snprintf(what, sizeof what, "overrun: byte %lld past the end of the block at %p",
                          static_cast<long long>(slack - (user + block->Size)), p);
            Fail(what, block, frames, SiteFrames);
        }
    }
    CountFree(block->Size);
    block->BlockState = State::Freed;
    std::memcpy(block->FreedBy, frames, sizeof frames);
    ::VirtualFree(blockBase, block->DataPages * PageSize, MEM_DECOMMIT);
    ::ReleaseSRWLockExclusive(&arena.Lock);
}

void* AllocateOrThrow(size_t size, size_t alignment) {
    void* p = Allocate(size, alignment);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

namespace page_heap {
int64_t Allocations() {
    return AllocationCount.load();
}
void WatchSize(size_t size) {
    Watched = size;
}
int64_t WatchedAllocations() {
    return WatchedCount.load();
}
int64_t WatchedLive() {
    return WatchedLiveCount.load();
}
} // namespace page_heap

void* operator new(size_t size) {
    return AllocateOrThrow(size, 16);
}
void* operator new[](size_t size) {
    return AllocateOrThrow(size, 16);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 16);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 16);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<size_t>(alignment));
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, size_t) noexcept {
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Free(p);
}
