// Camera control in the started application: real workers against camsim, real camera windows,
// the one-second timer on the main window.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "camlink/buffer_pool.h"
#include "camlink/status_text.h"
#include "display/camera_window.h"
#include "display/lumo_view.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"
#include "tests/support/dialog_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace mainwndtest {
namespace {

// Unix epoch milliseconds, the clock of camsim's log.
int64_t EpochMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class CameraControl : public StartedApp {
protected:
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        theApp.Control.StopPollLimit = 600;
        StartedApp::TearDown();
    }

    // A camera of its own camsim with these arguments.
    CameraRecord* AddCamera(const std::string& args, int active = 1) {
        auto sim = std::make_unique<camsim::Session>();
        std::string error;
        EXPECT_TRUE(sim->Start(args, &error)) << args << ": " << error;
        auto* camera = new CameraRecord;
        camera->Number = static_cast<int32_t>(Sims.size()) + 1;
        camera->Name = "cam" + std::to_string(camera->Number);
        camera->IpAddr = "127.0.0.1";
        camera->Port = static_cast<int16_t>(sim->Port(0));
        camera->Username = camera->Password = "admin";
        camera->Active = active;
        camera->X = (camera->Number - 1) * 200;
        camera->Cx = 160;
        camera->Cy = 120;
        camera->StatisticsFormat = "%n";
        AppendCamera(theApp.CameraList, camera);
        Sims.push_back(std::move(sim));
        return camera;
    }
    camsim::Session& Sim(const CameraRecord* camera) { return *Sims[camera->Number - 1]; }

    // A camera whose worker spends nearly all its time in the pause of its rate limit, one
    // picture a second, the one wait of a worker that no stop request cuts short: every other
    // wait ends at the stop.
    CameraRecord* AddPacedCamera() {
        CameraRecord* camera = AddCamera("--size 160x120");
        camera->Speed = 1;
        return camera;
    }
    // Stops every camera right after camera's next picture, while its worker pauses for the
    // rest of the second: at the stop's first look it is still busy. The pictures it had then.
    static int32_t StopWhilePacing(CameraRecord* camera) {
        int32_t frames = camera->FrameCount;
        EXPECT_TRUE(PumpUntil([&] { return camera->FrameCount > frames; }));
        frames = camera->FrameCount;
        theApp.Control.StopCameras(0);
        return frames;
    }

