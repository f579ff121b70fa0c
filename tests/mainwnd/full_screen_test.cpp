// Full screen in the whole program: the keys through the program's own loop (accelerators), the
// Window menu and the camera-area popup, and a round trip that leaves every saved place as it was.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "display/camera_window.h"
#include "display/full_screen.h"
#include "display/lumo_view.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"
#include "tests/support/screen_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <cstring>
#include <string>

namespace mainwndtest {
namespace {

using apptest::GetRawDword;
using apptest::RemoveOrvantaKey;

class FullScreen : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        std::string error;
        ASSERT_TRUE(Sim.Start("--count 2 --size 160x120 --fps-cap 10", &error)) << error;
        ASSERT_NE(Start(), nullptr);
    }
    void TearDown() override {
        EndFullScreen();
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }

    // Every place the settings keep, as saved.
    static std::map<std::string, DWORD> SavedPlaces() {
        // Reads the registry, not the application's members, so it shows what a save really wrote:
        // six main window values plus five for each of two cameras, 16 entries with keys such as
        // "cam1.X".
        std::map<std::string, DWORD> places;
        for (const char* name :
             {"MainX", "MainY", "MainCx", "MainCy", "MainMaximized", "MainFrameLess"})
            places[name] = GetRawDword("Settings", name);
        // These are the names AddSimCamera builds from the numbers 1 and 2; another camera would
        // be left out of the comparison.
        for (const char* camera : {"cam1", "cam2"})
            for (const char* name : {"X", "Y", "Cx", "Cy", "Maximized"})
                places[std::string(camera) + "." + name] =
                    GetRawDword(std::string("Settings\\Cameras\\") + camera, name);
        return places;
    }

    camsim::Session Sim;
};

// A key as the program's message loop gets it, for the window that has the focus.
void Press(HWND window, UINT message, UINT key, LPARAM lParam = 0) {
    ::PostMessageA(window, message, key, lParam);
}

// Alt held, as the accelerators read it from the keyboard state; released with the object.
class HoldAlt {
public:
    HoldAlt() { SetAlt(0x80); }
    ~HoldAlt() { SetAlt(0); }

private:
    static void SetAlt(BYTE state) {
        // The whole table is read and written back so that the other keys keep their state. It
        // belongs to this thread; the real keyboard is untouched.
        BYTE keys[256];
        ::GetKeyboardState(keys);
        // The high bit, 0x80, means down. The general Alt and the left Alt are set together so
        // that both codes give the same answer.
        keys[VK_MENU] = keys[VK_LMENU] = state;
        ::SetKeyboardState(keys);
    }
};

