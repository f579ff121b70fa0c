// One camera at full speed against camsim on loopback: the worker (with its posts, pool and a
// view that hands every buffer back) side by side with a bare client that only fetches.
// Prints pictures per second, CPU time per picture and heap allocations per picture.
#include "tests/camlink/alloc_counter.h"
#include "tests/camlink/camera_rig.h"

#include "camlink/image_protocol.h"
#include "tests/support/camsim_client.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int RunMs = 3000;

// Kernel and user time together, in milliseconds. FILETIME counts steps of 100 ns, so 10,000 of
// them make one: 156,250 steps come out as 15.625 ms.
double ThreadCpuMs(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(thread, &created, &exited, &kernel, &user);
    auto ms = [](FILETIME t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               10000.0;
    };
    return ms(kernel) + ms(user);
}

// The CPU figure covers the fetching thread alone, not the simulator or the thread that takes the
// measurements.
struct Figures {
    double PicturesPerSecond, CpuMsPerPicture, AllocationsPerPicture;
};

// TCP may deliver an answer in pieces, so this asks again for the rest until count bytes are in. A
// closed connection (0) or an error (negative) gives false; a count of 0 succeeds without touching
// the socket.
bool ReadAll(SOCKET s, char* data, int count) {
    for (int got = 0; got < count;) {
        int n = ::recv(s, data + got, count - got, 0);
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

// Only the protocol: no pool, no post, one buffer reused.
Figures BareClient(int port) {
    std::atomic<bool> stop{false};
    std::atomic<int> pictures{0};
    // Filled in by the client thread itself: GetCurrentThread yields a pseudo-handle that means
    // whichever thread uses it, so only a duplicate lets the main thread read the client's times.
    HANDLE threadHandle = nullptr;
    std::thread client([&] {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                          &threadHandle, 0, FALSE, DUPLICATE_SAME_ACCESS);
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Static, to keep a whole picture's room off the thread's stack.
        static char data[lumo::MAX_IMAGE_DATA_LENGTH];
        uint8_t login[lumo::IMG_XFER_USER_AUTH_PKT_LEN];
        lumo::BuildAuthPacket("admin", "admin", login);
        char code[4];
        ReadAll(s, code, 4);
        ::send(s, reinterpret_cast<char*>(login), sizeof login, 0);
        ReadAll(s, code, 4);
        // The flag is looked at between pictures only, so the join below waits for the picture
        // under way.
        while (!stop) {
            ::send(s, "0110", 4, 0);
            uint8_t header[lumo::IMAGE_HEADER_LENGTH];
            // The header has to be complete first, because the length of the picture is read from
            // it.
            if (!ReadAll(s, reinterpret_cast<char*>(header), sizeof header) ||
                !ReadAll(s, data, lumo::ParseImageDataLength(header)))
                break;
            pictures.fetch_add(1);
        }
        ::closesocket(s);
    });
    ::Sleep(500);
    // Connecting and logging in fall into the 500 ms before this, and the figures are differences
    // from here on.
    int startPictures = pictures;
    double startCpu = ThreadCpuMs(threadHandle);
    int64_t startAllocations = alloc_counter::Allocations();
    ::Sleep(RunMs);
    int count = pictures - startPictures;
    double cpu = ThreadCpuMs(threadHandle) - startCpu;
    int64_t allocations = alloc_counter::Allocations() - startAllocations;
    stop = true;
    client.join();
    ::CloseHandle(threadHandle);
    // With 6000 pictures in 3000 ms and 1500 ms of CPU time, this gives 2000 pictures per second
    // at 0.25 ms each.
    return {count * 1000.0 / RunMs, cpu / count, static_cast<double>(allocations) / count};
}

Figures Worker(int port) {
    CameraRig rig;
    rig.Configure(port);
    // Room for 1,048,576 entries up front, so that growing these lists does not show up among the
    // measured allocations.
    rig.FrameLengths.reserve(1 << 20);
    rig.FrameBuffers.reserve(1 << 20);
    rig.Start();
    // Pumps where the bare client's measurement sleeps: the worker stops fetching at its limit of
    // pictures in flight until buffers come back.
    rig.PumpFor(500);
    int startPictures = rig.Record.FrameCount;
    double startCpu = ThreadCpuMs(rig.Thread);
    int64_t startAllocations = alloc_counter::Allocations();
    rig.PumpFor(RunMs);
    int count = rig.Record.FrameCount - startPictures;
    double cpu = ThreadCpuMs(rig.Thread) - startCpu;
    int64_t allocations = alloc_counter::Allocations() - startAllocations;
    // Stopped only after all three figures are read, which keeps the shutdown out of them.
    rig.Stop();
    return {count * 1000.0 / RunMs, cpu / count, static_cast<double>(allocations) / count};
}

} // namespace

int main() {
    camsim::Session sim;
    std::string error;
    if (!sim.Start("--name bench", &error)) {
        std::fprintf(stderr, "camsim: %s\n", error.c_str());
        return 1;
    }
    // One after the other on the same simulator, so the two clients do not compete for it.
    Figures bare = BareClient(sim.Port());
    Figures worker = Worker(sim.Port());
    std::printf("%-12s %12s %14s %16s\n", "client", "pictures/s", "CPU ms/picture",
                "allocs/picture");
    std::printf("%-12s %12.0f %14.4f %16.4f\n", "bare", bare.PicturesPerSecond,
                bare.CpuMsPerPicture, bare.AllocationsPerPicture);
    std::printf("%-12s %12.0f %14.4f %16.4f\n", "worker", worker.PicturesPerSecond,
                worker.CpuMsPerPicture, worker.AllocationsPerPicture);
    std::printf("worker/bare: %.2f of the rate, %.2f of the CPU per picture\n",
                worker.PicturesPerSecond / bare.PicturesPerSecond,
                worker.CpuMsPerPicture / bare.CpuMsPerPicture);
    return 0;
}
