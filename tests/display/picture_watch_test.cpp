// Where a camera's picture goes on a whole monitor, which camera the arrow keys step to, and
// when a picture is old enough to be marked as not live.
#include "camlink/camera_record.h"
#include "display/picture_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lumo::Box;
using lumo::StaleKind;
using lumo::StaleMarker;
using lumo::WatchedCamera;

TEST(Letterbox, CentresTheLargest43Area) {
    struct Case {
        int32_t Width, Height;
        Box Expected;
    };
    const Case cases[] = {
        {1024, 768, {0, 0, 1024, 768}},     // 4:3 already
        {1920, 1080, {240, 0, 1680, 1080}}, // wide: bars left and right
        {1280, 1024, {0, 32, 1280, 992}},   // tall: bars above and below
        {1366, 768, {171, 0, 1195, 768}},   // odd bar widths split with the extra pixel right
        {0, 0, {0, 0, 0, 0}},
        {-5, 100, {0, 50, 0, 50}}, // nothing to show in
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumo::Letterbox(c.Width, c.Height), c.Expected) << c.Width << "x" << c.Height;
}

class StepCameras : public ::testing::Test {
protected:
    // One record per letter: R runs with a window, S is stopped, W runs but has no window yet.
    void Make(const std::string& kinds) {
        for (char kind : kinds) {
            auto* c = new CameraRecord;
            c->Number = static_cast<int32_t>(Records.size()) + 1;
            c->Running = kind != 'S';
            c->WindowOpen = kind != 'W';
            c->Window = kind != 'W' ? c : nullptr;
            AppendCamera(List, c);
            Records.push_back(c);
        }
    }
    void TearDown() override { FreeCameras(List); }
    CameraRecord* List = nullptr;
    std::vector<CameraRecord*> Records;
};

TEST_F(StepCameras, SkipsCamerasThatDoNotRunAndWraps) {
    Make("RSRWR");
    struct Case {
        int From, Step, To;
    };
    const Case cases[] = {
        {0, +1, 2}, {2, +1, 4}, {4, +1, 0}, // forward past the stopped and the windowless
        {0, -1, 4}, {4, -1, 2}, {2, -1, 0}, // backward
        {1, +1, 2},                         // from a camera that stopped meanwhile
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumo::StepRunningCamera(List, Records[c.From], c.Step), Records[c.To])
            << c.From << " step " << c.Step;
}

TEST_F(StepCameras, StaysWithTheOnlyRunningOneAndNeedsAListedOne) {
    Make("SRS");
    EXPECT_EQ(lumo::StepRunningCamera(List, Records[1], +1), Records[1]);
    EXPECT_EQ(lumo::StepRunningCamera(List, Records[1], -1), Records[1]);
    CameraRecord stranger;
    EXPECT_EQ(lumo::StepRunningCamera(List, &stranger, +1), nullptr);
    EXPECT_EQ(lumo::StepRunningCamera(nullptr, &stranger, +1), nullptr);
}

