// The custom size dialog, run modally and driven through its boxes, spinners and buttons; and
// the Custom... command that hands its width to every camera window.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "display/camera_window.h"
#include "display/lumo_view.h"
#include "dialogs/custom_size.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"
#include "tests/support/dialog_driver.h"

#include <gtest/gtest.h>

#include <utility>

using namespace dialogtest;

namespace mainwndtest {
namespace {

// The width box's whole message, compared word for word. Both limits are inclusive: 120 passes OK
// below, and the spinner reaches 10000 without a message.
const char RangeWidth[] = "Please enter an integer between 120 and 10000.";

class CustomSize : public apptest::AppTest {
protected:
    // Runs the dialog with the script acting on it; the dialog's result.
    INT_PTR Run(const std::function<void(HWND)>& script) {
        // The script is registered first because DoModal returns only once the dialog has closed.
        // Every script therefore has to end by closing the dialog, or the test hangs here.
        WhenDialogOpens(script);
        return dialog.DoModal();
    }
    // Outlives its modal window, so Width and Height can still be checked after Run returns.
    CCustomSize dialog;
};

TEST_F(CustomSize, OpensAt320By240AndOkReturnsTheWidth) {
    std::string width, height, caption;
    EXPECT_EQ(Run([&](HWND d) {
                  // The boxes exist only while the dialog is open, so their texts are copied out
                  // here and checked after Run.
                  width = Text(d, IDC_CUSTOM_WIDTH);
                  height = Text(d, IDC_CUSTOM_HEIGHT);
                  char text[64] = "";
                  ::GetWindowTextA(d, text, sizeof text);
                  caption = text;
                  Click(d, IDOK);
              }),
              IDOK);
    EXPECT_EQ(width, "320");
    EXPECT_EQ(height, "240");
    EXPECT_EQ(caption, "Select custom window size");
    EXPECT_EQ(dialog.Width, 320);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(CustomSize, LeavingABoxSetsTheOtherAt4To3) {
    struct Step {
        int Box;
        const char* Typed;
        const char* Width;
        const char* Height;
    };
    // The division truncates: a height of 100 gives 100 * 4 / 3 = 133, a width of 1000 gives 1000
    // * 3 / 4 = 750. Each step starts from the values the step before it left, and changes both
    // boxes.
    const Step steps[] = {
        {IDC_CUSTOM_WIDTH, "1000", "1000", "750"}, {IDC_CUSTOM_HEIGHT, "90", "120", "90"},
        {IDC_CUSTOM_HEIGHT, "100", "133", "100"},  {IDC_CUSTOM_WIDTH, "640", "640", "480"},
        {IDC_CUSTOM_HEIGHT, "300", "400", "300"},
    };
    std::vector<std::pair<std::string, std::string>> shown;
    Run([&](HWND d) {
        for (const Step& step : steps) {
            Focus(d, step.Box);
            Type(d, step.Box, step.Typed);
            // Typing alone does not couple the boxes; moving the focus to the other one does. When
            // the next step types into the box left here, its Focus call makes the focus leave
            // once more, which is harmless: a width of 120 gives the height 90 again.
            Focus(d, step.Box == IDC_CUSTOM_WIDTH ? IDC_CUSTOM_HEIGHT : IDC_CUSTOM_WIDTH);
            shown.emplace_back(Text(d, IDC_CUSTOM_WIDTH), Text(d, IDC_CUSTOM_HEIGHT));
        }
        Click(d, IDCANCEL);
    });
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(shown.size(), std::size(steps));
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, steps[i].Width) << steps[i].Typed;
        EXPECT_EQ(shown[i].second, steps[i].Height) << steps[i].Typed;
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(CustomSize, OutOfRangeShowsTheMessageAndOkStaysOpen) {
    bool openAfterOk = false;
    HWND focusAfterLeaving = nullptr;
    HWND widthBox = nullptr;
    std::string heightShown;
    INT_PTR result = Run([&](HWND d) {
        widthBox = ::GetDlgItem(d, IDC_CUSTOM_WIDTH);
        Focus(d, IDC_CUSTOM_WIDTH);
        Type(d, IDC_CUSTOM_WIDTH, "100");
        // Leaving the box with 100, below the minimum, brings the first message.
        Focus(d, IDC_CUSTOM_HEIGHT);
        // The coupling still runs on what was read; the focus is back in the width box.
        focusAfterLeaving = ::GetFocus();
        heightShown = Text(d, IDC_CUSTOM_HEIGHT);
        // The width is still 100, so OK brings the second message and must not close the dialog.
        Press(d, IDOK);
        openAfterOk = ::IsWindowVisible(d);
        Type(d, IDC_CUSTOM_WIDTH, "120");
        // One below the height's minimum of 90, while the width of 120 is just valid, so the third
        // message comes from the height box.
        Type(d, IDC_CUSTOM_HEIGHT, "89");
        Press(d, IDOK);
        Type(d, IDC_CUSTOM_HEIGHT, "90");
        Press(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(focusAfterLeaving, widthBox);
    EXPECT_EQ(heightShown, "75");
    EXPECT_TRUE(openAfterOk);
    // In order: leaving the width box, the first OK, the second OK. The third OK adds none.
    EXPECT_EQ(apptest::BoxTexts(Boxes),
              (std::vector<std::string>{RangeWidth, RangeWidth,
                                        "Please enter an integer between 90 and 10000."}));
    EXPECT_EQ(dialog.Width, 120);
    EXPECT_EQ(dialog.Height, 90);
}

// The box steps by one, but the other box is computed from the value before the step. From 999 the
// width becomes 1000 and the height 999 * 3 / 4 = 749, where 1000 would give 750. At a limit the
// value stays and the coupling still runs: 10000 gives 7500.
TEST_F(CustomSize, SpinnersStepFromTheValueBeforeAndStopAtTheirLimits) {
    std::vector<std::pair<std::string, std::string>> shown;
    auto note = [&](HWND d) {
        shown.emplace_back(Text(d, IDC_CUSTOM_WIDTH), Text(d, IDC_CUSTOM_HEIGHT));
    };
    Run([&](HWND d) {
        Focus(d, IDC_CUSTOM_WIDTH);
        ClickSpin(d, IDC_CUSTOM_WIDTH_SPIN, true);
        note(d); // 321, 240 (from 320)
        ClickSpin(d, IDC_CUSTOM_WIDTH_SPIN, true);
        note(d); // 322, 240 (from 321)
        Type(d, IDC_CUSTOM_WIDTH, "999");
        ClickSpin(d, IDC_CUSTOM_WIDTH_SPIN, true);
        note(d); // 1000 without a thousands separator, 749 (from 999)
        Type(d, IDC_CUSTOM_WIDTH, "10000");
        ClickSpin(d, IDC_CUSTOM_WIDTH_SPIN, true);
        note(d); // stays at 10000
        Type(d, IDC_CUSTOM_WIDTH, "120");
        ClickSpin(d, IDC_CUSTOM_WIDTH_SPIN, false);
        note(d); // stays at 120
        Focus(d, IDC_CUSTOM_HEIGHT);
        Type(d, IDC_CUSTOM_HEIGHT, "300");
        ClickSpin(d, IDC_CUSTOM_HEIGHT_SPIN, false);
        note(d); // 299, width 400 (from 300)
        Type(d, IDC_CUSTOM_HEIGHT, "90");
        ClickSpin(d, IDC_CUSTOM_HEIGHT_SPIN, false);
        note(d); // stays at 90
        Click(d, IDOK);
    });
    const std::vector<std::pair<std::string, std::string>> want = {
        {"321", "240"}, {"322", "240"}, {"1000", "749"}, {"10000", "7500"},
        {"120", "90"},  {"400", "299"}, {"120", "90"},
    };
    EXPECT_EQ(shown, want);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(CustomSize, EscapeAndTheCloseBoxChangeNothing) {
    // The box keeps the focus: closing the dialog takes it away from a box that is no longer
    // read or checked.
    EXPECT_EQ(Run([&](HWND d) {
                  Focus(d, IDC_CUSTOM_WIDTH);
                  Type(d, IDC_CUSTOM_WIDTH, "abc");
                  Press(d, IDCANCEL);
              }),
              IDCANCEL);
    // A fresh dialog, so that its Width can only be the initial 320 unless closing took over the
    // typed 640.
    CCustomSize second;
    WhenDialogOpens([](HWND d) {
        Focus(d, IDC_CUSTOM_WIDTH);
        Type(d, IDC_CUSTOM_WIDTH, "640");
        ::SendMessageA(d, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_EQ(second.Width, 320);
    EXPECT_TRUE(Boxes.empty());
}

// Custom... from the Window menu and from the camera-area popup: OK sends the width, the
// height typed is not used; Cancel sends nothing.
class CustomCommand : public StartedApp {
protected:
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }
};

TEST_F(CustomCommand, OkGivesEveryCameraWindowTheWidthAndItsHeight) {
    ASSERT_NE(Start(), nullptr);
    camsim::Session sim;
    std::string error;
    ASSERT_TRUE(sim.Start("--count 2 --size 160x120", &error)) << error;
    for (int i = 0; i < 2; ++i) {
        auto* camera = new CameraRecord;
        camera->Number = i + 1;
        camera->Name = "cam" + std::to_string(i + 1);
        camera->IpAddr = "127.0.0.1";
        camera->Port = static_cast<int16_t>(sim.Port(i));
        camera->Username = camera->Password = "admin";
        camera->Active = 1;
        camera->X = i * 50;
        camera->Cx = 160;
        camera->Cy = 120;
        AppendCamera(theApp.CameraList, camera);
    }
    theApp.Control.StartCameras(0);
    auto pictures = [] {
        std::vector<std::pair<LONG, LONG>> sizes;
        for (const CameraRecord* camera = theApp.CameraList; camera; camera = camera->Next) {
            RECT client = {};
            ::GetClientRect(CameraView(*camera)->m_hWnd, &client);
            sizes.emplace_back(client.right, client.bottom);
        }
        return sizes;
    };
    using Sizes = std::vector<std::pair<LONG, LONG>>;
    ASSERT_EQ(pictures(), (Sizes{{160, 120}, {160, 120}}));

    WhenDialogOpens([](HWND d) {
        Type(d, IDC_CUSTOM_WIDTH, "400");
        Type(d, IDC_CUSTOM_HEIGHT, "90");
        Click(d, IDOK);
    });
    theApp.MainFrame->SendMessage(WM_COMMAND, ID_WINDOW_SIZE_CUSTOM);
    EXPECT_EQ(pictures(), (Sizes{{400, 300}, {400, 300}}));
    EXPECT_EQ(theApp.CameraList->Cx, 400);
    EXPECT_EQ(theApp.CameraList->Cy, 300);
    EXPECT_EQ(theApp.CameraList->Next->X, 50);

    WhenDialogOpens([](HWND d) {
        Type(d, IDC_CUSTOM_WIDTH, "200");
        Click(d, IDCANCEL);
    });
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_SIZE_CUSTOM, 0);
    EXPECT_EQ(pictures(), (Sizes{{400, 300}, {400, 300}}));

    WhenDialogOpens([](HWND d) {
        Type(d, IDC_CUSTOM_WIDTH, "240");
        Click(d, IDOK);
    });
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_SIZE_CUSTOM, 0);
    EXPECT_EQ(pictures(), (Sizes{{240, 180}, {240, 180}}));
}

} // namespace
} // namespace mainwndtest