TEST_F(FullScreen, KeysAndMenusRoundTripAndTheSavedPlacesStayTheSame) {
    CameraRecord* first = AddSimCamera(1, Sim.Port(0));
    CameraRecord* second = AddSimCamera(2, Sim.Port(1));
    second->Maximized = 1;
    theApp.BuildCameraMenus();
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return first->FrameCount > 0 && second->FrameCount > 0; }));
    CMainFrame* frame = theApp.MainFrame;
    theApp.SaveSettings(TRUE);
    const std::map<std::string, DWORD> before = SavedPlaces();
    RECT mainBefore;
    frame->GetWindowRect(&mainBefore);
    const DWORD styleBefore = frame->GetStyle();

    CMDIChildWnd* active = frame->MDIGetActive();
    ASSERT_NE(active, nullptr);
    auto* view = dynamic_cast<CLumoView*>(active->GetActiveView());
    ASSERT_NE(view, nullptr);
    auto shown = [] { return FullScreenView() != nullptr; };
    auto gone = [] { return FullScreenView() == nullptr; };
    struct Way {
        const char* Name;
        std::function<void()> Enter, Leave;
        bool Alt = false;
    };
    const Way ways[] = {
        {"F11", [&] { Press(view->m_hWnd, WM_KEYDOWN, VK_F11); },
         [&] { Press(view->FullScreen, WM_KEYDOWN, VK_F11); }},
        {"Alt+Enter", [&] { Press(view->m_hWnd, WM_SYSKEYDOWN, VK_RETURN, 1 << 29); },
         [&] { Press(view->FullScreen, WM_SYSKEYDOWN, VK_RETURN, 1 << 29); }, true},
        {"Window menu, then Escape", [&] { frame->PostMessage(WM_COMMAND, ID_WINDOW_FULL_SCREEN); },
         [&] { Press(view->FullScreen, WM_KEYDOWN, VK_ESCAPE); }},
        {"camera-area popup, both ways",
         [&] { ::PostMessageA(frame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_FULL_SCREEN, 0); },
         [&] { ::PostMessageA(frame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_FULL_SCREEN, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        std::optional<HoldAlt> alt;
        if (way.Alt)
            alt.emplace();
        way.Enter();
        ASSERT_TRUE(PumpUntil(shown, 20000, AsTheProgram));
        EXPECT_EQ(FullScreenView(), view);
        // The pictures keep coming there.
        int frames = view == CameraView(*first) ? first->FrameCount : second->FrameCount;
        EXPECT_TRUE(PumpUntil(
            [&] {
                return (view == CameraView(*first) ? first->FrameCount : second->FrameCount) >
                       frames + 3;
            },
            20000, AsTheProgram));
        way.Leave();
        ASSERT_TRUE(PumpUntil(gone, 20000, AsTheProgram));
    }
    RECT mainAfter;
    frame->GetWindowRect(&mainAfter);
    EXPECT_TRUE(::EqualRect(&mainAfter, &mainBefore));
    EXPECT_EQ(frame->GetStyle(), styleBefore);
    EXPECT_TRUE(::IsZoomed(CameraView(*second)->GetParentFrame()->m_hWnd));

    RemoveOrvantaKey();
    theApp.SaveSettings(FALSE); // the save of Exit and save
    EXPECT_EQ(SavedPlaces(), before);
}

// The full screen's arrows reach only cameras that run; a stopped camera's full screen ends with
// its window.
TEST_F(FullScreen, ArrowsSkipStoppedCamerasAndStoppingTheShownOneEndsIt) {
    CameraRecord* first = AddSimCamera(1, Sim.Port(0));
    CameraRecord* second = AddSimCamera(2, Sim.Port(1));
    CameraRecord* off = AddSimCamera(3, 1); // inactive: never runs
    off->Active = 0;
    theApp.BuildCameraMenus();
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return first->FrameCount > 0 && second->FrameCount > 0; }));
    ASSERT_TRUE(BeginFullScreen(*CameraView(*first)));
    HWND full = CameraView(*first)->FullScreen;
    for (CameraRecord* next : {second, first, second}) {
        Press(full, WM_KEYDOWN, VK_RIGHT);
        ASSERT_TRUE(
            PumpUntil([&] { return FullScreenView() == CameraView(*next); }, 20000, AsTheProgram))
            << next->Name;
    }
    theApp.Control.StopCameras(second->Number);
    EXPECT_EQ(FullScreenView(), nullptr);
    EXPECT_FALSE(::IsWindow(full));
}

// Entering and each step show the camera's name over the picture for a moment; Escape then
// leaves the camera stepped to as the active window, and a double click ends a full screen too.
TEST_F(FullScreen, TheNameShowsAtEachStepAndTheLastCameraStaysActive) {
    CameraRecord* first = AddSimCamera(1, Sim.Port(0));
    CameraRecord* second = AddSimCamera(2, Sim.Port(1));
    theApp.BuildCameraMenus();
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return first->FrameCount > 0 && second->FrameCount > 0; }));
    CMainFrame* frame = theApp.MainFrame;
    ::SendMessageA(frame->m_hWndMDIClient, WM_MDIACTIVATE,
                   reinterpret_cast<WPARAM>(CameraView(*first)->GetParentFrame()->m_hWnd), 0);
    auto named = [](const char* name) {
        return [name] { return std::strcmp(FullScreenNotice(), name) == 0; };
    };
    auto cleared = [] { return FullScreenNotice()[0] == '\0'; };

    frame->PostMessage(WM_COMMAND, ID_WINDOW_FULL_SCREEN);
    ASSERT_TRUE(
        PumpUntil([&] { return FullScreenView() == CameraView(*first); }, 20000, AsTheProgram));
    EXPECT_TRUE(named("cam1")());
    // It goes again by itself.
    EXPECT_TRUE(PumpUntil(cleared, 20000, AsTheProgram)) << FullScreenNotice();
    HWND full = CameraView(*first)->FullScreen;
    Press(full, WM_KEYDOWN, VK_RIGHT);
    ASSERT_TRUE(
        PumpUntil([&] { return FullScreenView() == CameraView(*second); }, 20000, AsTheProgram));
    EXPECT_TRUE(named("cam2")());
    Press(full, WM_KEYDOWN, VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return FullScreenView() == nullptr; }, 20000, AsTheProgram));
    EXPECT_EQ(frame->MDIGetActive(), CameraView(*second)->GetParentFrame());

    frame->PostMessage(WM_COMMAND, ID_WINDOW_FULL_SCREEN);
    ASSERT_TRUE(
        PumpUntil([&] { return FullScreenView() == CameraView(*second); }, 20000, AsTheProgram));
    EXPECT_NE(::GetClassLongPtrA(CameraView(*second)->FullScreen, GCL_STYLE) & CS_DBLCLKS, 0u)
        << "the system sends its window no double clicks";
    Press(CameraView(*second)->FullScreen, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(PumpUntil([] { return FullScreenView() == nullptr; }, 20000, AsTheProgram));
}

