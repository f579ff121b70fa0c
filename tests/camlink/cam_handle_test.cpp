// The camera worker end to end: real Windows Sockets against camsim on loopback, real views.
#include "alloc_counter.h"
#include "camera_rig.h"

#include "camlink/cam_handle.h"
#include "camlink/camera_messages.h"
#include "camlink/status_text.h"
#include "tests/support/camsim_client.h"
#include "tests/support/message_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using testsupport::WaitUntil;

// A port on which nothing listens: bound, then closed again. Camera ports are 1..32767.
int ClosedPort() {
    for (int port = 32767 - static_cast<int>(::GetCurrentProcessId() % 2000);; --port) {
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool free = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::closesocket(s);
        if (free)
            return port;
    }
}

bool WaitFrames(CameraRig& rig, int count, int timeoutMs = 20000) {
    bool arrived = PumpRigsUntil([&] { return rig.Record.FrameCount >= count; }, timeoutMs);
    rig.Pump();
    return arrived;
}

// Every reason a connection can end with, each from its real cause. The cases run side by side:
// several of them wait out the 10-second receive time-out, one the 30 seconds a picture has.
TEST(CameraWorker, EveryEndReasonFromItsCause) {
    struct Case {
        std::string Args; // camsim arguments; empty: no camsim
        std::string Reason;
        std::string User = "admin";
        std::string Password = "admin";
        std::string Host = "127.0.0.1";
        int Port = 0; // without camsim; 5000 when 0
        bool LoginSeen = true;
    };
    std::vector<Case> cases = {
        {"--fault greeting:119", "Unexpected camera message: 77 "},
        {"--max-clients 0", "Maximum number of clients exceeded"},
        {"--password other", "User authentication failed"},
        {"--fault login:999", "UserAuthentication: Unexpected message from camera (999)"},
        {"--fault header-code:131", "Unexpected message (131), expected IMAGE_OK"},
        {"--fault too-long:100001", "ImageDataLength too long (100001)"},
        {"--fault bad-start --fault-after 2", "Jpeg image start != FFD8"},
        {"--fault bad-end --fault-after 2", "Jpeg image end != FFD9"},
        {"--fault half-header", "Timeout while retrieving data from camera"},
        {"--fault close-mid-picture --fault-after 1", "Timeout while retrieving data from camera"},
        {"--fault silent", "Timeout while retrieving data from camera"},
        {"--fault trickle:11", "Timeout while retrieving data from camera"},
        // A byte a second keeps the camera from falling silent, not its picture from being late.
        {"--fault trickle:1", "Timeout while retrieving data from camera"},
        {"--fault unanswered",
         "Connect error: A connection attempt failed because the connected party did not "
         "properly respond after a period of time, or established connection failed because "
         "connected host has failed to respond",
         "admin", "admin", "127.0.0.1", 0, false},
        {"", "Getaddrinfo error: No such host is known", "admin", "admin", "nosuchhost.invalid"},
        {"",
         "Connect error: No connection could be made because the target machine actively "
         "refused it",
         "admin", "admin", "127.0.0.1", ClosedPort()},
        {"--name long-user", "User ID and/or Password too long (> 15 / 10)", "abcdefghijklmnop",
         "admin", "127.0.0.1", 0, false},
        {"--name long-password", "User ID and/or Password too long (> 15 / 10)", "admin",
         "0123456789a", "127.0.0.1", 0, false},
        // An empty address would resolve to this computer, where camsim listens.
        {"--name no-address",
         "No IP address or host name is set for this camera; enter one in Camera Setup", "admin",
         "admin", "", 0, false},
        {"", "Port 40000 is out of range (1 to 32767)", "admin", "admin", "127.0.0.1", 40000},
        // A stored 65536 keeps its low 16 bits, as a camera stored without a port reads.
        {"", "Port 0 is out of range (1 to 32767)", "admin", "admin", "127.0.0.1", 65536},
    };
    std::vector<std::unique_ptr<SimCamera>> sims;
    std::vector<std::unique_ptr<CameraRig>> rigs;
    std::vector<CameraRig*> all;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        sims.push_back(c.Args.empty() ? nullptr : std::make_unique<SimCamera>(c.Args));
        rigs.push_back(std::make_unique<CameraRig>("cam" + std::to_string(i)));
        int port = sims.back() ? sims.back()->Port() : (c.Port ? c.Port : 5000);
        rigs.back()->Configure(port, c.User, c.Password, c.Host);
        rigs.back()->Start();
        all.push_back(rigs.back().get());
    }
    EXPECT_TRUE(WaitAllEnded(all, 60000));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        CameraRig& rig = *rigs[i];
        SCOPED_TRACE(c.Args + " / " + c.Host);
        if (!rig.Ended()) {
            ADD_FAILURE() << "still running, showing \"" << rig.StatusText() << "\"";
            continue;
        }
        DWORD code = 0;
        ::GetExitCodeThread(rig.Thread, &code);
        EXPECT_EQ(code, 1u);
        EXPECT_EQ(rig.Record.Running, 0);
        EXPECT_EQ(rig.StatusText(), Report(rig.Record.Name, c.Reason));
        ASSERT_FALSE(rig.Statuses.empty());
        EXPECT_EQ(rig.Statuses.front(), "Starting...");
        // Whatever was taken for a picture is back in the pool.
        EXPECT_EQ(rig.View.FramePool().Outstanding(), 0);
        if (sims[i] && !c.LoginSeen) {
            EXPECT_EQ(sims[i]->Count("login"), 0);
        }
    }
}

