// How quickly a window's GUI thread answers: WM_NULL round trips with SendMessageTimeout from
// another process. A sent message is handled before any posted one, so the round trip does not
// show whether posted work (timers, input) still gets through: for that the status bar's text is
// read along, and its changes per second are counted (a line with a %t timestamp changes at
// every timer tick).
//
//   gui_ping TITLE COUNT INTERVAL_MS [--wait SECONDS] [--until PATH]
//       prints: ping COUNT MEDIAN_MS P90_MS MAX_MS TIMEOUTS STATUS_CHANGES_PER_S
//       (COUNT: the round trips made; exit code 1 when no top-level window has that title)
//       --wait: waits that long for the window to appear, for a program still starting
//       --until: ends before COUNT round trips once that file exists (for the length of a start)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT TimeoutMs = 10000;

// The status bar's first part, or an empty text.
std::string StatusText(HWND bar) {
    static char text[1 << 17];
    DWORD_PTR length = 0;
    if (!bar || !::SendMessageTimeoutA(bar, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                       SMTO_NORMAL, TimeoutMs, &length))
        return {};
    return std::string(text, length);
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv) {
    int count = argc >= 4 ? std::atoi(argv[2]) : 0;
    int interval = argc >= 4 ? std::atoi(argv[3]) : -1;
    int wait = 0;
    const char* until = nullptr;
    bool usage = argc < 4;
    for (int i = 4; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            wait = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--until") == 0 && i + 1 < argc)
            until = argv[++i];
        else
            usage = true;
    }
    if (usage || count < 1 || interval < 0) {
        std::fprintf(stderr, "usage: gui_ping TITLE COUNT INTERVAL_MS [--wait SECONDS] "
                             "[--until PATH] (COUNT 1 or more, INTERVAL_MS 0 or more)\n");
        return 2;
    }
    HWND window = ::FindWindowA(nullptr, argv[1]);
    for (DWORD start = ::GetTickCount();
         !window && ::GetTickCount() - start < static_cast<DWORD>(wait) * 1000;) {
        ::Sleep(50);
        window = ::FindWindowA(nullptr, argv[1]);
    }
    if (!window) {
        std::fprintf(stderr, "gui_ping: no window titled \"%s\"\n", argv[1]);
        return 1;
    }
    HWND bar = ::FindWindowExA(window, nullptr, "msctls_statusbar32", nullptr);
    LARGE_INTEGER frequency, first, last;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&first);
    std::string status = StatusText(bar);
    int changes = 0;
    std::vector<double> times;
    int timeouts = 0;
    int made = 0;
    for (; made < count; ++made) {
        if (until && ::GetFileAttributesA(until) != INVALID_FILE_ATTRIBUTES)
            break;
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
        std::string now = StatusText(bar);
        if (now != status) {
            ++changes;
            status = now;
        }
        ::Sleep(static_cast<DWORD>(interval));
    }
    ::QueryPerformanceCounter(&last);
    std::sort(times.begin(), times.end());
    auto at = [&](double share) {
        return times.empty() ? 0.0 : times[static_cast<size_t>(share * (times.size() - 1))];
    };
    std::printf("ping %d %.3f %.3f %.3f %d %.2f\n", made, at(0.5), at(0.9), at(1.0), timeouts,
                changes * 1000.0 / Milliseconds(first, last, frequency));
    return 0;
}
