#include "mainwnd/arrangement.h"

#include "app/lumo_services.h"
#include "display/child_frame.h"
#include "framework/dpi.h"
#include "mainwnd/main_frame.h"

#include <vector>

namespace {

struct Member {
    CameraRecord* Camera;
    HWND Frame; // the camera frame window: the view's parent
};

std::vector<Member> TakingPart(const CLumoServices& services) {
    std::vector<Member> members;
    for (CameraRecord* camera = services.CameraList; camera; camera = camera->Next) {
        if (!camera->Active || !camera->WindowOpen || !camera->Window)
            continue;
        if (HWND frame = ::GetParent(static_cast<HWND>(camera->Window)))
            members.push_back({camera, frame});
    }
    return members;
}

RECT WindowRect(HWND hWnd) {
    RECT r = {};
    ::GetWindowRect(hWnd, &r);
    return r;
}

void MoveTo(HWND hWnd, const lumo::Box& box) {
    ::MoveWindow(hWnd, box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top, TRUE);
}

int32_t Overlap(const AppSettings& settings) {
    return lumo::OverlapCorrection(settings.CameraFrameLess, settings.OverlapFrames,
                                   settings.CameraFrameWidth);
}

using Layout = void (*)(std::span<const lumo::Size>, int32_t, std::span<lumo::Point>);

// Moves every taking part window to its place in the layout, keeping its size.
void Place(CMainFrame& main, Layout layout) {
    std::vector<Member> members = TakingPart(main.Services);
    std::vector<lumo::Size> sizes;
    for (const Member& member : members) {
        RECT r = WindowRect(member.Frame);
        sizes.push_back({r.right - r.left, r.bottom - r.top});
    }
    std::vector<lumo::Point> at(members.size());
    layout(sizes, Overlap(main.Services), at);
    for (size_t i = 0; i < members.size(); ++i) {
        members[i].Camera->X = at[i].X;
        members[i].Camera->Y = at[i].Y;
        MoveTo(members[i].Frame,
               {at[i].X, at[i].Y, at[i].X + sizes[i].Width, at[i].Y + sizes[i].Height});
    }
}

void FitOnce(CMainFrame& frame) {
    const CLumoServices& services = frame.Services;
    std::vector<Member> members = TakingPart(services);
    CMainFrame* main = &frame;
    if (members.empty() || !main->GetSafeHwnd())
        return;
    std::vector<lumo::Box> placed;
    for (const Member& member : members) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        ::GetWindowPlacement(member.Frame, &placement);
        const RECT& r = placement.rcNormalPosition;
        placed.push_back({r.left, r.top, r.right, r.bottom});
    }
    lumo::Box box = lumo::BoundingBox(placed);
    // The edges a window with the framed camera styles (which the main window's frame shares)
    // and no menu has around its client area.
    lumo::FrameBorders borders = CameraFrameBorders(WindowDpi(main->m_hWnd));
    for (const Member& member : members) {
        CameraRecord& camera = *member.Camera;
        camera.X -= box.Left;
        camera.Y -= box.Top;
        lumo::Box target = {camera.X, camera.Y, camera.X + camera.Cx, camera.Y + camera.Cy};
        if (services.CameraFrameLess == 0)
            target = lumo::FramedAt(camera.X, camera.Y, camera.Cx, camera.Cy, borders);
        MoveTo(member.Frame, target);
    }

    RECT mainRect = WindowRect(main->m_hWnd);
    int32_t width = box.Right - box.Left;
    int32_t height = box.Bottom - box.Top;
    lumo::Box target = {mainRect.left, mainRect.top, mainRect.left + width, mainRect.top + height};
    if (services.MainFrameLess == 0) {
        target = lumo::FramedAt(mainRect.left, mainRect.top, width, height, borders);
        RECT menuBar;
        main->GetMenuBarRect(&menuBar);
        target.Bottom += menuBar.bottom - menuBar.top + 1;
        if (services.ShowStatusBar == 1 && main->StatusBar.GetSafeHwnd()) {
            RECT bar = WindowRect(main->StatusBar.m_hWnd);
            target.Bottom += bar.bottom - bar.top;
        }
        if (services.ShowToolBar == 1 && main->ToolBar.GetSafeHwnd()) {
            RECT bar = WindowRect(main->ToolBar.m_hWnd);
            target.Bottom += bar.bottom - bar.top;
        }
    }
    MoveTo(main->m_hWnd, target);
}

} // namespace

void TileHorizontal(CMainFrame& main) {
    Place(main, lumo::TileStacked);
}

void TileVertical(CMainFrame& main) {
    Place(main, lumo::TileSideBySide);
}

void ArrangeCameras(CMainFrame& main) {
    Place(main, lumo::ArrangeRows);
}

void FitMainWindow(CMainFrame& main) {
    FitOnce(main);
    if (main.Services.MainFrameLess == 0)
        FitOnce(main);
}

void ArrangeAndFit(CMainFrame& main) {
    ArrangeCameras(main);
    FitMainWindow(main);
}

void MoveMainToCorner(HWND mainWindow, lumo::Corner corner) {
    RECT r = WindowRect(mainWindow);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    // A window outside the monitors gets the nearest one; if the query fails, the window stays
    // where it is.
    if (!::GetMonitorInfoA(::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    int32_t width = r.right - r.left;
    int32_t height = r.bottom - r.top;
    lumo::Point at =
        lumo::CornerPosition(corner, {work.left, work.top, work.right, work.bottom}, width, height);
    ::MoveWindow(mainWindow, at.X, at.Y, width, height, TRUE);
}