    static int CameraWindows() {
        int count = 0;
        for (HWND child = ::GetWindow(theApp.MainFrame->m_hWndMDIClient, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
            ++count;
        return count;
    }
    // The check marks of the Start and Stop submenus, as a menu opening computes them.
    static bool Checked(UINT id) {
        HMENU camera = ::GetSubMenu(::GetMenu(theApp.MainFrame->m_hWnd), 2);
        bool stop = id == ID_CAMERA_STOP_ALL ||
                    (id > ID_CAMERA_STOP_BASE && id < ID_CAMERA_STOP_BASE + 1000);
        HMENU popup = ::GetSubMenu(camera, stop ? 1 : 0);
        theApp.MainFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        UINT state = ::GetMenuState(popup, id, MF_BYCOMMAND);
        EXPECT_NE(state, static_cast<UINT>(-1)) << id << " is not in its submenu";
        return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
    }
    // Handles messages until condition holds, noting each tick of the main window's timer: a
    // busy machine's ticks come late, a count of them does not change.
    struct Tick {
        int64_t Ms;       // when it came, on camsim's clock
        bool CountedDown; // a failed camera's restart countdown moved
    };
    bool PumpNotingTicks(const std::function<bool()>& condition, DWORD timeoutMs = 30000) {
        return PumpUntil(condition, timeoutMs, [this](MSG* msg) -> BOOL {
            if (msg->message != WM_TIMER || msg->hwnd != theApp.MainFrame->m_hWnd)
                return FALSE;
            int64_t ms = EpochMs();
            std::vector<int32_t> before;
            for (const CameraRecord* c = theApp.CameraList; c; c = c->Next)
                before.push_back(c->RestartCountdown);
            ::DispatchMessageA(msg);
            bool moved = false;
            size_t i = 0;
            for (const CameraRecord* c = theApp.CameraList; c && i < before.size(); c = c->Next)
                moved = moved || c->RestartCountdown != before[i++];
            Ticks.push_back({ms, moved});
            return TRUE;
        });
    }
    bool PumpTicks(size_t count) {
        size_t until = Ticks.size() + count;
        return PumpNotingTicks([&] { return Ticks.size() >= until; });
    }

    std::vector<std::unique_ptr<camsim::Session>> Sims;
    std::vector<Tick> Ticks;
};

TEST_F(CameraControl, StartStopAndTheStatusLine) {
    ASSERT_NE(Start(), nullptr);
    // A stop waits for the picture under way: 3 s for the first camera, 0.3 s for the others,
    // which would go on fetching while the first is waited for if they were asked after it.
    CameraRecord* first = AddCamera("--delay 3000 --size 160x120");
    CameraRecord* inactive = AddCamera("", 0);
    CameraRecord* second = AddCamera("--delay 300 --size 160x120");
    CameraRecord* third = AddCamera("--delay 300 --size 160x120");
    theApp.BuildCameraMenus();
    EXPECT_TRUE(Checked(ID_CAMERA_STOP_ALL));
    EXPECT_FALSE(Checked(ID_CAMERA_START_ALL));

    theApp.Control.StartCameras(0);
    EXPECT_EQ(CameraWindows(), 3);
    for (CameraRecord* camera : {first, second, third}) {
        EXPECT_EQ(camera->Running, 1);
        EXPECT_EQ(camera->WindowOpen, 1);
    }
    EXPECT_EQ(inactive->WindowOpen, 0);
    EXPECT_EQ(inactive->Thread, nullptr);
    EXPECT_NE(theApp.Control.TimerId, 0u);
    // Starting a running or an inactive camera changes nothing.
    void* thread = first->Thread;
    theApp.Control.StartCameras(first->Number);
    theApp.Control.StartCameras(inactive->Number);
    EXPECT_EQ(first->Thread, thread);
    EXPECT_EQ(CameraWindows(), 3);
    EXPECT_TRUE(Checked(ID_CAMERA_START_BASE + first->Number));
    EXPECT_FALSE(Checked(ID_CAMERA_STOP_BASE + first->Number));
    EXPECT_TRUE(Checked(ID_CAMERA_START_ALL));

    // The ticks show every running camera's line; the stop directive ends it after the first.
    ASSERT_TRUE(PumpUntil([&] { return first->FrameCount > 0 && third->FrameCount > 0; }));
    theApp.StatusbarFormat = "%n";
    EXPECT_TRUE(PumpUntil([&] { return theApp.StatusBarText == "cam1\r\ncam3\r\ncam4"; }))
        << theApp.StatusBarText;
    theApp.StatusbarFormat = "%n%s";
    EXPECT_TRUE(PumpUntil([&] { return theApp.StatusBarText == "cam1"; })) << theApp.StatusBarText;
    EXPECT_EQ(theApp.MainFrame->StatusBar.GetPaneText(0), "cam1");

    // Asked together, right after the first camera's request went out: none fetches again.
    int reports = LiveReportTexts();
    int pools = CLumoBufMgr::LivePools();
    int requests = Sim(first).Count("request");
    ASSERT_TRUE(PumpUntil([&] { return Sim(first).Count("request") > requests; }));
    int64_t askedAt = EpochMs();
    theApp.Control.StopCameras(0);
    for (CameraRecord* camera : {second, third}) {
        // Its close is logged after every request it made.
        ASSERT_TRUE(Sim(camera).WaitForCount("close", 1, 20000)) << camera->Name;
        int later = 0;
        for (const camsim::Event& event : Sim(camera).Events())
            later += event.name == "request" && event.ms > askedAt;
        // One that was on its way as the stop was asked may be logged after it.
        EXPECT_LE(later, 1) << camera->Name;
    }
    EXPECT_EQ(CameraWindows(), 0);
    for (CameraRecord* camera : {first, second, third}) {
        EXPECT_EQ(camera->Running, 0);
        EXPECT_EQ(camera->WindowOpen, 0);
        EXPECT_EQ(camera->StatusText, nullptr);
    }
    EXPECT_EQ(theApp.Control.TimerId, 0u);
    EXPECT_EQ(LiveReportTexts(), reports);
    EXPECT_EQ(CLumoBufMgr::LivePools(), pools - 3);
    EXPECT_FALSE(Checked(ID_CAMERA_START_BASE + first->Number));
    EXPECT_TRUE(Checked(ID_CAMERA_STOP_BASE + first->Number));
    // With none running a tick leaves the status bar as it was.
    theApp.Control.TimerTick();
    EXPECT_EQ(theApp.MainFrame->StatusBar.GetPaneText(0), "cam1");
}

TEST_F(CameraControl, RefusedCameraIsRetriedOnlyWithAutoStart) {
    ASSERT_NE(Start(), nullptr);
    CameraRecord* refused = AddCamera("--password other");
    theApp.AutoStart = 1;
    theApp.Control.StartCameras(0);
    camsim::Session& sim = Sim(refused);
    ASSERT_TRUE(PumpNotingTicks([&] { return sim.Count("login") >= 3; }));
    std::vector<int64_t> logins;
    for (const camsim::Event& event : sim.Events())
        if (event.name == "login")
            logins.push_back(event.ms);
    // Restarted on the fifth tick after the worker ended: the tick that sets the countdown,
    // three that lower it, the one that starts the camera again.
    for (size_t i = 1; i < logins.size(); ++i) {
        auto between = std::count_if(Ticks.begin(), Ticks.end(), [&](const Tick& tick) {
            return tick.CountedDown && tick.Ms > logins[i - 1] && tick.Ms < logins[i];
        });
        EXPECT_EQ(between, 5) << "before login " << i + 1;
    }
    // The latest attempt's report follows its login within moments.
    auto status = [&] { return std::string(refused->StatusText ? refused->StatusText : ""); };
    const std::string report = "Camera \"cam1\" stopped:\nUser authentication failed\n";
    EXPECT_TRUE(PumpUntil([&] { return status() == report; })) << status();

    // Without AutoStart the failed camera stays as it is, past the tick of its restart.
    theApp.AutoStart = 0;
    ASSERT_TRUE(PumpUntil([&] { return refused->Running == 0; }));
    int seen = sim.Count("login");
    ASSERT_TRUE(PumpTicks(7));
    EXPECT_EQ(sim.Count("login"), seen);
    EXPECT_EQ(refused->WindowOpen, 1);

    // A stop closes its window and ends the restarts, AutoStart or not. (No camera runs, so
    // the timer has gone: the time of seven ticks.)
    theApp.AutoStart = 1;
    theApp.Control.StopCameras(refused->Number);
    EXPECT_EQ(refused->WindowOpen, 0);
    Pump(7000);
    EXPECT_EQ(sim.Count("login"), seen);
}

// A failed camera still needs the timer after the last running camera stopped.
TEST_F(CameraControl, StoppingOneCameraKeepsAnothersRestarts) {
    ASSERT_NE(Start(), nullptr);
    CameraRecord* healthy = AddCamera("--size 160x120");
    CameraRecord* refused = AddCamera("--password other");
    theApp.AutoStart = 1;
    theApp.Control.StartCameras(0);
    camsim::Session& sim = Sim(refused);
    ASSERT_TRUE(PumpUntil([&] { return sim.Count("login") >= 1 && refused->Running == 0; }));
    theApp.Control.StopCameras(healthy->Number);
    EXPECT_EQ(healthy->WindowOpen, 0);
    EXPECT_NE(theApp.Control.TimerId, 0u);
    int seen = sim.Count("login");
    EXPECT_TRUE(PumpUntil([&] { return sim.Count("login") >= seen + 2; }, 20000))
        << sim.Count("login") - seen << " logins since the stop";
    // Once the failed camera stops too, nothing needs the timer.
    theApp.Control.StopCameras(refused->Number);
    EXPECT_EQ(theApp.Control.TimerId, 0u);
}

// A stored port beyond 16 bits is not cut down to another port: the camera ends with the port
// as stored, nothing is connected, and a save keeps the value as it was.
TEST_F(CameraControl, AStoredPortOutOfRangeConnectsNothingAndIsSavedAsRead) {
    camsim::Session sim;
    std::string error;
    ASSERT_TRUE(sim.Start("--size 160x120", &error)) << error;
    // Its low 16 bits are camsim's port.
    const DWORD stored = static_cast<DWORD>(sim.Port(0)) + 65536;
    apptest::SetRaw("Settings\\Cameras", "CameraIndex", REG_BINARY, "far", 4);
    apptest::SetRawDwords("Settings\\Cameras\\far", {{"Port", stored}, {"Active", 1}});
    apptest::SetRawString("Settings\\Cameras\\far", "IpAddr", "127.0.0.1");
    apptest::SetRawString("Settings\\Cameras\\far", "Username", "admin");
    apptest::SetRawString("Settings\\Cameras\\far", "Password", "admin");
    apptest::SetRawDword("Settings", "AutoStart", 1);
    ASSERT_NE(Start(), nullptr);
    CameraRecord* camera = theApp.CameraList;
    ASSERT_NE(camera, nullptr);
    auto status = [&] { return std::string(camera->StatusText ? camera->StatusText : ""); };
    const std::string report = "Camera \"far\" stopped:\nPort " + std::to_string(stored) +
                               " is out of range (1 to 32767)\n";
    EXPECT_TRUE(PumpUntil([&] { return status() == report; })) << status();
    EXPECT_EQ(sim.Count("connect"), 0);
    theApp.SaveAll();
    EXPECT_EQ(apptest::GetRawDword("Settings\\Cameras\\far", "Port"), stored);
}

// A camera that sends a byte now and then, and one whose connection request is never answered,
// stop as any other does: the stop ends every wait of the worker, so no worker counts as hung.
TEST_F(CameraControl, CameraInAnyWaitStopsWithoutABox) {
    ASSERT_NE(Start(), nullptr);
    CameraRecord* trickling = AddCamera("--fault trickle:3");
    CameraRecord* unanswered = AddCamera("--fault unanswered");
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(Sim(trickling).WaitForCount("request", 1, 20000));
    Pump(500);
    ASSERT_EQ(unanswered->Running, 1) << (unanswered->StatusText ? unanswered->StatusText : "");
    DWORD started = ::GetTickCount();
    theApp.Control.StopCameras(0);
    EXPECT_LT(::GetTickCount() - started, 5000u);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_EQ(trickling->Running, 0);
    EXPECT_EQ(unanswered->Running, 0);
    EXPECT_EQ(CameraWindows(), 0);
}

// The hang report's box runs a message loop of its own, with the camera timer and the menus in
// it; until the stop is through, nothing may start a camera or reload the list under it.
TEST_F(CameraControl, NothingStartsWhileAStopShowsItsReport) {
    ASSERT_NE(Start(), nullptr);
    // A worker still busy at the stop's first look counts as hung.
    theApp.Control.StopPollLimit = 1;
    CameraRecord* hanging = AddPacedCamera();
    CameraRecord* healthy = AddCamera("--size 160x120 --fps-cap 10");
    theApp.AutoStart = 1;
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return hanging->FrameCount > 0 && healthy->FrameCount > 0; }));
    camsim::Session& sim = Sim(healthy);
    int logins = sim.Count("login");
    bool setupOpened = false;
    // A box that stays up for six seconds, while the user chooses Setup.
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        Boxes.push_back(call);
        if (Boxes.size() == 1) {
            dialogtest::WhenDialogOpens([&](HWND dialog) {
                setupOpened = true;
                dialogtest::Press(dialog, IDCANCEL);
            });
            theApp.MainFrame->PostMessage(WM_COMMAND, ID_CAMERA_SETUP);
            Pump(6000);
        }
        return DefaultMessageBoxAnswer(call.Type);
    });
    StopWhilePacing(hanging);
    EXPECT_EQ(apptest::BoxTexts(Boxes),
              std::vector<std::string>{"Fatal error: (676) Thread hangs"});
    EXPECT_FALSE(setupOpened);
    EXPECT_EQ(healthy->Running, 0);
    EXPECT_EQ(healthy->WindowOpen, 0);
    EXPECT_EQ(CameraWindows(), 0);
    // camsim's log comes through its broker a moment late.
    Pump(1000);
    EXPECT_EQ(sim.Count("login"), logins);
}

