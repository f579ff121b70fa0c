// Frame pacing and the idle wait, measured against camsim's request log. A loaded machine only
// makes the worker later, never earlier: the caps are checked as bounds that lateness cannot
// break, and lateness itself against what the same machine manages meanwhile.
#include "camera_rig.h"

#include "camlink/cam_handle.h"
#include "tests/support/camsim_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

double RequestsPerSecond(const std::vector<int64_t>& times) {
    if (times.size() < 2)
        return 0;
    return 1000.0 * static_cast<double>(times.size() - 1) /
           static_cast<double>(times.back() - times.front());
}

int64_t Median(std::vector<int64_t> values) {
    if (values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::vector<int64_t> Intervals(const std::vector<int64_t>& times) {
    std::vector<int64_t> intervals;
    for (size_t i = 1; i < times.size(); ++i)
        intervals.push_back(times[i] - times[i - 1]);
    return intervals;
}

// For each picture camsim finished sending, the time until the next request arrived: what the
// worker took between two pictures.
std::vector<int64_t> PausesAfterPictures(SimCamera& sim) {
    std::vector<int64_t> sentAt, requestedAt;
    for (const camsim::Event& event : sim.Session.Events()) {
        if (event.name == "picture")
            sentAt.push_back(event.ms);
        else if (event.name == "request")
            requestedAt.push_back(event.ms);
    }
    std::vector<int64_t> pauses;
    for (size_t i = 0; i < sentAt.size() && i + 1 < requestedAt.size(); ++i)
        pauses.push_back(requestedAt[i + 1] - sentAt[i]);
    return pauses;
}

TEST(Pacing, SpeedCapsTheRequestRate) {
    struct Case {
        int Speed;
        double High; // requests per second
        int Requests = 6;
    } cases[] = {{1, 1.1},
                 {2, 2.2},
                 {5, 5.5},
                 {10, 11.0},
                 // Over three seconds the cap holds to within what the log's timing can tell: a
                 // worker clock that moves in coarse steps cuts every pause a little short, and
                 // the rate comes out a few per cent over the cap, which five intervals hide.
                 {10, 10.2, 32}};
    std::vector<std::unique_ptr<SimCamera>> sims;
    std::vector<std::unique_ptr<CameraRig>> rigs;
    // Small pictures: the time between requests is the worker's pause, hardly its work.
    for (const Case& c : cases) {
        sims.push_back(std::make_unique<SimCamera>("--size 160x120"));
        rigs.push_back(std::make_unique<CameraRig>());
        rigs.back()->Configure(sims.back()->Port());
        rigs.back()->Record.Speed = c.Speed;
        rigs.back()->Start();
    }
    // The first request comes with the connection's start; the intervals follow.
    ASSERT_TRUE(PumpRigsUntil(
        [&] {
            for (size_t i = 0; i < sims.size(); ++i)
                if (sims[i]->Count("request") < cases[i].Requests)
                    return false;
            return true;
        },
        30000));
    for (size_t i = 0; i < rigs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("Speed " + std::to_string(c.Speed));
        EXPECT_EQ(rigs[i]->Stop(), 0u) << rigs[i]->StatusText();
        std::vector<int64_t> times = sims[i]->Requests();
        times.erase(times.begin());
        // Never faster than the cap over the whole run (a late request can only slow it)...
        EXPECT_LE(RequestsPerSecond(times), c.High) << times.size() << " requests";
        // ...and most pauses no longer than the cap's, late wake-ups aside.
        int64_t interval = 1000 / c.Speed;
        EXPECT_LE(Median(Intervals(times)), interval + interval / 10)
            << times.size() << " requests";
    }
}

// A camera slower than the cap (700 ms a picture against 500) gets no pause on top of its time:
// the next request follows each picture at once, not after another 500 ms.
TEST(Pacing, SlowCameraGetsNoPauseOnTop) {
    SimCamera sim("--size 160x120 --delay 700");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Record.Speed = 2;
    rig.Start();
    ASSERT_TRUE(PumpRigsUntil([&] { return sim.Count("request") >= 5; }, 30000));
    rig.Stop();
    std::vector<int64_t> pauses = PausesAfterPictures(sim);
    ASSERT_GE(pauses.size(), 3u);
    EXPECT_LT(Median(pauses), 250);
}

// Without a limit the worker fetches as fast as a bare client of the same kind of camera
// fetching beside it, on the same machine at the same time: no pause of its own.
TEST(Pacing, UnlimitedSpeedHasNoPause) {
    SimCamera sim("--size 160x120"), referenceSim("--size 160x120");
    std::atomic<bool> fetching{true};
    std::atomic<int> fetched{0};
    std::string referenceError;
    std::thread reference([&] {
        camsim::RawClient client;
        std::string header, data;
        if (!client.Connect(referenceSim.Port(), 20000, &referenceError) || !client.LogIn()) {
            referenceError += " (no login)";
            return;
        }
        while (fetching && client.FetchPicture(&header, &data, 20000))
            fetched.fetch_add(1);
    });
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Start();
    // Both have started before the measured time.
    EXPECT_TRUE(PumpRigsUntil(
        [&] { return rig.Record.FrameCount > 0 && referenceSim.Count("picture") > 0; }));
    // A few hundred of the bare client's pictures make the comparison steady, however slowly
    // the machine gives them.
    int64_t from = NowMs();
    const int before = fetched;
    PumpRigsUntil([&] { return fetched - before >= 300 && NowMs() - from >= 1000; }, 30000);
    int64_t to = NowMs();
    fetching = false;
    rig.Stop();
    reference.join();
    ASSERT_TRUE(referenceError.empty()) << referenceError;
    // Everything of the measured time has reached the logs once both connections closed.
    ASSERT_TRUE(sim.Session.WaitForCount("close", 1, 20000));
    ASSERT_TRUE(referenceSim.Session.WaitForCount("close", 1, 20000));
    auto within = [&](SimCamera& s) {
        std::vector<int64_t> times = s.RequestsAfter(from);
        return std::count_if(times.begin(), times.end(), [&](int64_t ms) { return ms <= to; });
    };
    auto worker = within(sim), bare = within(referenceSim);
    EXPECT_GT(bare, 0);
    // Half the bare client's rate leaves room for the view's work on the pictures and for a
    // busy machine's share between the threads; a pause of a few milliseconds a picture falls
    // far below it.
    EXPECT_GE(2 * worker, bare) << worker << " requests of the worker against " << bare;
}

// Each flag that hides the picture: the worker stops after the current picture and resumes
// once the flag clears.
TEST(IdleWait, HiddenPictureIsNotFetched) {
    enum Flag { Minimized, MainWindowHidden, Suspended };
    for (Flag flag : {Minimized, MainWindowHidden, Suspended}) {
        SCOPED_TRACE(flag);
        SimCamera sim("--size 160x120");
        CameraRig rig;
        rig.Configure(sim.Port());
        rig.Record.Speed = 10;
        rig.Start();
        ASSERT_TRUE(PumpRigsUntil([&] { return rig.Record.FrameCount > 0 || rig.Ended(); }));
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
        set(1);
        int seen = rig.Record.FrameCount;
        rig.PumpFor(1500);
        // At most the picture already under way when the flag was set.
        EXPECT_LE(rig.Record.FrameCount, seen + 1);
        int64_t shownAt = NowMs();
        set(0);
        ASSERT_TRUE(PumpRigsUntil([&] { return !sim.RequestsAfter(shownAt).empty(); }));
        // The flag is looked at every 500 ms; waiting the pauses out to their cap would take
        // two minutes. The bound is ten pauses, so a slow machine cannot break it.
        EXPECT_LE(sim.RequestsAfter(shownAt).front() - shownAt, 5000);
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
    SimCamera sim("--size 160x120");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Record.Minimized = 1;
    rig.Start();
    // The first at once, each further one at the cap.
    ASSERT_TRUE(PumpRigsUntil([&] { return sim.Requests().size() >= 3; }, 30000));
    rig.Stop();
    std::vector<int64_t> requests = sim.Requests();
    // Not before the cap: at least 240 pauses of 5 ms.
    for (int64_t interval : Intervals(requests))
        EXPECT_GE(interval, 1150);
}

TEST(IdleWait, StopRequestEndsTheWaitAtOnce) {
    SimCamera sim("--size 160x120");
    CameraRig rig;
    rig.Configure(sim.Port());
    rig.Record.Minimized = 1;
    rig.Start();
    // Started while hidden: the first picture still comes at once, then the wait.
    ASSERT_TRUE(PumpRigsUntil([&] { return rig.Record.FrameCount > 0 || rig.Ended(); }));
    rig.PumpFor(1200);
    EXPECT_EQ(rig.Record.FrameCount, 1);
    // The stop is seen at the next 500 ms pause, where the wait would otherwise go on for two
    // minutes; 10 s is far from both.
    EXPECT_EQ(rig.Stop(10000), 0u);
    EXPECT_EQ(rig.Record.Running, 0);
    // The connection's close comes after every request it made in camsim's log.
    ASSERT_TRUE(sim.Session.WaitForCount("close", 1, 20000));
    EXPECT_EQ(sim.Requests().size(), 1u);
    // Stopped on request: the worker posts nothing of its own.
    EXPECT_EQ(rig.Statuses.size(), 1u);
}

// A camera that goes while the worker idles is not left for the next picture, up to two minutes
// away: the worker watches the connection meanwhile and reports its end as a receive would. One
// camera ends during the wait, one closes right behind its picture, before the wait began.
TEST(IdleWait, CameraThatEndsMeanwhileEndsTheConnectionAtOnce) {
    struct Case {
        std::string Args;
        bool Ended; // camsim is ended during the wait
    };
    const Case cases[] = {{"--size 160x120", true},
                          {"--size 160x120 --fault close-after-picture", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        SimCamera sim(c.Args);
        CameraRig rig;
        rig.Configure(sim.Port());
        rig.MainWindowHidden = 1;
        rig.Start();
        ASSERT_TRUE(PumpRigsUntil([&] { return rig.Record.FrameCount > 0 || rig.Ended(); }));
        if (c.Ended) {
            rig.PumpFor(1000);
            ASSERT_FALSE(rig.Ended()) << rig.StatusText();
            sim.Session.Stop();
        }
        // Far below the idle wait's two minutes.
        DWORD code = 0;
        ASSERT_TRUE(rig.WaitEnd(15000, &code)) << rig.StatusText();
        EXPECT_EQ(code, 1u);
        EXPECT_EQ(rig.StatusText(), Report("cam", "Timeout while retrieving data from camera"));
        EXPECT_EQ(rig.Record.FrameCount, 1);
        EXPECT_EQ(rig.View.FramePool().Outstanding(), 0);
    }
}

} // namespace
