// The main window's placement at creation, and the switch between framed and frameless: the
// camera area stays where it is on the screen both ways, and the bars come back as they were.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "display/lumo_view.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"

#include <gtest/gtest.h>

using namespace apptest;
using namespace mainwndtest;

namespace {

RECT WindowRect(HWND hWnd) {
    RECT r;
    ::GetWindowRect(hWnd, &r);
    return r;
}

std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

using Placement = StartedApp;

TEST_F(Placement, StoredPositionsAreClampedToTheVirtualScreen) {
    const int w = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int h = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int fx = ::GetSystemMetrics(SM_CXFRAME);
    const int fy = ::GetSystemMetrics(SM_CYFRAME);
    const int top = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYMENU) + fy;
    struct Case {
        const char* Name;
        int X, Y, Frameless;
        int WantX, WantY;
    } cases[] = {
        {"inside", 200, 150, 0, 200, 150},
        {"beyond right and bottom", w + 50, h + 80, 0, w - 400, h - 300},
        {"left of the frame, above the caption", fx - 1, top - 1, 0, 0, 0},
        {"frameless beyond right and bottom", w + 50, h + 80, 1, w - 400 + fx, h - 300 + fy},
        {"frameless left and above", -500, -500, 1, -fx, -top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        theApp.Store.LoadSettings();
        theApp.MainX = c.X;
        theApp.MainY = c.Y;
        theApp.MainCx = 400;
        theApp.MainCy = 300;
        theApp.MainFrameLess = c.Frameless;
        CMainFrame frame(theApp, theApp.Control, theApp.Store);
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        RECT r = WindowRect(frame.GetSafeHwnd());
        EXPECT_EQ(r.left, c.WantX);
        EXPECT_EQ(r.top, c.WantY);
        EXPECT_EQ(r.right - r.left, 400);
        EXPECT_EQ(r.bottom - r.top, 300);
    }
}

// A main window stored where no monitor shows it opens on the nearest work area, its size kept.
TEST_F(Placement, StoredOffEveryMonitorOpensOnTheNearestWorkArea) {
    for (POINT stored : {POINT{5000, 5000}, POINT{-3000, 0}}) {
        SCOPED_TRACE(std::to_string(stored.x) + "," + std::to_string(stored.y));
        theApp.Store.LoadSettings();
        theApp.MainX = stored.x;
        theApp.MainY = stored.y;
        theApp.MainCx = 400;
        theApp.MainCy = 300;
        CMainFrame frame(theApp, theApp.Control, theApp.Store);
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        RECT r = WindowRect(frame.GetSafeHwnd());
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromRect(&r, MONITOR_DEFAULTTONULL), &monitor))
            << Show(r) << " is on no monitor";
        RECT shared;
        EXPECT_TRUE(::IntersectRect(&shared, &r, &monitor.rcWork)) << Show(r);
        EXPECT_EQ(r.right - r.left, 400);
        EXPECT_EQ(r.bottom - r.top, 300);
    }
}

struct Switch {
    const char* Name;
    // Sends the switch to the running program.
    void (*Do)(CMainFrame* frame);
};

const Switch Switches[] = {
    {"Window > Frameless",
     [](CMainFrame* f) { f->SendMessage(WM_COMMAND, ID_WINDOW_FRAMELESS, 0); }},
    {"double click on the camera area",
     [](CMainFrame* f) { f->MdiClient.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 20)); }},
    {"the popup's Frameless",
     [](CMainFrame* f) { f->MdiClient.SendMessage(WM_COMMAND, ID_POPUP_WINDOW_FRAMELESS, 0); }},
};

using FrameMode = StartedApp;

