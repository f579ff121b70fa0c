// Frame pacing and the idle wait, measured against camsim's request log with tolerance.
#include "camera_rig.h"

#include "camlink/cam_handle.h"
#include "tests/support/camsim_client.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

double RequestsPerSecond(const std::vector<int64_t>& times) {
    if (times.size() < 2)
        return 0;
    return 1000.0 * static_cast<double>(times.size() - 1) /
           static_cast<double>(times.back() - times.front());
}

TEST(Pacing, SpeedCapsTheRequestRate) {
    struct Case {
        int Speed;
        std::string Camera;
        double Low, High; // requests per second
    } cases[] = {
        {1, "", 0.9, 1.1},
        {2, "", 1.8, 2.2},
        {5, "", 4.5, 5.5},
        {10, "", 9.0, 11.0},
        // No limit: as fast as the camera answers.
        {0, "--fps-cap 40", 32, 42},
        // A camera slower than the limit (150 ms a picture) gets no pause on top of its time.
        {10, "--delay 150", 5.6, 6.8},
    };
    std::vector<std::unique_ptr<SimCamera>> sims;
    std::vector<std::unique_ptr<CameraRig>> rigs;
    for (const Case& c : cases) {
        sims.push_back(std::make_unique<SimCamera>(c.Camera));
        rigs.push_back(std::make_unique<CameraRig>());
        rigs.back()->Configure(sims.back()->Port());
        rigs.back()->Record.Speed = c.Speed;
        rigs.back()->Start();
    }
    int64_t start = NowMs();
    while (NowMs() - start < 4500) {
        for (auto& rig : rigs)
            rig->Pump();
        ::Sleep(5);
    }
    for (size_t i = 0; i < rigs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("Speed " + std::to_string(c.Speed) + " " + c.Camera);
        EXPECT_EQ(rigs[i]->Stop(), 0u) << rigs[i]->StatusText();
        // The first second holds the connection's start.
        std::vector<int64_t> times = sims[i]->RequestsAfter(start + 1000);
        double rate = RequestsPerSecond(times);
        EXPECT_GE(rate, c.Low) << times.size() << " requests";
        EXPECT_LE(rate, c.High) << times.size() << " requests";
    }
}

TEST(Pacing, UnlimitedSpeedHasNoPause) {
    SimCamera sim("");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Start();
    rig.PumpFor(1500);
    rig.Stop();
    // Far above any limit the setup offers.
    EXPECT_GT(RequestsPerSecond(sim.Requests()), 100.0);
}

// Each flag that hides the picture: the worker stops after the current picture and resumes
// within 500 ms once the flag clears.
TEST(IdleWait, HiddenPictureIsNotFetched) {
    enum Flag { Minimized, MainWindowHidden, Suspended };
    for (Flag flag : {Minimized, MainWindowHidden, Suspended}) {
        SCOPED_TRACE(flag);
        SimCamera sim("");
        CameraRig rig;
        rig.Configure(sim.Port());
        rig.Record.Speed = 10;
        rig.Start();
        rig.PumpFor(500);
        ASSERT_GT(rig.Record.FrameCount, 0) << rig.StatusText();
        auto set = [&](int value) {
            switch (flag) {
            case Minimized:
                rig.Record.Minimized = value;
                break;
            case MainWindowHidden:
                rig.MainWindowHidden = value;
                break;
            case Suspended:
                rig.Record.Suspended = value;
                break;
            }
        };
        int64_t hiddenAt = NowMs();
        set(1);
        rig.PumpFor(1500);
        // At most the request already under way when the flag was set.
        EXPECT_LE(sim.RequestsAfter(hiddenAt).size(), 1u);
        int64_t shownAt = NowMs();
        set(0);
        rig.PumpFor(800);
        std::vector<int64_t> after = sim.RequestsAfter(shownAt);
        ASSERT_FALSE(after.empty());
        EXPECT_LE(after.front() - shownAt, 600);
        rig.Stop();
    }
}

// The wait while hidden is capped (240 pauses), so a camera never hidden from its worker for
// good is looked at again. Pauses of 5 ms make the cap 1.2 s.
TEST(IdleWait, CappedWaitFetchesAgain) {
    struct ShortPauses {
        ShortPauses() { CameraWorkerIdlePauseMs = 5; }
        ~ShortPauses() { CameraWorkerIdlePauseMs = 500; }
    } shortPauses;
    SimCamera sim("");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Record.Minimized = 1;
    rig.Start();
    rig.PumpFor(3000);
    rig.Stop();
    std::vector<int64_t> requests = sim.Requests();
    ASSERT_GE(requests.size(), 2u);
    ASSERT_LE(requests.size(), 4u);
    // Not before the cap: at least 240 pauses of 5 ms.
    EXPECT_GE(requests[1] - requests[0], 1150);
}

TEST(IdleWait, StopRequestEndsTheWaitAtOnce) {
    SimCamera sim("");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Record.Minimized = 1;
    rig.Start();
    rig.PumpFor(1200);
    // Started while hidden: the first picture still comes at once, then the wait.
    EXPECT_EQ(rig.Record.FrameCount, 1);
    EXPECT_EQ(sim.Requests().size(), 1u);
    int64_t stopAt = NowMs();
    DWORD code = rig.Stop(2000);
    EXPECT_EQ(code, 0u);
    EXPECT_LE(NowMs() - stopAt, 600);
    EXPECT_EQ(rig.Record.Running, 0);
    rig.PumpFor(200);
    EXPECT_EQ(sim.Requests().size(), 1u);
    // Stopped on request: the worker posts nothing of its own.
    EXPECT_EQ(rig.Statuses.size(), 1u);
}

} // namespace