// A worker that hangs past the wait is left alone: its window, view and record go or are
// replaced, and when it finally ends it touches none of what the camera uses now.
TEST_F(CameraControl, HungWorkerNeverTouchesTheCameraAgain) {
    ASSERT_NE(Start(), nullptr);
    // A worker still busy at the stop's first look counts as hung.
    theApp.Control.StopPollLimit = 1;
    CameraRecord* hanging = AddPacedCamera();
    camsim::Session healthy;
    std::string error;
    ASSERT_TRUE(healthy.Start("--size 160x120", &error)) << error;
    int reports = LiveReportTexts();
    int pools = CLumoBufMgr::LivePools();

    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return hanging->FrameCount > 0; }));
    const int32_t framesAtStop = StopWhilePacing(hanging);
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Boxes.back().Text, "Fatal error: (676) Thread hangs");
    CameraRecord* camera = FindCamera(theApp.CameraList, 1);
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera, hanging); // the hung worker keeps the old record
    EXPECT_EQ(camera->Running, 0);
    EXPECT_EQ(camera->WindowOpen, 0);
    EXPECT_EQ(camera->FrameCount, framesAtStop);
    EXPECT_EQ(CameraWindows(), 0);

    // The camera runs again, from another camsim, in a new window.
    camera->Port = static_cast<int16_t>(healthy.Port(0));
    theApp.Control.StartCameras(1);
    EXPECT_EQ(CameraWindows(), 1);
    // The old worker sees its stop request within moments; its pool is then the last to go.
    ASSERT_TRUE(PumpUntil([&] { return CLumoBufMgr::LivePools() == pools + 1; }));
    Pump(200);
    EXPECT_EQ(camera->Running, 1);
    EXPECT_TRUE(camera->StatusText == nullptr || !IsReportText(camera->StatusText))
        << camera->StatusText;
    EXPECT_EQ(LiveReportTexts(), reports);
    int frames = camera->FrameCount;
    EXPECT_TRUE(PumpUntil([&] { return camera->FrameCount > frames; }));
}

