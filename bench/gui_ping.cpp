// How quickly a window's GUI thread answers: WM_NULL round trips with SendMessageTimeout from
// another process, as a user's click would wait for the thread.
//
//   gui_ping TITLE COUNT INTERVAL_MS   prints: ping COUNT MEDIAN_MS P90_MS MAX_MS TIMEOUTS
//                                      (exit code 1 when no top-level window has that title)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr UINT TimeoutMs = 10000;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gui_ping TITLE COUNT INTERVAL_MS\n");
        return 2;
    }
    int count = std::atoi(argv[2]);
    int interval = std::atoi(argv[3]);
    if (count < 1 || interval < 0) {
        std::fprintf(stderr, "gui_ping: COUNT must be 1 or more, INTERVAL_MS 0 or more\n");
        return 2;
    }
    HWND window = ::FindWindowA(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "gui_ping: no window titled \"%s\"\n", argv[1]);
        return 1;
    }
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    int timeouts = 0;
    for (int i = 0; i < count; ++i) {
        LARGE_INTEGER start, end;
        DWORD_PTR result = 0;
        ::QueryPerformanceCounter(&start);
        LRESULT answered =
            ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, TimeoutMs, &result);
        ::QueryPerformanceCounter(&end);
        if (answered)
            times.push_back(Milliseconds(start, end, frequency));
        else
            ++timeouts;
        ::Sleep(static_cast<DWORD>(interval));
    }
    std::sort(times.begin(), times.end());
    auto at = [&](double share) {
        return times.empty() ? 0.0 : times[static_cast<size_t>(share * (times.size() - 1))];
    };
    std::printf("ping %d %.3f %.3f %.3f %d\n", count, at(0.5), at(0.9), at(1.0), timeouts);
    return 0;
}
