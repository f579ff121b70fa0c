#include "display/child_frame.h"

#include "display/window_messages.h"
#include "camlink/camera_record.h"
#include "display/display_host.h"
#include "display/frame_geometry.h"
#include "display/lumo_view.h"
#include "framework/dpi.h"

#include <cstdio>
#include <string>

const MessageEntry CChildFrame::Entries[] = {
    dispatch::Msg<&CChildFrame::OnSysCommand>(WM_SYSCOMMAND),
    dispatch::Msg<&CChildFrame::OnMove>(WM_MOVE),
    dispatch::Msg<&CChildFrame::OnSizeMsg>(WM_SIZE),
    dispatch::Msg<&CChildFrame::OnGetMinMaxInfo>(WM_GETMINMAXINFO),
    dispatch::Msg<&CChildFrame::OnApplyStyle>(WM_CAMERA_APPLY_STYLE),
    dispatch::Msg<&CChildFrame::OnFixSize>(WM_CAMERA_FIX_SIZE),
};
const MessageMap CChildFrame::Map = {&CMDIChildWnd::Map, Entries};

lumo::FrameBorders CameraFrameBorders(UINT dpi) {
    RECT r = {0, 0, 0, 0};
    AdjustWindowRectForDpi(&r, CAMERA_FRAMED, FALSE, 0, dpi);
    return {-r.left, r.right, -r.top, r.bottom};
}

RECT ScreensRect() {
    int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

namespace {

// The part of the camera area (client coordinates) that lies on the screens: a maximised main
// window may be larger than its monitor, and a window beyond the monitor's edge is out of reach
// as much as one outside the camera area. A minimised main window lies off the screens; the
// area keeps the size it is restored to.
RECT ReachableArea(HWND client, RECT screens) {
    RECT area = {};
    ::GetClientRect(client, &area);
    if (::IsIconic(::GetAncestor(client, GA_ROOT)))
        return area;
    ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&screens), 2);
    RECT reachable;
    return ::IntersectRect(&reachable, &area, &screens) ? reachable : area;
}

// A window of that size placed wholly outside the area moves inside it, its size kept. The
// settings keep the place it had until the user moves the window. False when it stays.
bool BringInside(CameraRecord& camera, int width, int height, const RECT& area) {
    lumo::Box inside = lumo::InsideIfWhollyOutside(camera.X, camera.Y, width, height,
                                                   {area.left, area.top, area.right, area.bottom});
    if (inside.Left == camera.X && inside.Top == camera.Y)
        return false;
    if (!camera.KeepStoredPlace) {
        camera.StoredX = camera.X;
        camera.StoredY = camera.Y;
        camera.KeepStoredPlace = 1;
    }
    camera.X = inside.Left;
    camera.Y = inside.Top;
    return true;
}

void StoreBorders(CameraRecord& camera, const lumo::FrameBorders& borders) {
    camera.BorderLeft = borders.Left;
    camera.BorderRight = borders.Right;
    camera.BorderTop = borders.Top;
    camera.BorderBottom = borders.Bottom;
}

} // namespace

CameraRecord* CChildFrame::Camera() const {
    return DisplayHost() ? Record : nullptr;
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    Record = static_cast<CameraRecord*>(cs.lpCreateParams);
    CDisplayHost* host = DisplayHost();
    CameraRecord* camera = Camera();
    if (!camera)
        return CMDIChildWnd::PreCreateWindow(cs);
    const DisplaySettings& settings = host->Display();
    cs.style = static_cast<LONG>(WS_CHILD | CAMERA_FRAMED);
    if (camera->Maximized) {
        cs.style |= static_cast<LONG>(WS_VISIBLE | WS_MAXIMIZE);
        camera->Cx = settings.MainCx;
        camera->Cy = settings.MainCy;
    }
    if (camera->Cx == 0)
        camera->Cx = 320;
    if (camera->Cy == 0)
        camera->Cy = 240;
    // The camera area's DPI: the window takes it when it is made.
    lumo::FrameBorders borders = CameraFrameBorders(WindowDpi(cs.hwndParent));
    int width = camera->Cx + borders.Left + borders.Right;
    int height = camera->Cy + borders.Top + borders.Bottom;
    // A window stored wholly outside the camera area (a smaller main window, other monitors)
    // would be out of reach: it comes inside. Before the main window is first shown the area
    // may not have its size yet (a maximised start): the host brings the windows in then.
    if (host->CameraAreaHasItsSize && cs.hwndParent)
        BringInside(*camera, width, height, ReachableArea(cs.hwndParent, ScreensRect()));
    cs.x = camera->X;
    cs.y = camera->Y;
    cs.cx = width;
    cs.cy = height;
    StoreBorders(*camera, borders);
    BOOL result = CMDIChildWnd::PreCreateWindow(cs);
    if (result && settings.CameraFrameLess)
        cs.style &= ~static_cast<LONG>(WS_BORDER);
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    return result;
}