// The start of a connection: the worker is connecting from its first moment, says so only
// into an open window, and waits for a slow camera as long as its receive time-out allows.
TEST(CameraWorker, StartOfAConnection) {
    SimCamera silent("--fault silent");
    SimCamera slow("--delay 5000");
    SimCamera plain("");
    CameraRig waiting("waiting"), served("served"), closed("closed");
    waiting.Configure(silent.Port());
    served.Configure(slow.Port());
    closed.Configure(plain.Port());
    waiting.Start();
    served.Start();
    closed.Start(false);
    // No greeting yet: the view shows the status panel with "Starting...".
    EXPECT_TRUE(PumpRigsUntil([&] { return waiting.StatusText() == "Starting..."; }))
        << waiting.StatusText();
    EXPECT_EQ(waiting.Record.Connecting, 1);
    // Each answer of the slow camera takes 5 s, half the receive time-out.
    EXPECT_TRUE(
        PumpRigsUntil([&] { return served.Record.FrameCount >= 1 || served.Ended(); }, 40000));
    EXPECT_EQ(served.Record.FrameCount, 1) << served.StatusText();
    EXPECT_FALSE(served.Ended());
    // A worker whose window is not open posts pictures but no status.
    EXPECT_TRUE(PumpRigsUntil([&] { return closed.Record.FrameCount > 0 || closed.Ended(); }))
        << closed.StatusText();
    closed.Pump();
    EXPECT_TRUE(closed.Statuses.empty());
    for (CameraRig* rig : {&waiting, &served, &closed})
        rig->Record.StopRequest = 1;
}

TEST(CameraWorker, LongestCredentialsAndLargestPictureAreAccepted) {
    SimCamera sim("--user abcdefghijklmno --password 0123456789 --fault max-length");
    CameraRig rig;
    rig.Configure(sim.Port(), "abcdefghijklmno", "0123456789");
    rig.Start();
    ASSERT_TRUE(WaitFrames(rig, 3)) << rig.StatusText();
    EXPECT_EQ(rig.Record.Connecting, 0);
    EXPECT_EQ(rig.Stop(), 0u);
    EXPECT_EQ(rig.Record.Running, 0);
    // Padded to the limit, counted in full.
    EXPECT_EQ(rig.Record.BytesReceived, 100000LL * rig.Record.FrameCount);
    for (int length : rig.FrameLengths)
        EXPECT_LT(length, 100000);
}