// A start of several cameras shows every window and leaves the last one opened active, as if
// each had been activated in turn: also when a maximised one was opened before it, which hands
// the maximised state on.
TEST_F(CameraControl, AStartShowsEveryWindowAndLeavesTheLastOneOpenedActive) {
    ASSERT_NE(Start(), nullptr);
    for (int maximised : {0, 1}) {
        SCOPED_TRACE(maximised ? "second maximised" : "none maximised");
        std::vector<CameraRecord*> cameras;
        for (int i = 0; i < 3; ++i)
            cameras.push_back(AddCamera(""));
        cameras[1]->Maximized = maximised;
        theApp.Control.StartCameras(0);
        auto frame = [](const CameraRecord* camera) {
            return ::GetParent(CameraView(*camera)->m_hWnd);
        };
        for (const CameraRecord* camera : cameras)
            EXPECT_TRUE(::IsWindowVisible(frame(camera))) << camera->Name;
        CMDIChildWnd* active = theApp.MainFrame->MDIGetActive();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->m_hWnd, frame(cameras[2]));
        EXPECT_EQ(::IsZoomed(frame(cameras[2])) != 0, maximised != 0);
        EXPECT_FALSE(::IsZoomed(frame(cameras[0])));
        EXPECT_FALSE(::IsZoomed(frame(cameras[1])));
        EXPECT_EQ(cameras[1]->Maximized, 0);
        EXPECT_EQ(cameras[2]->Maximized, maximised);
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        Sims.clear();
    }
}