TEST(CycleSeconds, AStoredIntervalIsBroughtIntoRange) {
    struct Case {
        int32_t Stored, Used;
    } cases[] = {{10, 10},   {3, 3},           {600, 600}, {2, 3},   {1, 3},
                 {601, 600}, {INT32_MAX, 600}, {0, 10},    {-5, 10}, {INT32_MIN, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(lumo::CycleSecondsFrom(c.Stored), c.Used) << c.Stored;
}

constexpr WatchedCamera Live(int32_t speed = 0) {
    return {true, true, true, speed};
}

// Ticks once a second from 0 to the given second; the picture times are when pictures came.
StaleMarker TickThrough(lumo::PictureWatch& watch, const WatchedCamera& camera, int64_t seconds,
                        const std::vector<int64_t>& pictures = {}) {
    StaleMarker marker;
    size_t next = 0;
    for (int64_t t = 0; t <= seconds * 1000; t += 1000) {
        while (next < pictures.size() && pictures[next] <= t)
            watch.PictureShown(pictures[next++]);
        marker = watch.Tick(t, camera);
    }
    return marker;
}

TEST(PictureWatch, MarksAPictureOlderThanThreeSecondsAndThreeIntervals) {
    struct Case {
        int32_t Speed;
        int64_t LastPicture; // ms
        int64_t Now;         // s
        StaleMarker Expected;
    };
    const Case cases[] = {
        {0, 0, 3, {}},                            // 3 s is not older than 3 s
        {0, 0, 4, {StaleKind::NoNewPicture, 4}},  // unlimited: 3 s is the bound
        {1, 0, 4, {StaleKind::NoNewPicture, 4}},  // 1 a second: three intervals are 3 s too
        {10, 0, 7, {StaleKind::NoNewPicture, 7}}, // fast cameras: still 3 s
        {10, 500, 7, {StaleKind::NoNewPicture, 6}},
        {-3, 0, 4, {StaleKind::NoNewPicture, 4}}, // a rate limit from the registry that is none
        {5, 3000, 6, {}},                         // young again after a new picture
    };
    for (const Case& c : cases) {
        lumo::PictureWatch watch;
        EXPECT_EQ(TickThrough(watch, Live(c.Speed), c.Now, {c.LastPicture}), c.Expected)
            << "speed " << c.Speed << " at " << c.Now << " s";
    }
}

TEST(PictureWatch, ASlowRateLimitGetsThreeOfItsIntervals) {
    // A rate limit slower than one a second (set outside the dialog) is given its intervals.
    lumo::PictureWatch watch;
    WatchedCamera slow = Live(1);
    watch.PictureShown(0);
    EXPECT_EQ(watch.Tick(0, slow), StaleMarker{});
    EXPECT_EQ(watch.Tick(3000, slow), StaleMarker{});
    EXPECT_EQ(watch.Tick(3001, slow), (StaleMarker{StaleKind::NoNewPicture, 3}));
}

TEST(PictureWatch, ACameraThatLoggedInWithoutPicturesIsMarkedFromItsLogin) {
    lumo::PictureWatch watch;
    WatchedCamera connecting = {true, false, true, 0};
    EXPECT_EQ(TickThrough(watch, connecting, 10),
              StaleMarker{});                            // the status panel says Starting...
    EXPECT_EQ(watch.Tick(11000, Live()), StaleMarker{}); // logged in now
    EXPECT_EQ(watch.Tick(14000, Live()), StaleMarker{});
    EXPECT_EQ(watch.Tick(18000, Live()), (StaleMarker{StaleKind::NoPictureYet, 7}));
    watch.PictureShown(18500);
    EXPECT_EQ(watch.Tick(19000, Live()), StaleMarker{}); // cleared by the picture
}

TEST(PictureWatch, NothingForACameraThatDoesNotRunOrCannotBeSeen) {
    lumo::PictureWatch watch;
    watch.PictureShown(0);
    EXPECT_EQ(TickThrough(watch, {false, false, true, 0}, 20), StaleMarker{});
    EXPECT_EQ(TickThrough(watch, {true, true, false, 0}, 20), StaleMarker{});
}

// Before its first picture, a window back in sight gives its camera a fair chance; a picture
// that has been shown is marked by its age at once.
TEST(PictureWatch, AWindowBackInSightGivesACameraWithoutPictureAFairChance) {
    struct Case {
        int32_t Speed;
        int64_t Quiet; // ms after coming back during which nothing shows
    };
    // The rate interval and a second.
    const Case cases[] = {{0, 1000}, {1, 2000}, {2, 1500}, {10, 1100}};
    for (const Case& c : cases) {
        lumo::PictureWatch watch;
        WatchedCamera hidden = {true, true, false, c.Speed};
        EXPECT_EQ(TickThrough(watch, hidden, 60), StaleMarker{});
        EXPECT_EQ(watch.Tick(61000, Live(c.Speed)), StaleMarker{});
        EXPECT_EQ(watch.Tick(61000 + c.Quiet - 1, Live(c.Speed)), StaleMarker{}) << c.Speed;
        EXPECT_EQ(watch.Tick(61000 + c.Quiet, Live(c.Speed)),
                  (StaleMarker{StaleKind::NoPictureYet, (61000 + c.Quiet) / 1000}))
            << c.Speed;

        lumo::PictureWatch shown;
        shown.PictureShown(0);
        EXPECT_EQ(TickThrough(shown, hidden, 60), StaleMarker{});
        EXPECT_EQ(shown.Tick(61000, Live(c.Speed)), (StaleMarker{StaleKind::NoNewPicture, 61}))
            << c.Speed;
    }
}

// A camera that failed and was restarted shows its old picture again: the picture's age counts
// from its arrival, so it is marked at the first look after the login, and whenever it is
// painted before that.
TEST(PictureWatch, AnOldPictureIsMarkedAtOnceAfterARestart) {
    lumo::PictureWatch watch;
    watch.PictureShown(0);
    EXPECT_EQ(TickThrough(watch, {false, false, true, 0}, 30),
              StaleMarker{}); // failed, then restarted: the status panel shows
    EXPECT_EQ(watch.ShownPicture(30500, 0), (StaleMarker{StaleKind::NoNewPicture, 30}));
    EXPECT_EQ(watch.Tick(31000, Live()), (StaleMarker{StaleKind::NoNewPicture, 31}));
    // The limit is the same as while it ran: three seconds and three rate intervals.
    EXPECT_EQ(watch.ShownPicture(3000, 0), StaleMarker{});
    EXPECT_EQ(watch.ShownPicture(3001, 0), (StaleMarker{StaleKind::NoNewPicture, 3}));
    EXPECT_EQ(watch.ShownPicture(5000, 1), (StaleMarker{StaleKind::NoNewPicture, 5}));
    lumo::PictureWatch none;
    EXPECT_EQ(none.ShownPicture(60000, 0), StaleMarker{});
}

// Pictures that keep coming and cannot be shown are the marker's reason, before the first shown
// picture and after one; once they stop coming, the marker says only how old the picture is.
TEST(PictureWatch, PicturesThatCannotBeShownAreTheMarkersReason) {
    std::vector<int64_t> everySecond;
    for (int64_t t = 0; t <= 20000; t += 1000)
        everySecond.push_back(t);
    auto tickDropping = [&](lumo::PictureWatch& watch, int64_t seconds) {
        StaleMarker marker;
        for (int64_t t = 0; t <= seconds * 1000; t += 1000) {
            watch.PictureDropped(t);
            marker = watch.Tick(t, Live());
        }
        return marker;
    };
    lumo::PictureWatch young, never;
    EXPECT_EQ(tickDropping(young, 3), StaleMarker{});
    EXPECT_EQ(tickDropping(never, 8), (StaleMarker{StaleKind::CannotBeShown, 8}));

    lumo::PictureWatch once;
    once.PictureShown(0);
    EXPECT_EQ(tickDropping(once, 6), (StaleMarker{StaleKind::CannotBeShown, 6}));
    EXPECT_EQ(once.ShownPicture(6500, 0), (StaleMarker{StaleKind::CannotBeShown, 6}));
    // The camera fell silent after its last bad picture (at 6 s).
    EXPECT_EQ(once.Tick(12000, Live()), (StaleMarker{StaleKind::NoNewPicture, 12}));
    // A bad picture among good ones marks nothing.
    lumo::PictureWatch mixed;
    EXPECT_EQ(TickThrough(mixed, Live(), 10, everySecond), StaleMarker{});
    mixed.PictureDropped(10500);
    EXPECT_EQ(mixed.Tick(11000, Live()), StaleMarker{});
}

TEST(FormatStaleMarker, WordsSecondsReasonAndTruncation) {
    char text[128];
    lumo::FormatStaleMarker({StaleKind::NoNewPicture, 7}, "", text, sizeof text);
    EXPECT_STREQ(text, "no new picture for 7 s");
    lumo::FormatStaleMarker({StaleKind::NoPictureYet, 12}, "", text, sizeof text);
    EXPECT_STREQ(text, "no picture yet for 12 s");
    lumo::FormatStaleMarker({StaleKind::CannotBeShown, 12},
                            "65500 x 65500 is larger than 640 x 480", text, sizeof text);
    EXPECT_STREQ(
        text, "pictures from this camera cannot be shown: 65500 x 65500 is larger than 640 x 480");
    lumo::FormatStaleMarker({StaleKind::CannotBeShown, 12}, "", text, sizeof text);
    EXPECT_STREQ(text, "pictures from this camera cannot be shown: they do not decode");
    lumo::FormatStaleMarker({}, "why", text, sizeof text);
    EXPECT_STREQ(text, "");
    char small[8];
    lumo::FormatStaleMarker({StaleKind::NoNewPicture, 7}, "", small, sizeof small);
    EXPECT_STREQ(small, "no new ");
    lumo::FormatStaleMarker({StaleKind::NoNewPicture, 7}, "", small, 0); // nothing written
}

} // namespace
