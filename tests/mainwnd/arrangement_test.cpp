// The Window commands on real camera windows of the started application, fed by camsim: tiles,
// rows, the overlap of frameless windows, Fit around the layout, the corners, the routing from
// the main menu and the camera-area popup, and the commands' availability.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "display/camera_window.h"
#include "display/child_frame.h"
#include "display/lumo_view.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace mainwndtest {
namespace {

using Points = std::vector<std::pair<LONG, LONG>>;

class Arrangement : public StartedApp {
protected:
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }

    // Started cameras with these picture sizes, one camsim each, placed apart from the origin.
    void StartCameras(const std::vector<std::pair<int, int>>& pictures) {
        std::string error;
        ASSERT_TRUE(
            Sim.Start("--count " + std::to_string(pictures.size()) + " --size 160x120", &error))
            << error;
        for (size_t i = 0; i < pictures.size(); ++i) {
            auto* camera = new CameraRecord;
            camera->Number = static_cast<int32_t>(i) + 1;
            camera->Name = "cam" + std::to_string(camera->Number);
            camera->IpAddr = "127.0.0.1";
            camera->Port = static_cast<int16_t>(Sim.Port(static_cast<int>(i)));
            camera->Username = camera->Password = "admin";
            camera->Active = 1;
            camera->X = 30 + 20 * static_cast<int32_t>(i);
            camera->Y = 40 + 10 * static_cast<int32_t>(i);
            camera->Cx = pictures[i].first;
            camera->Cy = pictures[i].second;
            AppendCamera(theApp.CameraList, camera);
        }
        theApp.Control.StartCameras(0);
        Pump(100);
    }
    // The open camera windows, in list order.
    static std::vector<HWND> Frames() {
        std::vector<HWND> frames;
        for (const CameraRecord* camera = theApp.CameraList; camera; camera = camera->Next)
            if (CameraView(*camera))
                frames.push_back(::GetParent(CameraView(*camera)->m_hWnd));
        return frames;
    }
    // Top-left corners of the camera windows in the camera area, in list order.
    static Points Places() {
        Points places;
        for (HWND frame : Frames()) {
            RECT r;
            ::GetWindowRect(frame, &r);
            ::MapWindowPoints(nullptr, theApp.MainFrame->m_hWndMDIClient,
                              reinterpret_cast<POINT*>(&r), 2);
            places.emplace_back(r.left, r.top);
        }
        return places;
    }
    static Points Stored() {
        Points stored;
        for (const CameraRecord* camera = theApp.CameraList; camera; camera = camera->Next)
            stored.emplace_back(camera->X, camera->Y);
        return stored;
    }
    static std::pair<LONG, LONG> WindowSize(HWND hWnd) {
        RECT r;
        ::GetWindowRect(hWnd, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    static void Command(UINT id) { theApp.MainFrame->SendMessage(WM_COMMAND, id); }
    static void Popup(UINT id) {
        ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, id, 0);
    }
    static RECT MainRect() {
        RECT r;
        ::GetWindowRect(theApp.MainFrame->m_hWnd, &r);
        return r;
    }

    // The picture sizes whose framed camera windows are these window sizes.
    static std::vector<std::pair<int, int>> Framed(const std::vector<std::pair<int, int>>& sizes) {
        RECT frame = {0, 0, 0, 0};
        ::AdjustWindowRect(&frame, CAMERA_FRAMED, FALSE);
        std::vector<std::pair<int, int>> pictures;
        for (auto [width, height] : sizes)
            pictures.emplace_back(width - (frame.right - frame.left),
                                  height - (frame.bottom - frame.top));
        return pictures;
    }

    camsim::Session Sim;
};

TEST_F(Arrangement, TilesAndRowsFromTheMenuAndThePopup) {
    ASSERT_NE(Start(), nullptr);
    StartCameras(Framed({{336, 276}, {336, 276}, {176, 156}}));
    std::vector<HWND> frames = Frames();
    ASSERT_EQ(frames.size(), 3u);
    auto a = WindowSize(frames[0]);
    auto c = WindowSize(frames[2]);
    ASSERT_EQ(a, std::make_pair(336L, 276L));
    ASSERT_EQ(c, std::make_pair(176L, 156L));

    Command(ID_WINDOW_TILE_VERT);
    EXPECT_EQ(Places(), (Points{{0, 0}, {336, 0}, {672, 0}}));
    EXPECT_EQ(Stored(), Places());
    Command(ID_WINDOW_TILE_HORZ);
    EXPECT_EQ(Places(), (Points{{0, 0}, {0, 276}, {0, 552}}));
    EXPECT_EQ(Stored(), Places());
    Command(ID_WINDOW_ARRANGE);
    EXPECT_EQ(Places(), (Points{{0, 0}, {336, 0}, {0, 276}}));
    // The sizes stay as they were.
    EXPECT_EQ(WindowSize(frames[0]), a);
    EXPECT_EQ(WindowSize(frames[2]), c);

    // The popup's numbers reach the same operations through the topmost camera view.
    Popup(ID_POPUP_TILE_VERT);
    EXPECT_EQ(Places(), (Points{{0, 0}, {336, 0}, {672, 0}}));
    Popup(ID_POPUP_TILE_HORZ);
    EXPECT_EQ(Places(), (Points{{0, 0}, {0, 276}, {0, 552}}));
    Popup(ID_POPUP_ARRANGE);
    EXPECT_EQ(Places(), (Points{{0, 0}, {336, 0}, {0, 276}}));

    // A stopped camera (its window closed) takes no part.
    theApp.Control.StopCameras(2);
    Command(ID_WINDOW_TILE_VERT);
    EXPECT_EQ(Places(), (Points{{0, 0}, {336, 0}}));
}

TEST_F(Arrangement, FramelessWindowsOverlapByTheFrameWidthAndRowsOfThree) {
    ASSERT_NE(Start(), nullptr);
    theApp.CameraFrameLess = 1;
    theApp.OverlapFrames = 1;
    theApp.CameraFrameWidth = 2;
    StartCameras({{320, 240}, {320, 240}, {320, 240}, {320, 240}, {320, 240}});
    // Windows made frameless at their start keep their framed size; fixed sizes make them
    // their pictures.
    Command(ID_WINDOW_SIZE_320);
    ASSERT_EQ(WindowSize(Frames()[0]), std::make_pair(320L, 240L));
    Command(ID_WINDOW_TILE_VERT);
    EXPECT_EQ(Places(), (Points{{0, 0}, {318, 0}, {636, 0}, {954, 0}, {1272, 0}}));
    Command(ID_WINDOW_ARRANGE);
    EXPECT_EQ(Places(), (Points{{0, 0}, {318, 0}, {636, 0}, {0, 238}, {318, 238}}));
    theApp.OverlapFrames = 0;
    Command(ID_WINDOW_ARRANGE);
    EXPECT_EQ(Places(), (Points{{0, 0}, {320, 0}, {640, 0}, {0, 240}, {320, 240}}));
}

TEST_F(Arrangement, FitSizesTheMainWindowAroundTheLayout) {
    ASSERT_NE(Start(), nullptr);
    std::vector<std::pair<int, int>> pictures = Framed({{336, 276}, {336, 276}, {176, 156}});
    StartCameras(pictures);
    Command(ID_WINDOW_ARRANGE_FIT);
    // The layout starts at the origin and the camera area just holds it: 336 + 336 wide, 276
    // + 156 high, between the toolbar and the status bar.
    EXPECT_EQ(Places(), (Points{{0, 0}, {336, 0}, {0, 276}}));
    RECT area;
    ::GetClientRect(theApp.MainFrame->m_hWndMDIClient, &area);
    EXPECT_EQ(area.right, 672);
    EXPECT_EQ(area.bottom, 432);
    RECT toolbar, status, client;
    ::GetWindowRect(theApp.MainFrame->ToolBar.m_hWnd, &toolbar);
    ::GetWindowRect(theApp.MainFrame->StatusBar.m_hWnd, &status);
    ::GetWindowRect(theApp.MainFrame->m_hWndMDIClient, &client);
    EXPECT_EQ(client.top, toolbar.bottom);
    EXPECT_EQ(client.bottom, status.top);

    // A layout moved away from the origin comes back; every window gets its stored picture.
    Command(ID_WINDOW_TILE_HORZ);
    Points tiled = Places();
    std::vector<HWND> frames = Frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        auto [width, height] = WindowSize(frames[i]);
        if (i == 2)
            std::tie(width, height) = std::make_pair(250L, 200L);
        ::MoveWindow(frames[i], tiled[i].first + 50, tiled[i].second + 40, width, height, TRUE);
    }
    CameraRecord* third = theApp.CameraList->Next->Next;
    third->Cx = pictures[2].first;
    third->Cy = pictures[2].second;
    RECT before = MainRect();
    Popup(ID_POPUP_FIT);
    EXPECT_EQ(Places(), (Points{{0, 0}, {0, 276}, {0, 552}}));
    EXPECT_EQ(WindowSize(Frames()[2]), std::make_pair(176L, 156L));
    ::GetClientRect(theApp.MainFrame->m_hWndMDIClient, &area);
    EXPECT_EQ(area.right, 336);
    EXPECT_EQ(area.bottom, 708);
    RECT after = MainRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);

    // Frameless, the main window is the box itself.
    theApp.MainFrameLess = 1;
    theApp.MainFrame->MdiClient.ApplyMainFrameMode(FALSE);
    Command(ID_WINDOW_ARRANGE);
    Popup(ID_POPUP_FIT);
    RECT frameless = MainRect();
    EXPECT_EQ(frameless.right - frameless.left, 672);
    EXPECT_EQ(frameless.bottom - frameless.top, 432);
}