// Each camera window opened comes on top of the ones before, as when the cameras are started one
// by one, so that the same windows are covered and their cameras held back: the second camera's
// window, opened later at the first one's place, covers it.
TEST_F(CameraControl, AStartStacksItsWindowsAsStartingThemOneByOneDoes) {
    ASSERT_NE(Start(), nullptr);
    std::vector<CameraRecord*> cameras;
    for (int i = 0; i < 4; ++i) {
        CameraRecord* camera = AddCamera("--size 160x120");
        camera->Speed = 10;
        cameras.push_back(camera);
    }
    // The first two at one place, the others overlapping them and each other.
    const POINT places[] = {{0, 0}, {0, 0}, {100, 60}, {200, 120}};
    auto frame = [](const CameraRecord* camera) {
        return ::GetParent(CameraView(*camera)->m_hWnd);
    };
    // The camera windows' names from the top of the stack down.
    auto stacking = [&] {
        std::vector<std::string> names;
        for (HWND child = ::GetWindow(theApp.MainFrame->m_hWndMDIClient, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
            for (const CameraRecord* camera : cameras)
                if (camera->WindowOpen && frame(camera) == child)
                    names.push_back(camera->Name);
        return names;
    };
    auto active = [] {
        CMDIChildWnd* child = theApp.MainFrame->MDIGetActive();
        return child ? child->m_hWnd : nullptr;
    };
    const std::vector<std::string> lastOnTop = {"cam4", "cam3", "cam2", "cam1"};
    for (bool oneByOne : {true, false}) {
        SCOPED_TRACE(oneByOne ? "one by one" : "all at once");
        for (size_t i = 0; i < cameras.size(); ++i) {
            cameras[i]->X = places[i].x;
            cameras[i]->Y = places[i].y;
        }
        if (oneByOne) {
            for (const CameraRecord* camera : cameras)
                theApp.Control.StartCameras(camera->Number);
        } else {
            theApp.Control.StartCameras(0);
        }
        EXPECT_EQ(stacking(), lastOnTop);
        EXPECT_EQ(active(), frame(cameras[3]));
        theApp.Control.StopCameras(0);
    }

    // The covered first camera is held back, the second one shows its pictures.
    const int32_t before = cameras[1]->FrameCount;
    theApp.Control.StartCameras(0);
    auto held = [&] {
        return cameras[0]->Suspended == 1 && cameras[1]->Suspended == 0 &&
               cameras[1]->FrameCount > before + 3;
    };
    EXPECT_TRUE(PumpUntil(held)) << "suspended: " << cameras[0]->Suspended << " "
                                 << cameras[1]->Suspended << ", second's pictures "
                                 << cameras[1]->FrameCount - before;
}

// A maximised camera window fills the camera area after its start, after a restart in the same
// window, after the frame style changes and after a new picture size; a restore then puts it
// where its record says, framed or frameless.
TEST_F(CameraControl, MaximisedCameraWindowStaysMaximised) {
    ASSERT_NE(Start(), nullptr);
    CameraRecord* camera = AddCamera("--password other");
    camera->X = 30;
    camera->Y = 20;
    camera->Maximized = 1;
    HWND client = theApp.MainFrame->m_hWndMDIClient;
    auto screenClient = [](HWND window) {
        RECT r;
        ::GetClientRect(window, &r);
        ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    auto show = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    };
    for (int frameless : {0, 1}) {
        SCOPED_TRACE(frameless ? "frameless" : "framed");
        theApp.CameraFrameLess = frameless;
        theApp.Control.StartCameras(camera->Number);
        HWND frame = ::GetParent(CameraView(*camera)->m_hWnd);
        auto fills = [&] {
            return ::IsZoomed(frame) && show(screenClient(frame)) == show(screenClient(client)) &&
                   show(screenClient(CameraView(*camera)->m_hWnd)) == show(screenClient(client));
        };
        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"start", [] {}},
            {"restart",
             [&] {
                 ASSERT_TRUE(PumpUntil([&] { return camera->Running == 0; }));
                 theApp.Control.StartCameras(camera->Number);
             }},
            {"style changed", [] { theApp.MainFrame->ToggleCameraFrameless(); }},
            {"style changed back", [] { theApp.MainFrame->ToggleCameraFrameless(); }},
            {"new size", [] { theApp.MainFrame->FixCameraSize(320); }},
        };
        for (const auto& [name, step] : steps) {
            step();
            Pump(50);
            EXPECT_TRUE(fills()) << name << ": " << show(screenClient(frame)) << ", picture "
                                 << show(screenClient(CameraView(*camera)->m_hWnd)) << " in "
                                 << show(screenClient(client))
                                 << (::IsZoomed(frame) ? "" : ", not maximised");
        }
        EXPECT_EQ(camera->Maximized, 1);
        ::SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(frame), 0);
        Pump(50);
        EXPECT_FALSE(::IsZoomed(frame));
        EXPECT_EQ(camera->Maximized, 0);
        RECT outer;
        ::GetWindowRect(frame, &outer);
        ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&outer), 2);
        RECT picture = screenClient(CameraView(*camera)->m_hWnd);
        EXPECT_EQ(outer.left, 30);
        EXPECT_EQ(outer.top, 20);
        EXPECT_EQ(camera->X, 30);
        EXPECT_EQ(camera->Y, 20);
        EXPECT_EQ(camera->Cx, 320);
        EXPECT_EQ(camera->Cy, 240);
        EXPECT_EQ(picture.right - picture.left, 320);
        EXPECT_EQ(picture.bottom - picture.top, 240);
        theApp.Control.StopCameras(camera->Number);
        camera->Maximized = 1;
    }
}

