// What a process holds, seen from another process with the system's own counters: kernel
// handles by object type (the system's handle list; GetProcessHandleCount alongside) and the
// working set (GetProcessMemoryInfo). With a command number it first sends the main window that
// command (32773 Stop All, 32774 Start All) and times it; with +number it posts the command and
// counts from the post on, while the command may still be under way.
//
//   process_counts TITLE [COMMAND|+COMMAND] SAMPLES INTERVAL_MS
//       prints: sent COMMAND SECONDS                 (with COMMAND once it returned, SECONDS 0
//                                                     for a posted one)
//               counts MS HANDLES COUNTED WORKING_MB TYPE=N...   (SAMPLES lines; MS since
//               the start, or since the command returned; the types with most handles first)
//       exit code 1 when no top-level window has that title
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr UINT CommandTimeoutMs = 600000;

// The system's handle list (SystemExtendedHandleInformation) and its type list
// (ObjectTypesInformation), as ntdll gives them.
constexpr int ExtendedHandleInformation = 64;
constexpr int TypesInformation = 3;
constexpr int TypeIndexOffset = 2;

struct HandleEntry {
    PVOID Object;
    ULONG_PTR ProcessId;
    ULONG_PTR Handle;
    ULONG Access;
    USHORT BackTraceIndex;
    USHORT TypeIndex;
    ULONG Attributes;
    ULONG Reserved;
};

struct HandleList {
    ULONG_PTR Count;
    ULONG_PTR Reserved;
    HandleEntry Handles[1];
};

struct TypeEntry {
    UNICODE_STRING Name;
    ULONG Counts[12]; // objects, handles, pool figures and their peaks: not read here
    ULONG InvalidAttributes;
    ULONG GenericMapping[4];
    ULONG ValidAccessMask;
    BOOLEAN SecurityRequired;
    BOOLEAN MaintainHandleCount;
    UCHAR TypeIndex;
    CHAR Reserved;
    ULONG PoolType;
    ULONG PagedPoolCharge;
    ULONG NonPagedPoolCharge;
};

using QuerySystem = NTSTATUS(NTAPI*)(int, PVOID, ULONG, PULONG);
using QueryObject = NTSTATUS(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);

template <class Function> Function NtFunction(const char* name) {
    FARPROC found = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Type names by index; empty when the system does not list them.
std::map<int, std::string> TypeNames() {
    std::map<int, std::string> names;
    auto query = NtFunction<QueryObject>("NtQueryObject");
    std::vector<uint8_t> buffer(1 << 16);
    ULONG needed = 0;
    if (!query || query(nullptr, TypesInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                        &needed) != 0)
        return names;
    ULONG count = *reinterpret_cast<ULONG*>(buffer.data());
    uint8_t* at = buffer.data() + sizeof(ULONG_PTR);
    for (ULONG i = 0; i < count && at + sizeof(TypeEntry) <= buffer.data() + buffer.size(); ++i) {
        auto* type = reinterpret_cast<TypeEntry*>(at);
        std::string name;
        for (USHORT c = 0; type->Name.Buffer && c < type->Name.Length / 2; ++c)
            name += static_cast<char>(type->Name.Buffer[c]);
        names[type->TypeIndex] = name;
        // The name follows its entry; the next entry begins at a pointer's alignment after it.
        at += sizeof(TypeEntry) +
              ((type->Name.MaximumLength + sizeof(void*) - 1) & ~(sizeof(void*) - 1));
    }
    return names;
}

// "Type=N" for the process's handles, most first, and their number in *total. Wine numbers a
// handle's type from 0 and its list of types from 2.
std::string HandlesByType(DWORD pid, const std::map<int, std::string>& names, int* total) {
    *total = 0;
    auto query = NtFunction<QuerySystem>("NtQuerySystemInformation");
    if (!query)
        return "";
    std::vector<uint8_t> buffer(1 << 22);
    ULONG needed = 0;
    NTSTATUS status;
    while ((status = query(ExtendedHandleInformation, buffer.data(),
                           static_cast<ULONG>(buffer.size()), &needed)) ==
           static_cast<NTSTATUS>(0xC0000004))
        buffer.resize(std::max<size_t>(needed + 65536, buffer.size() * 2));
    if (status != 0)
        return "(no handle list)";
    auto* list = reinterpret_cast<HandleList*>(buffer.data());
    std::map<int, int> counts;
    for (ULONG_PTR i = 0; i < list->Count; ++i)
        if (list->Handles[i].ProcessId == pid) {
            ++counts[list->Handles[i].TypeIndex + TypeIndexOffset];
            ++*total;
        }
    std::vector<std::pair<int, int>> sorted(counts.begin(), counts.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (const auto& [type, count] : sorted) {
        auto name = names.find(type);
        text += " " + (name != names.end() ? name->second : "type" + std::to_string(type)) + "=" +
                std::to_string(count);
    }
    return text;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv) {
    bool post = argc == 5 && argv[2][0] == '+';
    int command = argc == 5 ? std::atoi(argv[2] + (post ? 1 : 0)) : 0;
    if (argc != 4 && command <= 0) {
        std::fprintf(stderr,
                     "usage: process_counts TITLE [COMMAND|+COMMAND] SAMPLES INTERVAL_MS\n");
        return 2;
    }
    int samples = std::atoi(argv[argc - 2]);
    int interval = std::atoi(argv[argc - 1]);
    HWND window = ::FindWindowA(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "process_counts: no window titled \"%s\"\n", argv[1]);
        return 1;
    }
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) {
        std::fprintf(stderr, "process_counts: cannot open process %lu\n", pid);
        return 1;
    }
    std::map<int, std::string> names = TypeNames();
    LARGE_INTEGER frequency, start, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (post) {
        ::PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
        std::printf("sent %d 0\n", command);
    } else if (command > 0) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(window, WM_COMMAND, static_cast<WPARAM>(command), 0, SMTO_NORMAL,
                              CommandTimeoutMs, &result);
        ::QueryPerformanceCounter(&now);
        std::printf("sent %d %.2f\n", command, Seconds(start, now, frequency));
        start = now;
    }
    for (int i = 0; i < samples; ++i) {
        if (i > 0)
            ::Sleep(static_cast<DWORD>(interval));
        // Wine answers GetProcessHandleCount, GetGuiResources and the private bytes of another
        // process with 0: the handles are counted in the system's list, the memory is the
        // working set.
        int handles = 0;
        std::string types = HandlesByType(pid, names, &handles);
        PROCESS_MEMORY_COUNTERS memory = {};
        memory.cb = sizeof memory;
        ::GetProcessMemoryInfo(process, &memory, sizeof memory);
        DWORD counted = 0;
        ::GetProcessHandleCount(process, &counted);
        ::QueryPerformanceCounter(&now);
        std::printf("counts %.0f %d %lu %.1f%s\n", Seconds(start, now, frequency) * 1000, handles,
                    counted, memory.WorkingSetSize / 1048576.0, types.c_str());
        std::fflush(stdout);
    }
    return 0;
}
