#include "app/camera_health.h"

#include "camlink/camera_record.h"
#include "camlink/status_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three active cameras, all started and delivering.
class CameraHealthTest : public testing::Test {
protected:
    void SetUp() override {
        const char* names[] = {"Door", "Yard", "Garage"};
        for (int i = 0; i < 3; ++i) {
            auto* camera = new CameraRecord;
            camera->Name = names[i];
            camera->Number = i + 1;
            camera->Active = 1;
            camera->WindowOpen = 1;
            camera->Running = 1;
            AppendCamera(List, camera);
            Cameras[i] = camera;
        }
    }
    void TearDown() override { FreeCameras(List); }

    // The buffer starts full of 0x7f bytes, so a zero byte found in it must have been written by
    // FormatTip. Returning through c_str() cuts the text at that byte.
    std::string Tip(const std::string& statistics, size_t size = 128) {
        std::string tip(size, '\x7f');
        Health.FormatTip(statistics, tip.data(), size);
        EXPECT_NE(tip.find('\0'), std::string::npos);
        return tip.c_str();
    }

    // List owns the records and TearDown frees them through it; Cameras holds borrowed pointers to
    // the same records.
    CameraRecord* List = nullptr;
    CameraRecord* Cameras[3] = {};
    CameraHealth Health;
};

// The alerts as the application gets them: a camera fails as its worker does (the report is
// posted, then Running goes to 0), and each look's alerts read "Stopped Yard" / "Running Yard".
class CameraAlertsTest : public CameraHealthTest {
protected:
    void TearDown() override {
        for (CameraRecord* camera : Cameras)
            if (camera)
                SetStatus(camera, nullptr);
        CameraHealthTest::TearDown();
    }
    static void SetStatus(CameraRecord* camera, const char* text) {
        const char* old = camera->StatusText;
        camera->StatusText = text;
        if (old != text)
            FreeStatusText(old);
    }
    static void Fail(CameraRecord* camera, const char* reason) {
        SetStatus(camera, NewReportText(camera->Name, reason).release());
        camera->Running = 0;
    }
    static void Restart(CameraRecord* camera) {
        SetStatus(camera, StatusStarting);
        camera->Running = 1;
    }
    std::vector<std::string> Look() {
        std::vector<CameraAlert> due;
        Health.Update(List, &due);
        std::vector<std::string> seen;
        for (const CameraAlert& alert : due) {
            EXPECT_EQ(alert.Camera->Number, alert.Number);
            seen.push_back((alert.What == CameraAlert::Kind::Stopped ? "Stopped " : "Running ") +
                           alert.Camera->Name);
        }
        return seen;
    }
    using Seen = std::vector<std::string>;
};

TEST_F(CameraHealthTest, AFailedCameraStaysStoppedThroughItsRestartsUntilAPictureComes) {
    EXPECT_FALSE(Health.Update(List));
    EXPECT_TRUE(Health.AllWell());
    EXPECT_EQ(Tip("Door 25 fps"), "Door 25 fps");

    CameraRecord& yard = *Cameras[1];
    // A count above zero before the failure lets the steps below tell old pictures from a new one:
    // 40 stays stopped, 41 clears it.
    yard.FrameCount = 40;
    yard.Running = 0; // its worker failed; the window shows the report
    EXPECT_TRUE(Health.Update(List));
    EXPECT_FALSE(Health.AllWell());
    EXPECT_EQ(Tip("Door 25 fps"), "1 camera stopped: Yard\r\nDoor 25 fps");
    EXPECT_FALSE(Health.Update(List)) << "no change, no update";

    struct Step {
        int32_t Running;
        int32_t Connecting;
        int32_t FrameCount;
        bool Stopped;
    } steps[] = {
        {1, 1, 40, true},  // restarted, logging in
        {1, 0, 40, true},  // logged in, no picture yet
        {0, 0, 40, true},  // failed again
        {1, 0, 40, true},  // restarted once more
        {1, 0, 41, false}, // a picture: running again
        {1, 0, 41, false},
    };
    for (const Step& step : steps) {
        yard.Running = step.Running;
        yard.Connecting = step.Connecting;
        yard.FrameCount = step.FrameCount;
        Health.Update(List);
        EXPECT_EQ(Health.AllWell(), !step.Stopped)
            << "running " << step.Running << ", pictures " << step.FrameCount;
    }
    EXPECT_EQ(Tip("Door 25 fps"), "Door 25 fps");
}