// Camera windows stored wholly outside the camera area (a main window smaller now, monitors
// gone) open inside it, their picture size kept; one partly inside stays where it was.
TEST_F(CameraControl, CameraWindowsStoredOutOfReachOpenInside) {
    ASSERT_NE(Start(), nullptr);
    CameraRecord* distant = AddCamera("--password other");
    CameraRecord* left = AddCamera("--password other");
    CameraRecord* partly = AddCamera("--password other");
    distant->X = distant->Y = 5000;
    left->X = -3000;
    left->Y = 0;
    partly->X = -100;
    partly->Y = 10;
    theApp.Control.StartCameras(0);
    HWND client = theApp.MainFrame->m_hWndMDIClient;
    RECT area;
    ::GetClientRect(client, &area);
    for (CameraRecord* camera : {distant, left, partly}) {
        SCOPED_TRACE(camera->Name);
        HWND frame = ::GetParent(CameraView(*camera)->m_hWnd);
        RECT r;
        ::GetWindowRect(frame, &r);
        ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, camera->X);
        EXPECT_EQ(r.top, camera->Y);
        if (camera == partly) {
            EXPECT_EQ(r.left, -100);
            EXPECT_EQ(r.top, 10);
        } else {
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, std::max(area.right, r.right - r.left));
            EXPECT_LE(r.bottom, std::max(area.bottom, r.bottom - r.top));
        }
        RECT picture;
        ::GetClientRect(CameraView(*camera)->m_hWnd, &picture);
        EXPECT_EQ(picture.right, 160);
        EXPECT_EQ(picture.bottom, 120);
    }
}