// A camera with a statistics line has it in full screen too, over the picture's top.
TEST_F(FullScreen, TheStatisticsLineIsDrawnInFullScreenToo) {
    CameraRecord* camera = AddSimCamera(1, Sim.Port(0));
    camera->EmbedStatistics = 1;
    camera->StatisticsTransparent = 0;
    camera->StatisticsFormat = "%n statistics";
    camera->StatisticsBgColor = RGB(0xF0, 0x80, 0x10);
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return camera->FrameCount > 0; }));
    ASSERT_TRUE(BeginFullScreen(*CameraView(*camera)));
    HWND full = CameraView(*camera)->FullScreen;
    RECT client;
    ::GetClientRect(full, &client);
    // The top rows of the screen: the letterbox leaves the picture's top at the screen's.
    const int rows = 60;
    auto orange = [&] {
        std::vector<uint32_t> pixels = testsupport::WindowPixels(full, client.right, rows);
        return std::count(pixels.begin(), pixels.end(), 0xF08010u);
    };
    EXPECT_TRUE(PumpUntil([&] { return orange() > 100; }, 20000, AsTheProgram))
        << orange() << " pixels of the line's background";
}

// C cycles through the running cameras at the interval the settings hold, past a stopped one;
// the arrows still step meanwhile, and Escape still ends it.
TEST_F(FullScreen, CCyclesThroughTheRunningCamerasAtTheStoredInterval) {
    apptest::SetRawDword("Settings", "CycleSeconds", 3);
    theApp.Store.LoadSettings();
    ASSERT_EQ(theApp.CycleSeconds, 3);
    CameraRecord* first = AddSimCamera(1, Sim.Port(0));
    CameraRecord* second = AddSimCamera(2, Sim.Port(1));
    CameraRecord* stopped = AddSimCamera(3, 1); // nothing listens there: it fails at once
    theApp.BuildCameraMenus();
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil(
        [&] { return first->FrameCount > 0 && second->FrameCount > 0 && stopped->Running == 0; }));
    ASSERT_TRUE(BeginFullScreen(*CameraView(*first)));
    HWND full = CameraView(*first)->FullScreen;
    auto title = [full] {
        char text[64] = "";
        ::GetWindowTextA(full, text, sizeof text);
        return std::string(text);
    };
    ASSERT_EQ(title(), "cam1");
    EXPECT_FALSE(FullScreenCycling());

    Press(full, WM_KEYDOWN, 'C');
    ASSERT_TRUE(PumpUntil([] { return FullScreenCycling(); }, 20000, AsTheProgram));
    DWORD last = ::GetTickCount();
    for (const char* next : {"cam2", "cam1", "cam2"}) {
        ASSERT_TRUE(PumpUntil([&] { return title() == next; }, 20000, AsTheProgram))
            << "still " << title() << ", waiting for " << next;
        DWORD now = ::GetTickCount();
        // A whole interval on each camera (the timer may come a little early, never much).
        EXPECT_GE(now - last, 2500u) << next;
        last = now;
        EXPECT_STREQ(FullScreenNotice(), next);
    }
    // The arrows step as before, and the cycle counts its interval afresh from there.
    Press(full, WM_KEYDOWN, VK_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return title() == "cam1"; }, 20000, AsTheProgram));
    ASSERT_TRUE(PumpUntil([&] { return title() == "cam2"; }, 20000, AsTheProgram));

    // The Window menu's item turns it off again, with its check mark.
    theApp.MainFrame->PostMessage(WM_COMMAND, ID_WINDOW_CYCLE);
    ASSERT_TRUE(PumpUntil([] { return !FullScreenCycling(); }, 20000, AsTheProgram));
    HMENU menu = ::GetMenu(theApp.MainFrame->m_hWnd);
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_INITMENUPOPUP,
                   reinterpret_cast<WPARAM>(::GetSubMenu(menu, 3)), 3);
    EXPECT_EQ(::GetMenuState(menu, ID_WINDOW_CYCLE, MF_BYCOMMAND) & MF_CHECKED, 0u);
    theApp.MainFrame->PostMessage(WM_COMMAND, ID_WINDOW_CYCLE);
    ASSERT_TRUE(PumpUntil([] { return FullScreenCycling(); }, 20000, AsTheProgram));
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_INITMENUPOPUP,
                   reinterpret_cast<WPARAM>(::GetSubMenu(menu, 3)), 3);
    EXPECT_NE(::GetMenuState(menu, ID_WINDOW_CYCLE, MF_BYCOMMAND) & MF_CHECKED, 0u);

    Press(full, WM_KEYDOWN, VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([] { return FullScreenView() == nullptr; }, 20000, AsTheProgram));
    SetFullScreenCycling(false);
}

} // namespace
} // namespace mainwndtest
