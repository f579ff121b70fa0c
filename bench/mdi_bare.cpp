// The least a Win32 program needs to show COUNT camera windows the way lumo.exe shows them: a
// yardstick for what the system itself costs per MDI child, timed in the same run as lumo.exe.
// An overlapped MDI frame with a menu bar whose "&Window" popup is the MDI window menu (so each
// new child renumbers it), an MDI client, and COUNT children made one after another with
// WM_MDICREATE, each visible and active as it is made, each with a window inside that fills it.
// Then every child loses its frame and moves onto its cell, as lumo.exe's frameless camera
// windows do at the end of its start. Every window paints itself with one FillRect; no pictures,
// no threads.
//
//   mdi_bare COUNT FRAME_CX FRAME_CY [--stay SECONDS] [--no-style]
//       prints: bare COUNT CREATED_S STYLED_S   (from just before the first child to after the
//       last one is made, and to after the styling pass; STYLED_S is "-" with --no-style)
//       --stay keeps the windows on the screen that long before the end (for a screenshot)
//       exit code 1 when a window cannot be made
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// lumo_bench.py's scale case: 32 columns of 120 x 90 frameless camera windows.
constexpr int CellCx = 120;
constexpr int CellCy = 90;
constexpr int Columns = 32;
constexpr UINT FirstChildId = 0xFF00;
constexpr DWORD Framed = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
constexpr const char* FrameClass = "BareMdiFrame";
constexpr const char* ChildClass = "BareMdiChild";
constexpr const char* ViewClass = "BareMdiView";

HWND Client = nullptr;
HBRUSH ChildBrush = nullptr;
HBRUSH ViewBrushes[4] = {};

[[noreturn]] void Fail(const char* what, int index) {
    std::fprintf(stderr, "mdi_bare: could not create %s %d (error %lu)\n", what, index,
                 ::GetLastError());
    std::exit(1);
}

void Paint(HWND window, HBRUSH brush) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window, &ps);
    ::FillRect(dc, &ps.rcPaint, brush);
    ::EndPaint(window, &ps);
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // Shifted by one each row, so that neighbours differ in both directions.
        LONG_PTR index = ::GetWindowLongPtrA(window, GWLP_USERDATA);
        Paint(window, ViewBrushes[(index + index / Columns) % 4]);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* mdi = static_cast<MDICREATESTRUCTA*>(cs->lpCreateParams);
        HWND view = ::CreateWindowExA(0, ViewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                                      reinterpret_cast<HMENU>(1), cs->hInstance, nullptr);
        if (!view)
            return -1;
        ::SetWindowLongPtrA(view, GWLP_USERDATA, mdi->lParam);
        break;
    }
    case WM_SIZE:
        // The view fills the frame, as lumo.exe's view fills its camera window.
        ::MoveWindow(::GetDlgItem(window, 1), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;
    case WM_PAINT:
        Paint(window, ChildBrush);
        return 0;
    }
    return ::DefMDIChildProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        CLIENTCREATESTRUCT client = {::GetSubMenu(cs->hMenu, 0), FirstChildId};
        Client = ::CreateWindowExA(
            0, "mdiclient", nullptr,
            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES, 0, 0,
            0, 0, window, reinterpret_cast<HMENU>(0xE900), cs->hInstance, &client);
        return Client ? 0 : -1;
    }
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefFrameProcA(window, Client, message, wParam, lParam);
}

void Register(const char* name, WNDPROC proc, HINSTANCE module) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    if (!::RegisterClassExA(&wc))
        Fail("window class", 0);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Pumps messages until the thread's timer of that many seconds has gone off.
void Stay(int seconds) {
    UINT_PTR timer = ::SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, nullptr);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == timer)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

} // namespace