TEST_F(FrameMode, CameraAreaStaysInPlaceBothWays) {
    for (const Switch& way : Switches) {
        SCOPED_TRACE(way.Name);
        RemoveOrvantaKey();
        SetRawDwords("Settings",
                     {{"MainX", 60}, {"MainY", 70}, {"ShowToolBar", 1}, {"ShowStatusBar", 0}});
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        HWND main = frame->GetSafeHwnd();
        HMENU menu = ::GetMenu(main);
        ASSERT_NE(menu, nullptr);
        const RECT window = WindowRect(main);
        const RECT area = WindowRect(frame->MdiClient.GetSafeHwnd());
        const RECT toolbar = WindowRect(frame->ToolBar.GetSafeHwnd());

        way.Do(frame);
        Pump(50);
        EXPECT_EQ(theApp.MainFrameLess, 1);
        EXPECT_EQ(Show(WindowRect(frame->MdiClient.GetSafeHwnd())), Show(area));
        EXPECT_EQ(Show(WindowRect(main)), Show(area)); // the window is the camera area alone
        EXPECT_EQ(::GetMenu(main), nullptr);
        EXPECT_FALSE(frame->GetStyle() & (WS_CAPTION | WS_THICKFRAME));
        EXPECT_FALSE(frame->ToolBar.IsWindowVisible());
        EXPECT_EQ(frame->MdiClient.SavedToolBarHeight, toolbar.bottom - toolbar.top);
        EXPECT_EQ(frame->MdiClient.SavedStatusBarHeight, 0);

        // Activating a camera window sends this; it must not bring a menu back.
        HMENU other = ::CreateMenu();
        frame->MdiClient.SendMessage(WM_MDISETMENU, reinterpret_cast<WPARAM>(other), 0);
        EXPECT_EQ(::GetMenu(main), nullptr);
        ::DestroyMenu(other);
        // The bars cannot be switched while there is no room for them.
        frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
        EXPECT_EQ(theApp.ShowToolBar, 1);

        way.Do(frame);
        Pump(50);
        EXPECT_EQ(theApp.MainFrameLess, 0);
        EXPECT_EQ(Show(WindowRect(frame->MdiClient.GetSafeHwnd())), Show(area));
        EXPECT_EQ(Show(WindowRect(main)), Show(window));
        EXPECT_EQ(::GetMenu(main), menu);
        EXPECT_TRUE(frame->GetStyle() & WS_CAPTION);
        EXPECT_TRUE(frame->ToolBar.IsWindowVisible());
        EXPECT_FALSE(frame->StatusBar.IsWindowVisible());

        TearDown();
        SetUp();
    }
}

TEST_F(FrameMode, FramelessStartLosesTheFrameBeforeShowing) {
    SetRawDword("Settings", "MainFrameLess", 1);
    SetRawDword("Settings", "ShowToolBar", 1);
    CMainFrame* frame = nullptr;
    {
        ShowWatch watch;
        frame = Start();
        ASSERT_NE(frame, nullptr);
        // Shown, and never with its frame, not even for a moment.
        EXPECT_TRUE(watch.Shown(frame->GetSafeHwnd()));
        EXPECT_FALSE(watch.ShownFramed(frame->GetSafeHwnd()));
    }
    EXPECT_EQ(::GetMenu(frame->GetSafeHwnd()), nullptr);
    EXPECT_FALSE(frame->GetStyle() & WS_CAPTION);
    // A frameless start has no room for bars, whatever was stored.
    EXPECT_FALSE(frame->ToolBar.IsWindowVisible());
    EXPECT_FALSE(frame->StatusBar.IsWindowVisible());
    // What is left is the client area of the framed 800 x 600 window.
    RECT frameAround = {0, 0, 0, 0};
    ::AdjustWindowRect(&frameAround, WS_OVERLAPPEDWINDOW, TRUE);
    RECT area = WindowRect(frame->MdiClient.GetSafeHwnd());
    EXPECT_EQ(area.right - area.left, 800 - (frameAround.right - frameAround.left));
    EXPECT_EQ(area.bottom - area.top, 600 - (frameAround.bottom - frameAround.top));
    EXPECT_EQ(Show(WindowRect(frame->GetSafeHwnd())), Show(area));
}

using TopCamera = StartedApp;

TEST_F(TopCamera, FoundThroughTheTopmostCameraWindowsView) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    auto* yard = new CameraRecord;
    yard->Number = 2;
    yard->Name = "Yard";
    AppendCamera(theApp.CameraList, yard);
    EXPECT_EQ(frame->MdiClient.FindTopCamera(), nullptr); // no camera window

    CMDIChildWnd child;
    ASSERT_TRUE(
        child.Create(nullptr, "Yard", WS_VISIBLE | WS_OVERLAPPEDWINDOW, {0, 0, 320, 240}, frame));
    EXPECT_EQ(frame->MdiClient.FindTopCamera(), nullptr); // a window without its view
    // The Window popup is the MDI window menu: the system lists the camera window there.
    HMENU windowMenu = ::GetSubMenu(::GetMenu(frame->GetSafeHwnd()), 3);
    int last = ::GetMenuItemCount(windowMenu) - 1;
    EXPECT_EQ(::GetMenuItemID(windowMenu, last), 0xFF00u);
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 320, 240,
                               child.GetSafeHwnd(), nullptr));
    EXPECT_EQ(frame->MdiClient.FindTopCamera(), nullptr); // a view of no camera's
    other.DestroyWindow();
    CLumoView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 320, 240,
                              child.GetSafeHwnd(), nullptr, yard));
    EXPECT_EQ(frame->MdiClient.FindTopCamera(), yard);
}

} // namespace
