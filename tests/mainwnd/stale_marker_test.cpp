// The stale-picture marker in the started application: the application's own tick is what
// looks at every camera's picture, so a camera whose answers come late is marked on its window.
#include "mainwnd_test_support.h"

#include "app/lumo_app.h"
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

int MarkerPixels(const CameraRecord& camera) {
    HWND view = camera.View ? camera.View->m_hWnd : nullptr;
    if (!view)
        return 0;
    RECT client = {};
    ::GetClientRect(view, &client);
    std::vector<uint32_t> pixels = testsupport::WindowPixels(view, client.right, client.bottom);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), Magenta));
}

class StaleInTheProgram : public StartedApp {
protected:
    void TearDown() override {
        theApp.StopCameras(0);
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
    theApp.StartCameras(0);

    ASSERT_TRUE(PumpUntil([&] { return MarkerPixels(*camera) > 100; }, 30000));
    int32_t frames = camera->FrameCount;
    ASSERT_TRUE(PumpUntil([&] { return camera->FrameCount > frames && MarkerPixels(*camera) == 0; },
                          30000));
    ASSERT_TRUE(PumpUntil([&] { return MarkerPixels(*camera) > 100; }, 30000));
}

} // namespace
} // namespace mainwndtest