int main(int argc, char** argv) {
    int count = argc >= 4 ? std::atoi(argv[1]) : 0;
    int frameCx = argc >= 4 ? std::atoi(argv[2]) : 0;
    int frameCy = argc >= 4 ? std::atoi(argv[3]) : 0;
    int stay = 0;
    bool style = true;
    bool usage = count < 1 || frameCx < 1 || frameCy < 1;
    for (int i = 4; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], "--stay") == 0 && i + 1 < argc)
            stay = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--no-style") == 0)
            style = false;
        else
            usage = true;
    }
    if (usage || stay < 0) {
        std::fprintf(stderr, "usage: mdi_bare COUNT FRAME_CX FRAME_CY [--stay SECONDS] "
                             "[--no-style]\n");
        return 2;
    }
    HINSTANCE module = ::GetModuleHandleA(nullptr);
    ChildBrush = ::CreateSolidBrush(RGB(64, 64, 64));
    const COLORREF colours[4] = {RGB(40, 90, 160), RGB(60, 140, 70), RGB(170, 120, 40),
                                 RGB(140, 60, 130)};
    for (int i = 0; i < 4; ++i)
        ViewBrushes[i] = ::CreateSolidBrush(colours[i]);
    Register(FrameClass, FrameProc, module);
    Register(ChildClass, ChildProc, module);
    Register(ViewClass, ViewProc, module);

    HMENU bar = ::CreateMenu();
    HMENU windowMenu = ::CreatePopupMenu();
    ::AppendMenuA(windowMenu, MF_STRING, 1, "&Cascade");
    ::AppendMenuA(windowMenu, MF_STRING, 2, "&Tile");
    ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "&Window");
    HWND frame = ::CreateWindowExA(0, FrameClass, "mdi_bare", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                   0, 0, frameCx, frameCy, nullptr, bar, module, nullptr);
    if (!frame)
        Fail("frame window", 0);
    ::ShowWindow(frame, SW_SHOW);
    ::UpdateWindow(frame);
    // What the frame's start left queued is handled before the timing begins.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);

    // Made with their frame (without its border line, as lumo.exe makes frameless camera
    // windows), sized so that the picture area is the cell.
    RECT outer = {0, 0, CellCx, CellCy};
    ::AdjustWindowRectEx(&outer, Framed, FALSE, 0);
    const DWORD childStyle = (WS_CHILD | WS_VISIBLE | Framed) & ~static_cast<DWORD>(WS_BORDER);
    std::vector<HWND> children(static_cast<size_t>(count));
    LARGE_INTEGER frequency, start, created, styled;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    for (int i = 0; i < count; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "cam-%d", i + 1);
        MDICREATESTRUCTA mdi = {ChildClass,
                                title,
                                module,
                                (i % Columns) * CellCx,
                                (i / Columns) * CellCy,
                                outer.right - outer.left,
                                outer.bottom - outer.top,
                                childStyle,
                                i};
        children[static_cast<size_t>(i)] = reinterpret_cast<HWND>(
            ::SendMessageA(Client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
        if (!children[static_cast<size_t>(i)])
            Fail("camera window", i + 1);
    }
    ::QueryPerformanceCounter(&created);
    if (style) {
        for (int i = 0; i < count; ++i) {
            HWND child = children[static_cast<size_t>(i)];
            // No frame-change notification: the move lays the frame out anew.
            ::SetWindowLongPtrA(child, GWL_STYLE,
                                ::GetWindowLongPtrA(child, GWL_STYLE) &
                                    ~static_cast<LONG_PTR>(Framed));
            ::MoveWindow(child, (i % Columns) * CellCx, (i / Columns) * CellCy, CellCx, CellCy,
                         TRUE);
            ::UpdateWindow(child);
        }
    }
    ::QueryPerformanceCounter(&styled);

    HWND active = reinterpret_cast<HWND>(::SendMessageA(Client, WM_MDIGETACTIVE, 0, 0));
    if (active != children.back() || !::IsWindowVisible(active)) {
        std::fprintf(stderr, "mdi_bare: the last camera window is not the visible active one\n");
        return 1;
    }
    if (style)
        std::printf("bare %d %.3f %.3f\n", count, Seconds(start, created, frequency),
                    Seconds(start, styled, frequency));
    else
        std::printf("bare %d %.3f -\n", count, Seconds(start, created, frequency));
    std::fflush(stdout);
    if (stay > 0)
        Stay(stay);
    return 0;
}
