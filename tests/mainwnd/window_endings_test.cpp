// Windows that end during one of their own messages: a camera window closed while its camera
// runs, by each way a user closes one. The frame is deleted while the message that closed it
// (and, for a click on the close box, the click's own message around it) is still being handled;
// on the test program's checking heap a write into the deleted object ends the test at once.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "camlink/buffer_pool.h"
#include "display/camera_window.h"
#include "display/lumo_view.h"
#include "dialogs/help_window.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"

#include <gtest/gtest.h>

#include <functional>

namespace mainwndtest {
namespace {

class WindowEndings : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        std::string error;
        ASSERT_TRUE(Sim.Start("--count 2 --size 160x120 --fps-cap 10", &error)) << error;
        ASSERT_NE(Start(), nullptr);
    }
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }

    CameraRecord* AddCamera(int port) { return AddSimCamera(theApp.CameraList ? 2 : 1, port); }

    static HWND FrameOf(const CameraRecord* camera) {
        return CameraView(*camera) ? ::GetParent(CameraView(*camera)->m_hWnd) : nullptr;
    }

    camsim::Session Sim;
};

// Where a click on the window's close box lands: found by asking the window itself.
bool CloseBoxPoint(HWND frame, POINT* at) {
    RECT outer;
    ::GetWindowRect(frame, &outer);
    for (int y = outer.top; y < outer.top + 40; ++y)
        for (int x = outer.right - 1; x > outer.right - 80; --x)
            if (::SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                *at = {x - 2, y + 2};
                return ::SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(at->x, at->y)) == HTCLOSE;
            }
    return false;
}

void ClickCloseBox(HWND frame) {
    POINT at = {};
    ASSERT_TRUE(CloseBoxPoint(frame, &at));
    ::SetCursorPos(at.x, at.y);
    INPUT clicks[2] = {};
    for (INPUT& input : clicks)
        input.type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(::SendInput(2, clicks, sizeof(INPUT)), 2u);
}

void CtrlF4(HWND frame) {
    ::SendMessageA(::GetParent(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame), 0);
    // The MDI translation reads the Ctrl key from the thread's key state, as a real key sets it.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::PostMessageA(frame, WM_KEYDOWN, VK_F4, 1);
    PumpUntil([] { return false; }, 200, AsTheProgram);
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
}

TEST_F(WindowEndings, ACameraWindowClosedWhileItsCameraRunsStopsOnlyThatCamera) {
    struct Way {
        const char* Name;
        std::function<void(HWND)> Close;
    };
    const Way ways[] = {
        {"close box", ClickCloseBox},
        {"system menu Close",
         [](HWND frame) { ::PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Ctrl+F4", CtrlF4},
    };
    CameraRecord* closed = AddCamera(Sim.Port(0));
    CameraRecord* other = AddCamera(Sim.Port(1));
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        int pools = CLumoBufMgr::LivePools();
        theApp.Control.StartCameras(0);
        ASSERT_TRUE(PumpUntil([&] { return closed->FrameCount > 0 && other->FrameCount > 0; }));
        HWND frame = FrameOf(closed);
        ASSERT_NE(frame, nullptr);
        way.Close(frame);
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(frame); }, 20000, AsTheProgram));
        EXPECT_EQ(closed->WindowOpen, 0);
        EXPECT_EQ(closed->Running, 0);
        // The other camera goes on showing pictures.
        int frames = other->FrameCount;
        EXPECT_EQ(other->Running, 1);
        EXPECT_TRUE(PumpUntil([&] { return other->FrameCount > frames; }));
        theApp.Control.StopCameras(0);
        EXPECT_EQ(CLumoBufMgr::LivePools(), pools);
        closed->FrameCount = other->FrameCount = 0;
    }
}

// A camera that failed keeps its window with the report; closing it ends its restarts.
TEST_F(WindowEndings, AFailedCamerasWindowClosesByItsCloseBox) {
    CameraRecord* refused = AddCamera(Sim.Port(0));
    refused->Password = "wrong";
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return refused->Running == 0 && refused->StatusText; }));
    HWND frame = FrameOf(refused);
    ASSERT_NE(frame, nullptr);
    ClickCloseBox(frame);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(frame); }, 20000, AsTheProgram));
    EXPECT_EQ(refused->WindowOpen, 0);
}

// A camera window whose camera has let go of it has nothing to stop, and still closes.
TEST_F(WindowEndings, AWindowWithoutItsCameraClosesByItsSystemMenu) {
    CameraRecord* camera = AddCamera(Sim.Port(0));
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return camera->FrameCount > 0; }));
    HWND frame = FrameOf(camera);
    ASSERT_NE(frame, nullptr);
    // The camera stops and lets go of its window, which is no longer the window of any camera.
    camera->StopRequest = 1;
    ASSERT_TRUE(PumpUntil([&] { return camera->Running == 0; }));
    camera->WindowOpen = 0;
    camera->Window = nullptr;
    int pools = CLumoBufMgr::LivePools();
    ::PostMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(frame); }, 5000, AsTheProgram));
    EXPECT_EQ(CLumoBufMgr::LivePools(), pools - 1);
}

// Stop All from the menu, while every camera runs: every camera window goes.
TEST_F(WindowEndings, StopAllClosesEveryCameraWindow) {
    CameraRecord* first = AddCamera(Sim.Port(0));
    CameraRecord* second = AddCamera(Sim.Port(1));
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return first->FrameCount > 0 && second->FrameCount > 0; }));
    HWND frames[] = {FrameOf(first), FrameOf(second)};
    ::PostMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_CAMERA_STOP_ALL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(frames[0]) && !::IsWindow(frames[1]); }, 20000,
                          AsTheProgram));
    EXPECT_EQ(first->Running + second->Running + first->WindowOpen + second->WindowOpen, 0);
}

// The help window has no close box, but Alt+F4 and the system's Close still reach it: it hides
// as Escape hides it, and Help shows the same window again.
TEST_F(WindowEndings, TheHelpWindowsCloseHidesIt) {
    for (UINT message : {WM_SYSCOMMAND, WM_CLOSE}) {
        SCOPED_TRACE(message);
        ::SendMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_HELP_HELP, 0);
        ASSERT_NE(theApp.HelpWindow, nullptr);
        HWND help = theApp.HelpWindow->m_hWnd;
        ASSERT_TRUE(::IsWindowVisible(help));
        ::PostMessageA(help, message, message == WM_SYSCOMMAND ? SC_CLOSE : 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(help); }, 20000, AsTheProgram));
        ASSERT_NE(theApp.HelpWindow, nullptr);
        EXPECT_EQ(theApp.HelpWindow->m_hWnd, help);
    }
}

} // namespace
} // namespace mainwndtest