void CChildFrame::ShowOpened(bool activate) {
    if (CameraRecord* camera = Camera(); camera && camera->Maximized) {
        ActivateFrame(SW_MAXIMIZE);
        return;
    }
    // Each activation deactivates the window before, and under Wine it costs about half of
    // what making an MDI child costs: a start of many cameras activates only its last window,
    // which ends as it would have after activating each in turn. An activation also puts the
    // window on top of its siblings, where a new child window need not be made: so does the
    // z-order move, or the stack, and with it which cameras are covered and held back, would
    // differ.
    if (!activate) {
        ShowWindow(SW_SHOWNA);
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    ActivateFrame(-1);
}

int CChildFrame::OnCreate(LPCREATESTRUCTA cs) {
    if (CameraRecord* camera = Camera()) {
        std::string caption = camera->Name;
        if (!camera->Description.empty())
            caption += " - " + camera->Description;
        SetWindowText(caption.c_str());
    }
    return CMDIChildWnd::OnCreate(cs) == -1 ? -1 : 0;
}

// The view is handed the camera as the frame was.
BOOL CChildFrame::OnCreateClient(LPCREATESTRUCTA) {
    return CreateView(new CLumoView, Record) != nullptr;
}

BOOL CChildFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CDisplayHost* host = DisplayHost();
    // A frameless main window has no menu bar for the MDI activation to work on.
    if (message == WM_CHILDACTIVATE && host && host->Display().MainFrameLess) {
        *result = 0;
        return TRUE;
    }
    return CMDIChildWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZING) {
        if (CameraRecord* camera = Camera())
            KeepAspect(*camera, wParam, reinterpret_cast<RECT*>(lParam));
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

void CChildFrame::KeepAspect(CameraRecord& camera, WPARAM edge, RECT* window) {
    lumo::Box box = {window->left, window->top, window->right, window->bottom};
    lumo::FrameBorders borders = {camera.BorderLeft, camera.BorderRight, camera.BorderTop,
                                  camera.BorderBottom};
    int32_t width = 0;
    int32_t height = 0;
    lumo::KeepAspect(static_cast<int>(edge), borders, box, &width, &height);
    *window = {box.Left, box.Top, box.Right, box.Bottom};
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", width, height);
    if (DisplayHost())
        ::SendMessageA(MainWindowOf(m_hWnd), WM_CAMERA_STATUS_LINE,
                       static_cast<WPARAM>(StatusLine::Plain), reinterpret_cast<LPARAM>(text));
}

void CChildFrame::BringIntoReach(const RECT& screens) {
    CameraRecord* camera = Camera();
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!camera || !::GetWindowPlacement(m_hWnd, &placement))
        return;
    RECT r = placement.rcNormalPosition;
    if (BringInside(*camera, r.right - r.left, r.bottom - r.top,
                    ReachableArea(::GetParent(m_hWnd), screens))) {
        ::OffsetRect(&r, camera->X - r.left, camera->Y - r.top);
        PlaceWindow(r);
    }
}

void CChildFrame::SavePlacement(CameraRecord& camera) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(m_hWnd, &placement))
        return;
    const RECT& r = placement.rcNormalPosition;
    // Brought into reach, the window stays at a place the user did not choose until it moves.
    if (r.left != camera.X || r.top != camera.Y)
        camera.KeepStoredPlace = 0;
    camera.X = r.left;
    camera.Y = r.top;
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    // The window itself says whether it has its frame: one made while the camera windows are
    // frameless keeps the frame until the style is applied, and until then its outer size is
    // the picture area plus the borders, not the picture area.
    bool frameless = DisplayHost()->Display().CameraFrameLess && !(GetStyle() & WS_THICKFRAME);
    if (frameless) {
        camera.Cx = width;
        camera.Cy = height;
    } else {
        camera.Cx = width - camera.BorderLeft - camera.BorderRight;
        camera.Cy = height - camera.BorderTop - camera.BorderBottom;
    }
}