TEST(CameraWorker, TrailingZerosAreTrimmedButCounted) {
    SimCamera sim("--fault trailing-zeros:3");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Start();
    ASSERT_TRUE(WaitFrames(rig, 4)) << rig.StatusText();
    ASSERT_EQ(rig.Stop(), 0u);
    // camsim's log reaches us through its broker, a moment after the pictures.
    ASSERT_TRUE(sim.Session.WaitForCount("picture", rig.Record.FrameCount, 20000));
    std::vector<int> sent;
    for (const camsim::Event& event : sim.Session.Events())
        if (event.name == "picture" && event.args.size() >= 2)
            sent.push_back(std::stoi(event.args[1]));
    ASSERT_GE(sent.size(), rig.FrameLengths.size());
    int64_t total = 0;
    for (size_t i = 0; i < rig.FrameLengths.size(); ++i) {
        EXPECT_EQ(rig.FrameLengths[i], sent[i] - 3) << i;
        total += sent[i];
    }
    EXPECT_EQ(rig.Record.BytesReceived, total);
}

TEST(CameraWorker, FailedCheckReturnsItsBufferForTheNextPicture) {
    // Every picture fails its end check, so the worker only ever holds one buffer at a time.
    SimCamera sim("--fault bad-end");
    CameraRig rig;
    rig.Configure(sim.Port());
    int64_t before = alloc_counter::LiveFrameBuffers();
    rig.Start();
    ASSERT_TRUE(rig.WaitEnd());
    EXPECT_EQ(rig.StatusText(), Report("cam", "Jpeg image end != FFD9"));
    EXPECT_TRUE(rig.FrameBuffers.empty());
    EXPECT_EQ(rig.View.FramePool().Outstanding(), 0);
    EXPECT_EQ(rig.View.FramePool().FreeCount(), 1);
    EXPECT_EQ(alloc_counter::LiveFrameBuffers() - before, 1);
    // The camera starts again: its picture goes into the same buffer.
    rig.Start();
    ASSERT_TRUE(rig.WaitEnd());
    EXPECT_EQ(rig.View.FramePool().FreeCount(), 1);
    EXPECT_EQ(alloc_counter::LiveFrameBuffers() - before, 1);
    // Failed pictures are not counted.
    EXPECT_EQ(rig.Record.FrameCount, 0);
    EXPECT_EQ(rig.Record.BytesReceived, 0);
}

TEST(CameraWorker, TwoWorkersOfOneRecordAddToItsTotals) {
    SimCamera sim("--fault bad-end --fault-after 1");
    CameraRig rig;
    rig.Configure(sim.Port());
    for (int run = 0; run < 2; ++run) {
        rig.Start();
        ASSERT_TRUE(rig.WaitEnd());
    }
    // Each connection's first picture is good; the second fails.
    EXPECT_EQ(rig.Record.FrameCount, 2);
    ASSERT_TRUE(sim.Session.WaitForCount("picture", 4, 20000));
    int64_t good = 0;
    for (const camsim::Event& event : sim.Session.Events())
        if (event.name == "picture" && event.args.size() >= 2 && event.args[0] == "1")
            good += std::stoi(event.args[1]);
    EXPECT_EQ(rig.Record.BytesReceived, good);
    EXPECT_EQ(rig.View.FramePool().Outstanding(), 0);
}