TEST_F(CameraHealthTest, OnlyStartedActiveCamerasCount) {
    Cameras[0]->Running = 0;
    Cameras[0]->WindowOpen = 0; // stopped by the user: its window is closed
    Cameras[1]->Running = 0;
    Cameras[1]->Active = 0;
    EXPECT_FALSE(Health.Update(List));
    EXPECT_TRUE(Health.AllWell());

    Cameras[2]->Running = 0;
    EXPECT_TRUE(Health.Update(List));
    EXPECT_EQ(Health.StoppedCount(), 1u);
    // Stopping it closes its window.
    Cameras[2]->WindowOpen = 0;
    EXPECT_TRUE(Health.Update(List));
    EXPECT_TRUE(Health.AllWell());
    // A camera that leaves the list leaves the stopped ones too.
    Cameras[2]->WindowOpen = 1;
    EXPECT_TRUE(Health.Update(List));
    // Garage was stopped at this point, so dropping it changes the stopped set though no remaining
    // camera changed.
    RemoveCamera(List, "Garage");
    EXPECT_TRUE(Health.Update(List));
    EXPECT_TRUE(Health.AllWell());
}

TEST_F(CameraHealthTest, TheTipNamesTheStoppedCamerasInListOrderAndFitsItsBuffer) {
    for (CameraRecord* camera : Cameras)
        camera->Running = 0;
    Health.Update(List);
    EXPECT_EQ(Tip(""), "3 cameras stopped: Door, Yard, Garage");
    EXPECT_EQ(Tip("Hall 2 fps"), "3 cameras stopped: Door, Yard, Garage\r\nHall 2 fps");

    // The full text is 37 characters and needs 38 bytes with its zero. At 37 bytes Garage no
    // longer fits and "..." takes its place, giving 34 characters; below the size for that form
    // the text is simply cut.
    struct Case {
        size_t Size;
        const char* Expected;
    } cases[] = {
        {38, "3 cameras stopped: Door, Yard, Garage"}, // exactly fits
        {37, "3 cameras stopped: Door, Yard, ..."},
        {30, "3 cameras stopped: Door, ..."},
        {24, "3 cameras stopped: ..."},
        {10, "3 cameras"},
        {1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tip(std::string(200, 's'), c.Size), c.Expected) << c.Size;

    // A long statistics line is cut at the buffer, the names stay first.
    std::string tip = Tip(std::string(300, 's'));
    EXPECT_EQ(tip.size(), 127u);
    EXPECT_EQ(tip.rfind("3 cameras stopped: Door, Yard, Garage\r\nsss", 0), 0u);

    // So is a name longer than the tip.
    Cameras[0]->Name = std::string(300, 'n');
    // Two cameras recover and Garage stays stopped. The long-named one then fails again, which
    // makes two, and the list of names ends at the first that does not fit.
    for (CameraRecord* camera : {Cameras[0], Cameras[1]}) {
        camera->Running = 1;
        camera->FrameCount = 1;
    }
    Health.Update(List);
    Cameras[0]->Running = 0;
    Health.Update(List);
    EXPECT_EQ(Tip(""), "2 cameras stopped: ...");
}

TEST_F(CameraAlertsTest, AFailureAlertsOnceThroughItsRestartsAndTheNextPictureOnceMore) {
    CameraRecord* yard = Cameras[1];
    yard->FrameCount = 5;
    EXPECT_EQ(Look(), Seen{});
    Fail(yard, "User authentication failed");
    EXPECT_EQ(Look(), Seen{"Stopped Yard"});
    EXPECT_EQ(Look(), Seen{});
    // Failed restarts, each with a report of its own: no new alert.
    for (int i = 0; i < 3; ++i) {
        Restart(yard);
        EXPECT_EQ(Look(), Seen{});
        Fail(yard, "User authentication failed");
        EXPECT_EQ(Look(), Seen{});
    }
    // Logged in again, but no picture yet: not running in the user's eyes.
    Restart(yard);
    EXPECT_EQ(Look(), Seen{});
    yard->FrameCount = 6;
    EXPECT_EQ(Look(), Seen{"Running Yard"});
    EXPECT_EQ(Look(), Seen{});
    // A later failure is news again.
    Fail(yard, "Connection reset");
    EXPECT_EQ(Look(), Seen{"Stopped Yard"});
}

// The worker's end is seen before its report has been handled: the alert waits for the report,
// which gives its reason. Looks without alerts in between (a change seen elsewhere) make none.
TEST_F(CameraAlertsTest, AStopAlertsOnlyOnceItsReportIsShown) {
    CameraRecord* door = Cameras[0];
    Restart(door);
    door->Running = 0;
    EXPECT_EQ(Look(), Seen{});
    SetStatus(door, NewReportText(door->Name, "Timeout").release());
    Health.Update(List);
    EXPECT_EQ(Look(), Seen{"Stopped Door"});
}

TEST_F(CameraAlertsTest, CamerasTheUserStopsOrRemovesLeaveWithoutAnAlert) {
    Fail(Cameras[0], "Timeout");
    Fail(Cameras[2], "Timeout");
    EXPECT_EQ(Look(), (Seen{"Stopped Door", "Stopped Garage"}));
    // Door stopped by the user: its window closes. Garage removed from the list.
    Cameras[0]->WindowOpen = 0;
    SetStatus(Cameras[2], nullptr);
    RemoveCamera(List, "Garage");
    Cameras[2] = nullptr;
    EXPECT_EQ(Look(), Seen{});
    // Started again, Door delivers at once: nothing to say.
    Cameras[0]->WindowOpen = 1;
    Restart(Cameras[0]);
    Cameras[0]->FrameCount = 9;
    EXPECT_EQ(Look(), Seen{});
    // An inactive camera is not watched.
    Cameras[1]->Active = 0;
    Fail(Cameras[1], "Timeout");
    EXPECT_EQ(Look(), Seen{});
}

TEST(FormatAlert, TheBalloonNamesTheCameraAndItsReasonCutToFit) {
    CameraRecord yard;
    yard.Name = "Yard";
    yard.StatusText =
        NewReportText(yard.Name, "Connection failed:\r\nthe camera did not answer").release();
    CameraAlert stopped{CameraAlert::Kind::Stopped, 2, &yard};
    char title[64];
    char text[256];
    FormatAlert(stopped, title, sizeof title, text, sizeof text);
    EXPECT_STREQ(title, "Camera stopped");
    EXPECT_STREQ(text, "Camera \"Yard\" stopped: Connection failed: the camera did not answer");
    char small[12];
    FormatAlert(stopped, title, sizeof title, small, sizeof small);
    EXPECT_STREQ(small, "Camera \"Yar");

    CameraAlert running{CameraAlert::Kind::Running, 2, &yard};
    FormatAlert(running, title, sizeof title, text, sizeof text);
    EXPECT_STREQ(title, "Camera runs again");
    EXPECT_STREQ(text, "Camera \"Yard\" shows pictures again.");
    // Buffers of no size are left alone.
    FormatAlert(running, nullptr, 0, nullptr, 0);
    FreeStatusText(yard.StatusText);
}

} // namespace
