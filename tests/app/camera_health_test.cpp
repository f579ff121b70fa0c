/*
 * Drives CameraHealth through edits to a small camera list and checks which cameras it counts as
 * stopped and how it words them in a tip. The tests change the records directly and call Update,
 * which compares them with what Health saw before and returns whether the stopped set changed.
 * AllWell, StoppedCount and FormatTip then report what that Update found. Since Health remembers
 * earlier calls, the order of the edits and updates within a test matters.
 */
#include "app/camera_health.h"

#include "camlink/camera_record.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