TEST(CameraWorker, SlowViewKeepsItsPostedBuffersThenDestructorFreesThem) {
    int64_t before = alloc_counter::LiveFrameBuffers();
    {
        SimCamera sim("");
        CameraRig rig;
        rig.Configure(sim.Port());
        rig.Start();
        // The view handles nothing until the worker has ended, which waits at the bound.
        ASSERT_TRUE(WaitUntil([&] {
            return rig.Record.FrameCount >= FRAMES_IN_FLIGHT_BEFORE_FIRST_RETURN || rig.Ended();
        })) << rig.StatusText();
        RequestCameraStop(&rig.Record);
        ASSERT_EQ(::WaitForSingleObject(rig.Thread, 20000), WAIT_OBJECT_0);
        const int posted = rig.Record.FrameCount;
        EXPECT_EQ(posted, FRAMES_IN_FLIGHT_BEFORE_FIRST_RETURN);
        rig.Pump();
        EXPECT_EQ(rig.FrameBuffers.size(), static_cast<size_t>(posted));
        EXPECT_EQ(rig.View.FramePool().FreeCount(), posted);
        EXPECT_EQ(alloc_counter::LiveFrameBuffers(), before + posted);
    }
    EXPECT_EQ(alloc_counter::LiveFrameBuffers(), before);
}

std::vector<int> OutstandingReports;

TEST(BufferPool, DestroyedWithBuffersOutSaysHowMany) {
    OutstandingReports.clear();
    CLumoBufMgr::OutstandingAtEnd = [](int outstanding) {
        OutstandingReports.push_back(outstanding);
    };
    FrameBuffer* kept = nullptr;
    {
        CLumoBufMgr pool;
        kept = pool.Get();
        pool.Put(pool.Get());
    }
    {
        CLumoBufMgr pool;
        pool.Put(pool.Get());
    }
    CLumoBufMgr::OutstandingAtEnd = nullptr;
    delete kept; // nobody could give it back
    EXPECT_EQ(OutstandingReports, std::vector<int>{1});
}

// The view handles the first picture alone, while the worker waits with it out.
void HandleFirstPicture(CameraRig& rig) {
    MSG msg;
    ASSERT_TRUE(WaitUntil([&] {
        return ::PeekMessageA(&msg, rig.View.m_hWnd, WM_CAMERA_FRAME, WM_CAMERA_FRAME, PM_REMOVE) !=
               0;
    })) << rig.StatusText();
    rig.Note(msg);
    ::DispatchMessageA(&msg);
}

// The first picture handed back, and the two after it held by the view.
constexpr int PicturesAtTheBound = FRAMES_IN_FLIGHT_BEFORE_FIRST_RETURN + MAX_FRAMES_IN_FLIGHT;

TEST(CameraWorker, OnePictureInFlightUntilTheViewGivesOneBackThenTwo) {
    SimCamera sim("");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Start();
    // A view that handles nothing: the worker stops at the bound and stays there, where a camera
    // that answers at once would have taken it far past the bound in that time.
    ASSERT_TRUE(WaitUntil([&] {
        return rig.Record.FrameCount >= FRAMES_IN_FLIGHT_BEFORE_FIRST_RETURN;
    })) << rig.StatusText();
    ::Sleep(1000);
    EXPECT_EQ(rig.Record.FrameCount, FRAMES_IN_FLIGHT_BEFORE_FIRST_RETURN);
    EXPECT_EQ(rig.View.FramePool().Outstanding(), FRAMES_IN_FLIGHT_BEFORE_FIRST_RETURN);
    // Once the view has given the first back, the bound is two.
    HandleFirstPicture(rig);
    ASSERT_TRUE(WaitUntil([&] { return rig.Record.FrameCount >= PicturesAtTheBound; }))
        << rig.StatusText();
    ::Sleep(1000);
    EXPECT_EQ(rig.Record.FrameCount, PicturesAtTheBound);
    EXPECT_EQ(rig.View.FramePool().Outstanding(), MAX_FRAMES_IN_FLIGHT);
    EXPECT_FALSE(rig.Ended());
    // ...and goes on as the view catches up.
    ASSERT_TRUE(WaitFrames(rig, 50));
    EXPECT_LE(rig.View.FramePool().Outstanding(), MAX_FRAMES_IN_FLIGHT);
    rig.Stop();
}

