// How quickly a window's GUI thread answers: WM_NULL round trips with SendMessageTimeout from
// another process. A sent message is handled before any posted one, so the round trip does not
// show whether posted work (timers, input) still gets through: for that the status bar's text is
// read along, and its changes per second are counted (a line with a %t timestamp changes at
// every timer tick).
//
//   gui_ping TITLE COUNT INTERVAL_MS   prints: ping COUNT MEDIAN_MS P90_MS MAX_MS TIMEOUTS
//                                              STATUS_CHANGES_PER_S
//                                      (exit code 1 when no top-level window has that title)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    HWND bar = ::FindWindowExA(window, nullptr, "msctls_statusbar32", nullptr);
    LARGE_INTEGER frequency, first, last;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&first);
    std::string status = StatusText(bar);
    int changes = 0;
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
    std::printf("ping %d %.3f %.3f %.3f %d %.2f\n", count, at(0.5), at(0.9), at(1.0), timeouts,
                changes * 1000.0 / Milliseconds(first, last, frequency));
    return 0;
}