// The "Fi&x size" presets, from the Window menu and from the camera-area popup, resize every
// camera window to the 4:3 picture size and leave the status bar's text alone.
TEST_F(CameraControl, FixSizeResizesEveryCameraWindow) {
    ASSERT_NE(Start(), nullptr);
    CameraRecord* first = AddCamera("--size 160x120");
    CameraRecord* second = AddCamera("--size 160x120");
    theApp.Control.StartCameras(0);
    ASSERT_EQ(CameraWindows(), 2);
    theApp.MainFrame->SetStatusText("kept");

    HMENU window = ::GetSubMenu(::GetMenu(theApp.MainFrame->m_hWnd), 3);
    HMENU fix = nullptr;
    for (int i = 0; i < ::GetMenuItemCount(window) && !fix; ++i)
        if (HMENU sub = ::GetSubMenu(window, i);
            sub && ::GetMenuItemID(sub, 0) == ID_WINDOW_SIZE_640)
            fix = sub;
    ASSERT_NE(fix, nullptr);
    theApp.MainFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(fix), 0);
    for (UINT id : {ID_WINDOW_SIZE_640, ID_WINDOW_SIZE_320, ID_WINDOW_SIZE_160})
        EXPECT_FALSE(::GetMenuState(fix, id, MF_BYCOMMAND) & MF_GRAYED) << id;

    auto pictureSize = [](const CameraRecord* camera) {
        RECT client = {};
        ::GetClientRect(CameraView(*camera)->m_hWnd, &client);
        return std::make_pair(client.right, client.bottom);
    };
    struct Case {
        HWND target;
        UINT command;
        int width, height;
    };
    const Case cases[] = {
        {theApp.MainFrame->m_hWnd, ID_WINDOW_SIZE_640, 640, 480},
        {theApp.MainFrame->m_hWnd, ID_WINDOW_SIZE_320, 320, 240},
        {theApp.MainFrame->m_hWndMDIClient, ID_POPUP_SIZE_160, 160, 120},
        {theApp.MainFrame->m_hWndMDIClient, ID_POPUP_SIZE_640, 640, 480},
        {theApp.MainFrame->m_hWnd, ID_WINDOW_SIZE_160, 160, 120},
    };
    for (const Case& c : cases) {
        ::SendMessageA(c.target, WM_COMMAND, c.command, 0);
        for (const CameraRecord* camera : {first, second}) {
            EXPECT_EQ(camera->Cx, c.width) << c.command;
            EXPECT_EQ(camera->Cy, c.height) << c.command;
            EXPECT_EQ(pictureSize(camera), std::make_pair(LONG{c.width}, LONG{c.height}))
                << c.command;
        }
    }
    EXPECT_EQ(first->X, 0);
    EXPECT_EQ(second->X, 200);
    EXPECT_EQ(theApp.MainFrame->StatusBar.GetPaneText(0), "kept");
}