LRESULT CChildFrame::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        CameraRecord* camera = Camera();
        CView* view = GetActiveView();
        if (camera && view && camera->Window == view->m_hWnd) {
            ::SendMessageA(MainWindowOf(m_hWnd), WM_CAMERA_CLOSED,
                           static_cast<WPARAM>(camera->Number), 0);
            return 0;
        }
        // No camera that holds this window to stop: it closes as any window does.
        DestroyWindow();
        return 0;
    }
    return Default(WM_SYSCOMMAND, wParam, lParam);
}

LRESULT CChildFrame::OnMove(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default(WM_MOVE, wParam, lParam);
    if (CameraRecord* camera = Camera())
        SavePlacement(*camera);
    return result;
}

LRESULT CChildFrame::OnSizeMsg(WPARAM wParam, LPARAM lParam) {
    LRESULT result = OnChildSize(wParam, lParam);
    CameraRecord* camera = Camera();
    if (!camera)
        return result;
    switch (wParam) {
    case SIZE_RESTORED:
        SavePlacement(*camera);
        camera->Maximized = 0;
        camera->Minimized = 0;
        break;
    case SIZE_MINIMIZED:
        camera->Minimized = 1;
        break;
    case SIZE_MAXIMIZED:
        SavePlacement(*camera);
        camera->Maximized = 1;
        camera->Minimized = 0;
        break;
    }
    return result;
}

LRESULT CChildFrame::OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam) {
    if (CameraRecord* camera = Camera()) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = camera->BorderLeft + camera->BorderRight + 120;
        info->ptMinTrackSize.y = camera->BorderTop + camera->BorderBottom + 90;
    }
    return Default(WM_GETMINMAXINFO, wParam, lParam);
}

RECT CChildFrame::PictureWindowRect(const CameraRecord& camera, bool frameless) const {
    RECT r = {camera.X, camera.Y, camera.X + camera.Cx, camera.Y + camera.Cy};
    if (frameless)
        return r;
    lumo::FrameBorders borders = CameraFrameBorders(WindowDpi(m_hWnd));
    return {camera.X, camera.Y, r.right + borders.Left + borders.Right,
            r.bottom + borders.Top + borders.Bottom};
}

void CChildFrame::FillCameraArea() {
    RECT area;
    ::GetClientRect(::GetParent(m_hWnd), &area);
    AdjustWindowRectForDpi(&area, GetStyle(), FALSE, GetExStyle(), WindowDpi(m_hWnd));
    ::SetWindowPos(m_hWnd, nullptr, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CChildFrame::PlaceWindow(const RECT& r) {
    if (::IsZoomed(m_hWnd)) {
        // Moved, a maximised MDI child would keep its state with the normal rectangle, and a
        // later maximise would find nothing to do.
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        if (::GetWindowPlacement(m_hWnd, &placement)) {
            placement.rcNormalPosition = r;
            placement.showCmd = SW_SHOWMAXIMIZED;
            ::SetWindowPlacement(m_hWnd, &placement);
        }
        FillCameraArea();
    } else {
        ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    ::UpdateWindow(m_hWnd);
}

LRESULT CChildFrame::OnApplyStyle(WPARAM, LPARAM) {
    CameraRecord* camera = Camera();
    if (!camera)
        return 0;
    bool frameless = DisplayHost()->Display().CameraFrameLess != 0;
    // Also sent after a change of DPI, which changed the frame's edges.
    StoreBorders(*camera, CameraFrameBorders(WindowDpi(m_hWnd)));
    RECT r = PictureWindowRect(*camera, frameless);
    // Without a frame-change notification: the move below lays the frame out anew.
    if (frameless)
        ModifyStyle(CAMERA_FRAMED, 0);
    else
        ModifyStyle(0, CAMERA_FRAMED);
    PlaceWindow(r);
    return 0;
}

LRESULT CChildFrame::OnFixSize(WPARAM wParam, LPARAM) {
    CameraRecord* camera = Camera();
    if (!camera)
        return 0;
    auto width = static_cast<int32_t>(wParam);
    camera->Cx = width;
    camera->Cy = lumo::HeightForWidth(width);
    RECT r = PictureWindowRect(*camera, DisplayHost()->Display().CameraFrameLess != 0);
    PlaceWindow(r);
    return 0;
}