TEST_F(Arrangement, FitWithoutCameraWindowsAndTileFromThePopupDoNothing) {
    ASSERT_NE(Start(), nullptr);
    RECT before = MainRect();
    Popup(ID_POPUP_TILE_HORZ);
    Popup(ID_POPUP_FIT);
    Popup(ID_POPUP_ARRANGE_FIT);
    Command(ID_WINDOW_FIT);
    RECT after = MainRect();
    EXPECT_TRUE(::EqualRect(&before, &after));

    // Without an active camera window the five are greyed; with one they are available.
    HMENU window = ::GetSubMenu(::GetMenu(theApp.MainFrame->m_hWnd), 3);
    const UINT five[] = {ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_WINDOW_ARRANGE, ID_WINDOW_FIT,
                         ID_WINDOW_ARRANGE_FIT};
    auto grey = [&](UINT id) {
        theApp.MainFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(window), 3);
        return (::GetMenuState(window, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    for (UINT id : five)
        EXPECT_TRUE(grey(id)) << id;
    StartCameras({{160, 120}});
    for (UINT id : five)
        EXPECT_FALSE(grey(id)) << id;
}

TEST_F(Arrangement, CornersOfTheMonitorsWorkArea) {
    ASSERT_NE(Start(), nullptr);
    HWND main = theApp.MainFrame->m_hWnd;
    ::MoveWindow(main, 100, 120, 500, 400, TRUE);
    RECT r = MainRect();
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    struct Case {
        UINT Menu, Popup;
        LONG X, Y;
    } cases[] = {
        {ID_WINDOW_POS_TOP_LEFT, ID_POPUP_POS_TOP_LEFT, work.left, work.top},
        {ID_WINDOW_POS_TOP_RIGHT, ID_POPUP_POS_TOP_RIGHT, work.right - 500, work.top},
        {ID_WINDOW_POS_BOTTOM_LEFT, ID_POPUP_POS_BOTTOM_LEFT, work.left, work.bottom - 400},
        {ID_WINDOW_POS_BOTTOM_RIGHT, ID_POPUP_POS_BOTTOM_RIGHT, work.right - 500,
         work.bottom - 400},
    };
    for (const Case& c : cases) {
        for (bool fromPopup : {false, true}) {
            ::MoveWindow(main, 100, 120, 500, 400, TRUE);
            if (fromPopup)
                Popup(c.Popup);
            else
                Command(c.Menu);
            RECT at = MainRect();
            EXPECT_EQ(at.left, c.X) << c.Menu << " popup " << fromPopup;
            EXPECT_EQ(at.top, c.Y) << c.Menu << " popup " << fromPopup;
            EXPECT_EQ(at.right - at.left, 500);
            EXPECT_EQ(at.bottom - at.top, 400);
        }
    }
    // The numbers between the popup's corner commands are none of them.
    ::MoveWindow(main, 100, 120, 500, 400, TRUE);
    Popup(ID_POPUP_POS_TOP_LEFT + 1);
    EXPECT_EQ(MainRect().left, 100);
}

} // namespace
} // namespace mainwndtest
