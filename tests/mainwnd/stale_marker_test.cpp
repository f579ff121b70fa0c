// The stale-picture marker in the started application: the application's own tick is what
// looks at every camera's picture, so a camera whose answers come late is marked on its window.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "display/lumo_view.h"
#include "tests/support/camsim_client.h"
#include "tests/support/screen_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace mainwndtest {
namespace {

constexpr uint32_t Magenta = 0xFF00FF;

int Pixels(const CameraRecord& camera, uint32_t colour) {
    HWND view = static_cast<HWND>(camera.Window);
    if (!view)
        return 0;
    RECT client = {};
    ::GetClientRect(view, &client);
    std::vector<uint32_t> pixels = testsupport::WindowPixels(view, client.right, client.bottom);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

int MarkerPixels(const CameraRecord& camera) {
    return Pixels(camera, Magenta);
}

class StaleInTheProgram : public StartedApp {
protected:
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }
    camsim::Session Sim;
};

// camsim answers each request 6 s late: between two pictures the tick marks the window, and each
// picture clears the mark.
TEST_F(StaleInTheProgram, ALateCameraIsMarkedByTheApplicationsTickUntilItsNextPicture) {
    std::string error;
    ASSERT_TRUE(Sim.Start("--size 160x120 --delay 6000", &error)) << error;
    ASSERT_NE(Start(), nullptr);
    CameraRecord* camera = AddSimCamera(1, Sim.Port(0));
    camera->StatisticsBgColor = RGB(255, 0, 255);
    camera->StatisticsTextColor = RGB(0, 0, 0);
    theApp.Control.StartCameras(0);

    ASSERT_TRUE(PumpUntil([&] { return MarkerPixels(*camera) > 100; }, 30000));
    int32_t frames = camera->FrameCount;
    ASSERT_TRUE(PumpUntil([&] { return camera->FrameCount > frames && MarkerPixels(*camera) == 0; },
                          30000));
    ASSERT_TRUE(PumpUntil([&] { return MarkerPixels(*camera) > 100; }, 30000));
}

// A camera that went away and came back answering nothing but its login: after each restart its
// window shows the last picture again, and that picture, older than the marker's limit, carries
// the marker whenever it is on the screen, from the first moment after the restart.
TEST_F(StaleInTheProgram, AnOldPictureShownAgainAfterARestartIsNeverUnmarked) {
    constexpr uint32_t Panel = 0x204060; // the status panel's background, in no camsim picture
    std::string error;
    ASSERT_TRUE(Sim.Start("--size 160x120", &error)) << error;
    ASSERT_NE(Start(), nullptr);
    theApp.AutoStart = 1;
    theApp.BgColor = RGB(0x20, 0x40, 0x60);
    int port = Sim.Port(0);
    CameraRecord* camera = AddSimCamera(1, port);
    camera->StatisticsBgColor = RGB(255, 0, 255);
    camera->StatisticsTextColor = RGB(0, 0, 0);
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return camera->FrameCount >= 1; }, 30000));
    Sim.Stop();
    ULONGLONG lastPicture = ::GetTickCount64(); // the last one came before this
    int32_t frames = camera->FrameCount;
    camsim::Session silent; // the same port: every request stalls after half a header
    ASSERT_TRUE(silent.Start(
        "--port " + std::to_string(port) + " --size 160x120 --fault half-header", &error))
        << error;

    // Two restarts, each with the old picture on the screen for a while.
    int unmarked = 0, oldPictureSeen = 0;
    ULONGLONG firstUnmarkedAge = 0;
    bool restarted = PumpUntil(
        [&] {
            int panel = Pixels(*camera, Panel);
            int marker = MarkerPixels(*camera);
            ULONGLONG age = ::GetTickCount64() - lastPicture;
            // The old picture fills the window when the panel's colour is all but gone (the
            // marker's line covers part of it).
            if (camera->Running && panel < 100 && age > 4500) {
                ++oldPictureSeen;
                if (marker < 100 && unmarked++ == 0)
                    firstUnmarkedAge = age;
            }
            return silent.Count("login") >= 2 && oldPictureSeen > 20 && camera->Running == 0;
        },
        90000);
    EXPECT_TRUE(restarted) << silent.Count("login") << " logins, old picture seen "
                           << oldPictureSeen << " times";
    EXPECT_EQ(camera->FrameCount, frames) << "the silent camera sent a picture";
    EXPECT_EQ(unmarked, 0) << "the old picture, " << firstUnmarkedAge / 1000
                           << " s old, was on the screen without the marker";
}

} // namespace
} // namespace mainwndtest
