// The camera commands themselves, as their menu items send them: the Camera menu's to the main
// window, the camera-area popup's to the camera area. Each start and stop is synchronous, so the
// records tell at once what the command did.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"

#include <gtest/gtest.h>

#include <string>

namespace mainwndtest {
namespace {

class CameraCommands : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        std::string error;
        ASSERT_TRUE(Sim.Start("--count 3 --size 160x120 --fps-cap 10", &error)) << error;
        ASSERT_NE(Start(), nullptr);
    }
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }

    camsim::Session Sim;
};

enum Kind { StartOne, StopOne, StartAll, StopAll };

struct Target {
    const char* Name;
    HWND Window;
    UINT StartAllId, StopAllId;
};

UINT CommandId(const Target& target, Kind kind, int number) {
    switch (kind) {
    case StartOne:
        return ID_CAMERA_START_BASE + number;
    case StopOne:
        return ID_CAMERA_STOP_BASE + number;
    case StartAll:
        return target.StartAllId;
    case StopAll:
        return target.StopAllId;
    }
    return 0;
}

TEST_F(CameraCommands, StartAndStopOneOrAllFromBothMenus) {
    CameraRecord* first = AddSimCamera(1, Sim.Port(0));
    CameraRecord* second = AddSimCamera(2, Sim.Port(1));
    CameraRecord* inactive = AddSimCamera(3, Sim.Port(2));
    inactive->Active = 0;
    theApp.BuildCameraMenus();
    const CameraRecord* cameras[] = {first, second, inactive};

    const Target targets[] = {
        {"main window", theApp.MainFrame->m_hWnd, ID_CAMERA_START_ALL, ID_CAMERA_STOP_ALL},
        {"camera area", theApp.MainFrame->m_hWndMDIClient, ID_POPUP_START_ALL, ID_POPUP_STOP_ALL},
    };
    struct Step {
        Kind Command;
        int Number;         // of the camera for one, 0 for all
        bool First, Second; // running with its window open afterwards; the inactive one never
    };
    const Step steps[] = {
        {StartOne, 2, false, true}, {StartOne, 3, false, true}, // the inactive one stays
        {StartAll, 0, true, true},  {StartOne, 1, true, true},  // a running one stays as it is
        {StopOne, 2, true, false},  {StopOne, 2, true, false},  // a stopped one too
        {StopOne, 3, true, false},  {StartAll, 0, true, true},  {StopAll, 0, false, false},
        {StopAll, 0, false, false}, {StartOne, 1, true, false}, {StopOne, 1, false, false},
    };
    for (const Target& target : targets) {
        for (const Step& step : steps) {
            UINT id = CommandId(target, step.Command, step.Number);
            SCOPED_TRACE(std::string(target.Name) + ", command " + std::to_string(id));
            ::SendMessageA(target.Window, WM_COMMAND, id, 0);
            const bool expected[] = {step.First, step.Second, false};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(cameras[i]->Running, expected[i] ? 1 : 0) << cameras[i]->Name;
                EXPECT_EQ(cameras[i]->WindowOpen, expected[i] ? 1 : 0) << cameras[i]->Name;
            }
        }
    }
}

} // namespace
} // namespace mainwndtest
