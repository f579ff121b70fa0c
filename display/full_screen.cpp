#include "display/full_screen.h"

#include "camlink/camera_record.h"
#include "display/camera_window.h"
#include "display/display_host.h"
#include "display/lumo_view.h"
#include "display/picture_font.h"
#include "display/picture_watch.h"
#include "framework/frame.h"
#include "framework/gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// How long a camera's name stays over its picture after the full screen shows it.
constexpr UINT NameMilliseconds = 2000;
constexpr UINT_PTR NoticeTimer = 1;
constexpr UINT_PTR CycleTimer = 2;
// How long the line that cycling was turned on or off stays.
constexpr UINT CycleNoticeMilliseconds = 2000;

bool Cycling = false;

class CFullScreenWnd : public CWnd {
public:
    CLumoView* View = nullptr;
    // Set once the window exists: a window that came and went during a failed creation leaves
    // the object to its creator.
    bool AutoDelete = false;

    void Show(CLumoView& view);
    void Unshow();

    char Notice[256] = {};
    PictureFont NoticeFont;
    void ShowNotice(const char* text, UINT milliseconds);
    // The next cycling step a whole interval from now, or none while cycling is off.
    void RestartCycle();

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    void PostNcDestroy() override;

private:
    static const MessageEntry Entries[];

    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnLButtonDblClk(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
};

CFullScreenWnd* Shown = nullptr;

const MessageEntry CFullScreenWnd::Entries[] = {
    dispatch::Msg<&CFullScreenWnd::OnPaint>(WM_PAINT),
    dispatch::Msg<&CFullScreenWnd::OnEraseBkgnd>(WM_ERASEBKGND),
    dispatch::Msg<&CFullScreenWnd::OnKeyDown>(WM_KEYDOWN),
    dispatch::Msg<&CFullScreenWnd::OnSysKeyDown>(WM_SYSKEYDOWN),
    dispatch::Msg<&CFullScreenWnd::OnSysChar>(WM_SYSCHAR),
    dispatch::Msg<&CFullScreenWnd::OnClose>(WM_CLOSE),
    dispatch::Msg<&CFullScreenWnd::OnLButtonDblClk>(WM_LBUTTONDBLCLK),
    dispatch::Msg<&CFullScreenWnd::OnTimer>(WM_TIMER),
};
const MessageMap CFullScreenWnd::Map = {&CWnd::Map, Entries};

// The camera window's own state for the worker: a camera shown full screen is seen even when
// its window is minimised or covered.
void CFullScreenWnd::Show(CLumoView& view) {
    View = &view;
    view.FullScreen = m_hWnd;
    if (CameraRecord* camera = view.Camera()) {
        camera->Minimized = 0;
        camera->Suspended = 0;
        SetWindowText(camera->Name.c_str());
        // Which camera this is, as it comes: the whole screen shows nothing else of it.
        ShowNotice(camera->Name.c_str(), NameMilliseconds);
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CFullScreenWnd::ShowNotice(const char* text, UINT milliseconds) {
    std::snprintf(Notice, sizeof Notice, "%s", text ? text : "");
    ::SetTimer(m_hWnd, NoticeTimer, milliseconds, nullptr);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CFullScreenWnd::RestartCycle() {
    CDisplayHost* host = DisplayHost();
    if (!Cycling || !host) {
        ::KillTimer(m_hWnd, CycleTimer);
        return;
    }
    auto seconds = static_cast<UINT>(std::max(host->Display().CycleSeconds, 1));
    ::SetTimer(m_hWnd, CycleTimer, seconds * 1000, nullptr);
}

void CFullScreenWnd::Unshow() {
    CLumoView* view = View;
    if (!view)
        return;
    View = nullptr;
    view->FullScreen = nullptr;
    if (CameraRecord* camera = view->Camera()) {
        CFrameWnd* frame = view->GetParentFrame();
        camera->Minimized = frame && ::IsIconic(frame->m_hWnd) ? 1 : 0;
    }
    // Its last paint may be long ago.
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
}

// Also when the main window ends and takes this window, which it owns, with it.
void CFullScreenWnd::PostNcDestroy() {
    Unshow();
    if (Shown == this)
        Shown = nullptr;
    if (AutoDelete)
        delete this;
}

LRESULT CFullScreenWnd::OnPaint(WPARAM, LPARAM) {
    CPaintDC paint(this);
    if (View)
        View->PaintFullScreen(paint.m_hDC);
    return 0;
}

LRESULT CFullScreenWnd::OnKeyDown(WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case VK_ESCAPE:
    case VK_F11:
        EndFullScreen();
        return 0;
    case VK_LEFT:
        StepFullScreen(-1);
        return 0;
    case VK_RIGHT:
        StepFullScreen(+1);
        return 0;
    case 'C':
        SetFullScreenCycling(!Cycling);
        return 0;
    default:
        return Default(WM_KEYDOWN, wParam, lParam);
    }
}

// As in media players.
LRESULT CFullScreenWnd::OnLButtonDblClk(WPARAM, LPARAM) {
    EndFullScreen();
    return 0;
}

LRESULT CFullScreenWnd::OnTimer(WPARAM wParam, LPARAM lParam) {
    if (wParam == CycleTimer) {
        StepFullScreen(+1);
        return 0;
    }
    if (wParam != NoticeTimer)
        return Default(WM_TIMER, wParam, lParam);
    ::KillTimer(m_hWnd, NoticeTimer);
    Notice[0] = '\0';
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CFullScreenWnd::OnSysKeyDown(WPARAM wParam, LPARAM lParam) {
    if (wParam == VK_RETURN) {
        EndFullScreen();
        return 0;
    }
    return Default(WM_SYSKEYDOWN, wParam, lParam);
}

// Alt+Enter has been handled; the system would beep for it.
LRESULT CFullScreenWnd::OnSysChar(WPARAM wParam, LPARAM lParam) {
    return wParam == '\r' ? 0 : Default(WM_SYSCHAR, wParam, lParam);
}

// Alt+F4 ends the full screen, not the program.
LRESULT CFullScreenWnd::OnClose(WPARAM, LPARAM) {
    EndFullScreen();
    return 0;
}

} // namespace

bool BeginFullScreen(CLumoView& view) {
    EndFullScreen();
    CDisplayHost* host = DisplayHost();
    if (!host || !view.m_hWnd || !view.Camera())
        return false;
    CFrameWnd* frame = view.GetParentFrame();
    HMONITOR monitor =
        ::MonitorFromWindow(frame ? frame->m_hWnd : view.m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoA(monitor, &info))
        return false;
    const RECT& r = info.rcMonitor;
    auto* window = new CFullScreenWnd;
    // Owned by the main window, so it goes and comes with it; topmost, so it lies over the
    // taskbar.
    // The view draws every picture here through the window's own DC.
    if (!window->CreateEx(WS_EX_TOPMOST, CWnd::OwnDcClassName(), "", WS_POPUP, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, MainWindowOf(view.m_hWnd), nullptr)) {
        delete window;
        return false;
    }
    window->AutoDelete = true;
    Shown = window;
    window->Show(view);
    window->RestartCycle();
    window->ShowWindow(SW_SHOW);
    ::SetForegroundWindow(window->m_hWnd);
    ::SetFocus(window->m_hWnd);
    ::UpdateWindow(window->m_hWnd);
    return true;
}

void EndFullScreen() {
    CFullScreenWnd* window = Shown;
    if (!window)
        return;
    Shown = nullptr;
    // The camera shown last, which the arrows may have changed, is the active camera window
    // after: the one the keys and commands then act on.
    if (CLumoView* view = window->View)
        if (CFrameWnd* frame = view->GetParentFrame())
            ::SendMessageA(::GetParent(frame->m_hWnd), WM_MDIACTIVATE,
                           reinterpret_cast<WPARAM>(frame->m_hWnd), 0);
    window->Unshow();
    // Its owner, the main window it was made for.
    HWND main = ::GetWindow(window->m_hWnd, GW_OWNER);
    window->DestroyWindow();
    if (main && ::IsWindowVisible(main))
        ::SetForegroundWindow(main);
}

CLumoView* FullScreenView() {
    return Shown ? Shown->View : nullptr;
}

void StepFullScreen(int step) {
    CDisplayHost* host = DisplayHost();
    if (!Shown || !Shown->View || !host)
        return;
    CameraRecord* camera = Shown->View->Camera();
    CameraRecord* next = lumo::StepRunningCamera(host->Cameras(), camera, step);
    // Each step, the user's or the cycle's, gives the camera shown its whole interval.
    Shown->RestartCycle();
    CLumoView* nextView = next && next != camera ? CameraView(*next) : nullptr;
    if (!nextView || !nextView->m_hWnd)
        return;
    Shown->Unshow();
    Shown->Show(*nextView);
    ::UpdateWindow(Shown->m_hWnd);
}

bool FullScreenCycling() {
    return Cycling;
}

void SetFullScreenCycling(bool cycling) {
    Cycling = cycling;
    CDisplayHost* host = DisplayHost();
    if (!Shown || !host)
        return;
    Shown->RestartCycle();
    char line[64];
    if (cycling)
        std::snprintf(line, sizeof line, "Cycling through the cameras every %d s",
                      static_cast<int>(host->Display().CycleSeconds));
    else
        std::snprintf(line, sizeof line, "Cycling stopped");
    Shown->ShowNotice(line, CycleNoticeMilliseconds);
}

const char* FullScreenNotice() {
    return Shown ? Shown->Notice : "";
}

void ShowFullScreenNotice(const char* text, UINT milliseconds) {
    if (Shown)
        Shown->ShowNotice(text, milliseconds);
}

// In the panel's colours, centred a line above the picture's bottom edge: clear of the statistics
// line at the top and of the stale marker in the bottom-left corner.
void DrawFullScreenNotice(HDC dc, RECT picture) {
    CDisplayHost* host = DisplayHost();
    if (!Shown || !Shown->Notice[0] || !host)
        return;
    const DisplaySettings& settings = host->Display();
    PictureFont::Selection font = Shown->NoticeFont.Select(dc, Shown->m_hWnd);
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(dc, &metrics);
    RECT line = picture;
    line.bottom -= 2 * metrics.tmHeight;
    line.top = line.bottom - metrics.tmHeight;
    SIZE extent = {};
    ::GetTextExtentPoint32A(dc, Shown->Notice, static_cast<int>(std::strlen(Shown->Notice)),
                            &extent);
    LONG margin = metrics.tmAveCharWidth;
    LONG width = std::min<LONG>(extent.cx + 2 * margin, picture.right - picture.left);
    line.left = picture.left + (picture.right - picture.left - width) / 2;
    line.right = line.left + width;
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, static_cast<COLORREF>(settings.BgColor));
    ::SetTextColor(dc, static_cast<COLORREF>(settings.TextColor));
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    ::DrawTextA(dc, Shown->Notice, -1, &line,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
}