// Long pauses between the looks of a waiting worker; what ends a wait at the bound sooner is
// the wake of a returned buffer or of the stop.
struct LongPauses {
    explicit LongPauses(int ms) { CameraWorkerIdlePauseMs = ms; }
    ~LongPauses() { CameraWorkerIdlePauseMs = 500; }
};

// The worker at the bound once the view holds its pictures and the camera has nothing asked of
// it: the pictures are there, the next request is not.
void ReachTheBound(CameraRig& rig, SimCamera& sim) {
    HandleFirstPicture(rig);
    ASSERT_TRUE(WaitUntil([&] { return rig.Record.FrameCount >= PicturesAtTheBound; }))
        << rig.StatusText();
    ASSERT_TRUE(WaitUntil([&] { return sim.Count("picture") >= PicturesAtTheBound; }));
    ASSERT_EQ(sim.Requests().size(), static_cast<size_t>(PicturesAtTheBound));
}

// The controller stops its workers without handling their views' messages: a worker waiting
// for the view to give a buffer back must end on the stop request alone.
TEST(CameraWorker, StopRequestEndsTheWaitAtTheBound) {
    LongPauses pauses(60000);
    SimCamera sim("");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Start();
    ReachTheBound(rig, sim);
    RequestCameraStop(&rig.Record);
    ASSERT_EQ(::WaitForSingleObject(rig.Thread, 20000), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeThread(rig.Thread, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(rig.Record.FrameCount, PicturesAtTheBound);
}

// Hidden while at the bound, the worker fetches nothing more when the view catches up: it idles
// until the camera is seen again.
TEST(CameraWorker, HiddenAtTheBoundIdlesInsteadOfFetching) {
    // Longer than the look below, short enough for the idle wait's pauses to end the test.
    LongPauses pauses(3000);
    SimCamera sim("");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Start();
    ReachTheBound(rig, sim);
    rig.Record.Minimized = 1;
    rig.PumpFor(1500);
    EXPECT_EQ(rig.View.FramePool().Outstanding(), 0);
    EXPECT_EQ(sim.Requests().size(), static_cast<size_t>(PicturesAtTheBound));
    rig.Record.Minimized = 0;
    EXPECT_TRUE(PumpRigsUntil([&] { return rig.Record.FrameCount > PicturesAtTheBound; }))
        << rig.StatusText();
    EXPECT_EQ(rig.Stop(), 0u);
}

TEST(CameraWorker, FailedPostReturnsTheBuffer) {
    SimCamera sim("");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Start();
    ASSERT_TRUE(WaitFrames(rig, 3));
    // The window goes, the pool stays: from now on every post fails.
    ::DestroyWindow(rig.View.m_hWnd);
    const int destroyedAt = rig.Record.FrameCount;
    ASSERT_TRUE(WaitUntil([&] { return rig.Record.FrameCount > destroyedAt + 1; }));
    int outstanding = rig.View.FramePool().Outstanding();
    int frames = rig.Record.FrameCount;
    // Without the buffers coming back the worker would stop at the bound.
    EXPECT_TRUE(WaitUntil([&] { return rig.Record.FrameCount > frames + MAX_FRAMES_IN_FLIGHT; }))
        << rig.Record.FrameCount - frames << " pictures";
    EXPECT_LE(rig.View.FramePool().Outstanding(), outstanding + 1);
    rig.Record.StopRequest = 1;
    ASSERT_EQ(::WaitForSingleObject(rig.Thread, 20000), WAIT_OBJECT_0);
    // Every buffer came back, also those posted while the window went.
    EXPECT_EQ(rig.View.FramePool().Outstanding(), 0);
}

// A camera that keeps its connection alive with a byte now and then never trips the receive
// time-out, one that never greets waits it out, and one that never answers the connection
// request waits out the connect's: whichever, a stop ends the worker at once, as a stop, with
// whatever buffer it held back in the pool.
TEST(CameraWorker, StopIsSeenInAnyWait) {
    struct Case {
        std::string Args;
        std::string WaitFor; // camsim's event after which the worker waits; empty: none comes
    };
    const Case cases[] = {{"--fault trickle:3", "request"},
                          {"--fault silent", "connect"},
                          {"--fault unanswered", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        SimCamera sim(c.Args);
        CameraRig rig;
        rig.Configure(sim.Port());
        rig.Start();
        if (!c.WaitFor.empty()) {
            ASSERT_TRUE(sim.Session.WaitForCount(c.WaitFor, 1, 20000));
        }
        rig.PumpFor(500);
        ASSERT_FALSE(rig.Ended()) << rig.StatusText();
        int64_t stopAt = NowMs();
        DWORD code = rig.Stop(5000);
        EXPECT_EQ(code, 0u) << rig.StatusText();
        EXPECT_LT(NowMs() - stopAt, 5000);
        EXPECT_EQ(rig.Record.Running, 0);
        EXPECT_EQ(rig.StatusText(), "Starting...");
        EXPECT_EQ(rig.View.FramePool().Outstanding(), 0);
    }
}

// A worker waiting for a camera's bytes wakes for the stop itself, not at the next look after
// a while: stopped at moments spread over a quarter second after the wait began, it ends at
// once each time. (A wait in slices of 250 ms would end 50 to 250 ms after the stop.)
TEST(CameraWorker, StopEndsAWaitForDataAtOnce) {
    std::vector<int64_t> stops;
    for (int k = 0; k < 5; ++k) {
        SimCamera sim("--fault silent");
        CameraRig rig;
        rig.Configure(sim.Port());
        rig.Start();
        rig.PumpFor(1000 + 50 * k);
        ASSERT_FALSE(rig.Ended()) << rig.StatusText();
        int64_t stopAt = NowMs();
        RequestCameraStop(&rig.Record);
        ASSERT_EQ(::WaitForSingleObject(rig.Thread, 20000), WAIT_OBJECT_0);
        stops.push_back(NowMs() - stopAt);
        DWORD code = 1;
        ::GetExitCodeThread(rig.Thread, &code);
        EXPECT_EQ(code, 0u);
    }
    std::vector<int64_t> sorted = stops;
    std::sort(sorted.begin(), sorted.end());
    // Slices would put the median at 100 ms or more, whatever their phase; the median leaves out
    // the odd late wake-up of a loaded machine.
    EXPECT_LT(sorted[2], 80) << ::testing::PrintToString(stops) << " ms";
}

// A worker that looked at its window just before the window went posts into a queue the view
// has already taken back: the post either waits for the view or lands before its reclaim.
TEST(CameraWorker, PostRacingTheWindowsEndIsNotLost) {
    static HANDLE atPost = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    static HANDLE postNow = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    static std::atomic<bool> armed{false};
    static HWND viewWindow = nullptr;
    ::ResetEvent(atPost);
    ::ResetEvent(postNow);
    SimCamera sim("--size 160x120");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Record.Speed = 5;
    viewWindow = rig.View.m_hWnd;
    CLumoBufMgr::BeforePost = [] {
        if (!armed.exchange(false))
            return;
        ::SetEvent(atPost);
        // Long enough for the view's end to pass its reclaim, unless it waits for this post.
        ::WaitForSingleObject(postNow, 3000);
    };
    // Right after the view's WM_NCDESTROY, while its window still takes posts.
    HHOOK hook = ::SetWindowsHookExA(
        WH_CALLWNDPROCRET,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
            if (code == HC_ACTION && call->message == WM_NCDESTROY && call->hwnd == viewWindow) {
                ::SetEvent(postNow);
                MSG queued;
                for (DWORD end = ::GetTickCount() + 2000;
                     !::PeekMessageA(&queued, viewWindow, WM_CAMERA_FRAME, WM_CAMERA_FRAME,
                                     PM_NOREMOVE) &&
                     static_cast<LONG>(::GetTickCount() - end) < 0;)
                    ::Sleep(1);
            }
            return ::CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    rig.Start();
    ASSERT_TRUE(WaitFrames(rig, 2)) << rig.StatusText();
    armed = true;
    ASSERT_EQ(::WaitForSingleObject(atPost, 20000), WAIT_OBJECT_0);
    ::DestroyWindow(rig.View.m_hWnd);
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(rig.Stop(), 0u);
    CLumoBufMgr::BeforePost = nullptr;
    EXPECT_EQ(rig.View.FramePool().Outstanding(), 0);
}

TEST(CameraWorker, ReportTextsAreReclaimedAcrossRestarts) {
    int port = ClosedPort();
    int before = LiveReportTexts();
    {
        CameraRig rig;
        rig.Configure(port);
        for (int i = 0; i < 30; ++i) {
            rig.Start();
            ASSERT_TRUE(rig.WaitEnd());
            ASSERT_EQ(rig.StatusText().rfind("Camera \"cam\" stopped:\nConnect error: ", 0), 0u);
            // The view keeps the report it shows, and only that one.
            EXPECT_EQ(LiveReportTexts(), before + 1);
        }
    }
    EXPECT_EQ(LiveReportTexts(), before);
}

// A window that no longer takes posts, while the record still says it is open: the report that
// cannot be handed over stays the worker's, and goes with it.
TEST(CameraWorker, ReportThatCannotBePostedIsFreed) {
    int before = LiveReportTexts();
    CameraRig rig;
    rig.Configure(ClosedPort());
    rig.View.FramePool().SetTargetWindow(nullptr);
    rig.Start();
    ASSERT_TRUE(rig.WaitEnd());
    ASSERT_EQ(rig.Record.WindowOpen, 1);
    EXPECT_TRUE(rig.Statuses.empty());
    EXPECT_EQ(LiveReportTexts(), before);
}

TEST(CameraWorker, NoHeapAllocationPerPicture) {
    SimCamera sim("");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.FrameLengths.reserve(100000);
    rig.FrameBuffers.reserve(100000);
    rig.Start();
    ASSERT_TRUE(WaitFrames(rig, 20));
    int64_t allocations = alloc_counter::Allocations();
    int64_t buffers = alloc_counter::FrameBufferAllocations();
    int frames = rig.Record.FrameCount;
    ASSERT_TRUE(WaitFrames(rig, frames + 1000, 60000)) << rig.StatusText();
    // The pool may still grow when the view falls behind for a moment, up to its bound; nothing
    // else is allocated.
    int64_t grown = alloc_counter::FrameBufferAllocations() - buffers;
    EXPECT_EQ(alloc_counter::Allocations() - allocations, grown)
        << "over " << rig.Record.FrameCount - frames << " pictures";
    EXPECT_LE(alloc_counter::LiveFrameBuffers(), MAX_FRAMES_IN_FLIGHT + 1);
    rig.Stop();
}

TEST(SocketErrorText, FallbackBelongsToTheAskingThread) {
    CCamHandle handle;
    ::WSASetLastError(10011);
    EXPECT_STREQ(handle.GetSocketErrorText(), "Unknown socket error: 10011");
    ::WSASetLastError(10061);
    EXPECT_STREQ(handle.GetSocketErrorText(),
                 "No connection could be made because the target machine actively refused it");

    // Two threads ask at the same moment, each for its own unknown code.
    std::atomic<int> ready{0};
    std::string texts[2];
    auto ask = [&](int index, int code) {
        CCamHandle own;
        ::WSASetLastError(code);
        ready.fetch_add(1);
        while (ready.load() < 2)
            ;
        const char* text = own.GetSocketErrorText();
        ::Sleep(50);
        texts[index] = text;
    };
    std::thread first(ask, 0, 10001), second(ask, 1, 10002);
    first.join();
    second.join();
    EXPECT_EQ(texts[0], "Unknown socket error: 10001");
    EXPECT_EQ(texts[1], "Unknown socket error: 10002");
}

} // namespace