// Pictures from camsim reach their windows through the real workers: the red corner mark of
// camsim's picture sits top left, and top right for the mirrored camera, scaled to the window.
TEST_F(CameraControl, LivePicturesShowInTheirWindows) {
    ASSERT_NE(Start(), nullptr);
    // At a camera's pace, not as fast as loopback allows: paints come only between pictures.
    CameraRecord* plain = AddCamera("--size 160x120 --fps-cap 20");
    CameraRecord* mirrored = AddCamera("--size 160x120 --fps-cap 20");
    for (CameraRecord* camera : {plain, mirrored}) {
        camera->Cx = 320;
        camera->Cy = 240;
    }
    mirrored->X = 340;
    mirrored->FlipH = 1;
    theApp.Control.StartCameras(0);
    auto red = [](const CameraRecord* camera, int x, int y) {
        HDC dc = ::GetDC(CameraView(*camera)->m_hWnd);
        COLORREF color = ::GetPixel(dc, x, y);
        ::ReleaseDC(CameraView(*camera)->m_hWnd, dc);
        return GetRValue(color) > 180 && GetGValue(color) < 90 && GetBValue(color) < 90;
    };
    EXPECT_TRUE(PumpUntil([&] { return red(plain, 15, 15) && red(mirrored, 304, 15); }))
        << plain->FrameCount << " and " << mirrored->FrameCount << " pictures";
    // The mark is an eighth of the picture's shorter side: 30 pixels at this scale.
    EXPECT_TRUE(red(plain, 15, 15));
    EXPECT_FALSE(red(plain, 304, 15));
    EXPECT_TRUE(red(mirrored, 304, 15));
    EXPECT_FALSE(red(mirrored, 15, 15));
    EXPECT_FALSE(red(plain, 15, 224));
}

} // namespace
} // namespace mainwndtest
