// The preferences dialog in the started application, driven through its controls and the
// system's colour dialog; and the Preferences command that applies it to the running program.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "dialogs/preferences.h"
#include "display/camera_window.h"
#include "display/child_frame.h"
#include "display/lumo_view.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"
#include "tests/support/dialog_driver.h"

#include <colordlg.h>

#include <gtest/gtest.h>

using namespace dialogtest;

namespace mainwndtest {
namespace {

// The box text for a width outside 0 to 20, whichever way the check is reached. An empty width
// gets a different text, so it has no use for this one.
const char RangeMessage[] = "Please enter an integer between 0 and 20.";

// Reads the swatch's colour from the screen, at the middle of its client area, so the control must
// be visible and already painted when this is called.
COLORREF SwatchColor(HWND dialog, int id) {
    HWND swatch = ::GetDlgItem(dialog, id);
    RECT area;
    ::GetClientRect(swatch, &area);
    HDC dc = ::GetDC(swatch);
    COLORREF color = ::GetPixel(dc, area.right / 2, area.bottom / 2);
    ::ReleaseDC(swatch, dc);
    return color;
}

// The colour the system's colour dialog shows, from its red, green and blue boxes.
COLORREF ShownColor(HWND colorDialog) {
    // The boxes hold decimal text. An empty one would make std::stoi throw, so the colour dialog
    // must have filled them before this runs.
    auto part = [&](int id) { return std::stoi(Text(colorDialog, id)); };
    return RGB(part(COLOR_RED), part(COLOR_GREEN), part(COLOR_BLUE));
}

// A script for the colour dialog that notes where it started and confirms color.
std::function<void(HWND)> ChooseColour(COLORREF color, COLORREF* startedAt) {
    // Captured by value because the script runs after this function has returned. Only the pointer
    // is copied, so what startedAt points to must outlive the dialog.
    return [=](HWND d) {
        *startedAt = ShownColor(d);
        Type(d, COLOR_RED, std::to_string(GetRValue(color)));
        Type(d, COLOR_GREEN, std::to_string(GetGValue(color)));
        Type(d, COLOR_BLUE, std::to_string(GetBValue(color)));
        Click(d, IDOK);
    };
}

class Preferences : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        ASSERT_NE(Start(), nullptr);
        theApp.CameraFrameWidth = 3;
        theApp.CameraFrameLess = 0;
        theApp.OverlapFrames = 1;
        theApp.MainFrameLess = 0;
        theApp.Minimize = 2;
        theApp.BorderColor = RGB(0, 255, 0);
        theApp.TextColor = RGB(0, 0, 0);
        theApp.BgColor = RGB(178, 178, 178);
        theApp.StatusbarFormat = "%n: Rate: %f";
    }
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }
    // The Preferences command with the script acting on its dialog.
    static void Run(const std::function<void(HWND)>& script) {
        WhenDialogOpens(script);
        theApp.MainFrame->SendMessage(WM_COMMAND, ID_FILE_PREFERENCES);
    }
};

TEST_F(Preferences, OpensWithTheSettingsInEffect) {
    std::string caption, width, format;
    // The three check box flags start as the opposite of what is expected, so a script that never
    // ran would fail the test.
    bool cameraFrameless = true, overlap = false, mainFrameless = true, radios[3] = {};
    COLORREF swatches[3] = {};
    Run([&](HWND d) {
        char text[64] = "";
        ::GetWindowTextA(d, text, sizeof text);
        caption = text;
        width = Text(d, IDC_PREF_FRAME_WIDTH);
        format = Text(d, IDC_PREF_STATUSBAR_FORMAT);
        cameraFrameless = Checked(d, IDC_PREF_CAMERA_FRAMELESS);
        overlap = Checked(d, IDC_PREF_OVERLAP_FRAMES);
        mainFrameless = Checked(d, IDC_PREF_MAIN_FRAMELESS);
        radios[0] = Checked(d, IDC_PREF_TASKBAR_ONLY);
        radios[1] = Checked(d, IDC_PREF_TRAY_ONLY);
        radios[2] = Checked(d, IDC_PREF_TASKBAR_AND_TRAY);
        ::UpdateWindow(d);
        swatches[0] = SwatchColor(d, IDC_PREF_FRAME_COLOR);
        swatches[1] = SwatchColor(d, IDC_PREF_TEXT_COLOR);
        swatches[2] = SwatchColor(d, IDC_PREF_BG_COLOR);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(caption, "Preferences");
    EXPECT_EQ(width, "3");
    EXPECT_EQ(format, "%n: Rate: %f");
    EXPECT_FALSE(cameraFrameless);
    EXPECT_TRUE(overlap);
    EXPECT_FALSE(mainFrameless);
    EXPECT_FALSE(radios[0]);
    EXPECT_FALSE(radios[1]);
    EXPECT_TRUE(radios[2]);
    EXPECT_EQ(swatches[0], RGB(0, 255, 0));
    EXPECT_EQ(swatches[1], RGB(0, 0, 0));
    EXPECT_EQ(swatches[2], RGB(178, 178, 178));
    EXPECT_TRUE(Boxes.empty());
}

// The tray icon follows the choice at once: a window hidden by minimising always has its way back,
// and one hidden in the tray comes back when its icon goes.
TEST_F(Preferences, TrayChoicesTakeEffectAtOnce) {
    HWND main = theApp.MainFrame->m_hWnd;
    // The fixture left 2 here without an icon. Starting from 0, the icon seen after the first
    // choice can only come from that choice.
    theApp.Minimize = 0; // as the program was started
    ASSERT_FALSE(TrayIconPresent(main));
    auto choose = [](int radio) {
        Run([radio](HWND d) {
            Click(d, radio);
            Click(d, IDOK);
        });
    };
    choose(IDC_PREF_TRAY_ONLY);
    EXPECT_EQ(theApp.Minimize, 1);
    EXPECT_TRUE(TrayIconPresent(main));
    ::ShowWindow(main, SW_MINIMIZE);
    Pump(50);
    EXPECT_FALSE(::IsWindowVisible(main));
    // Stands in for a click on the icon: its id in wParam, the mouse message in lParam. The same
    // message works as a toggle, showing the hidden window here and hiding the visible one further
    // down.
    theApp.MainFrame->SendMessage(WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_LBUTTONUP);
    Pump(50);
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main));

    // Hidden from the icon, then no more icon: the window is back.
    theApp.MainFrame->SendMessage(WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_LBUTTONUP);
    Pump(50);
    ASSERT_FALSE(::IsWindowVisible(main));
    choose(IDC_PREF_TASKBAR_ONLY);
    EXPECT_EQ(theApp.Minimize, 0);
    EXPECT_FALSE(TrayIconPresent(main));
    EXPECT_TRUE(::IsWindowVisible(main));
    // The flag has to follow the window, not just the icon.
    EXPECT_EQ(theApp.MainWindowHidden, 0);

    choose(IDC_PREF_TASKBAR_AND_TRAY);
    EXPECT_TRUE(TrayIconPresent(main));
    // Going from both to tray only, the icon has to survive the change.
    choose(IDC_PREF_TRAY_ONLY);
    EXPECT_TRUE(TrayIconPresent(main));
    // A restarted shell gets it back too.
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &theApp.TrayIconData));
    // The shell broadcasts this registered message when it creates its taskbar. The icon was
    // deleted just before, so finding it again shows that the frame added it anew.
    theApp.MainFrame->SendMessage(::RegisterWindowMessageA("TaskbarCreated"));
    EXPECT_TRUE(TrayIconPresent(main));
    ::Shell_NotifyIconA(NIM_DELETE, &theApp.TrayIconData);
    EXPECT_TRUE(Boxes.empty());
}

// Four bad entries give four boxes: 35 on leaving the field, 25 on stepping, 21 on OK and the
// empty text on OK. Only the 7 passes and closes the dialog.
TEST_F(Preferences, FrameWidthIsClampedOnLeavingAndStepping) {
    std::vector<std::string> shown;
    bool frameless = false;
    Run([&](HWND d) {
        // A change elsewhere before the width is left survives the clamp.
        Click(d, IDC_PREF_CAMERA_FRAMELESS);
        // The field needs the focus first, since the clamp is set off by losing it.
        Focus(d, IDC_PREF_FRAME_WIDTH);
        Type(d, IDC_PREF_FRAME_WIDTH, "35");
        Focus(d, IDC_PREF_STATUSBAR_FORMAT);
        shown.push_back(Text(d, IDC_PREF_FRAME_WIDTH));
        frameless = Checked(d, IDC_PREF_CAMERA_FRAMELESS);
        Focus(d, IDC_PREF_FRAME_WIDTH);
        ClickSpin(d, IDC_PREF_FRAME_WIDTH_SPIN, true);
        shown.push_back(Text(d, IDC_PREF_FRAME_WIDTH)); // stays at 20
        Type(d, IDC_PREF_FRAME_WIDTH, "0");
        ClickSpin(d, IDC_PREF_FRAME_WIDTH_SPIN, false);
        shown.push_back(Text(d, IDC_PREF_FRAME_WIDTH)); // stays at 0
        ClickSpin(d, IDC_PREF_FRAME_WIDTH_SPIN, true);
        shown.push_back(Text(d, IDC_PREF_FRAME_WIDTH));
        // The clamp runs before the step, which then goes from the spinner's own position.
        Type(d, IDC_PREF_FRAME_WIDTH, "25");
        ClickSpin(d, IDC_PREF_FRAME_WIDTH_SPIN, false);
        Type(d, IDC_PREF_FRAME_WIDTH, "21");
        Press(d, IDOK); // the check keeps the dialog open
        Type(d, IDC_PREF_FRAME_WIDTH, "");
        Press(d, IDOK);
        Type(d, IDC_PREF_FRAME_WIDTH, "7");
        Press(d, IDOK);
    });
    // 35 is clamped to 20, a step up stays at 20, a step down from 0 stays at 0, and a step up
    // from 0 gives 1.
    EXPECT_EQ(shown, (std::vector<std::string>{"20", "20", "0", "1"}));
    EXPECT_TRUE(frameless);
    EXPECT_EQ(apptest::BoxTexts(Boxes),
              (std::vector<std::string>{RangeMessage, RangeMessage, RangeMessage,
                                        "Please enter an integer."}));
    EXPECT_EQ(theApp.CameraFrameWidth, 7);
    EXPECT_EQ(theApp.CameraFrameLess, 1);
}

TEST_F(Preferences, OkAppliesEverythingAtOnceAndWritesNothing) {
    camsim::Session sim;
    std::string error;
    // At a camera's pace: pictures as fast as loopback allows would keep the timer from ticking.
    ASSERT_TRUE(sim.Start("--size 160x120 --fps-cap 25", &error)) << error;
    auto* camera = new CameraRecord;
    camera->Number = 1;
    camera->Name = "Door";
    camera->IpAddr = "127.0.0.1";
    camera->Port = static_cast<int16_t>(sim.Port(0));
    camera->Username = camera->Password = "admin";
    camera->Active = 1;
    camera->Cx = 160;
    camera->Cy = 120;
    AppendCamera(theApp.CameraList, camera);
    theApp.Control.StartCameras(0);
    HWND frame = ::GetParent(CameraView(*camera)->m_hWnd);
    ASSERT_TRUE(::GetWindowLongA(frame, GWL_STYLE) & WS_CAPTION);

    COLORREF startedAt = 0;
    Run([&](HWND d) {
        WhenDialogOpens(ChooseColour(RGB(200, 20, 40), &startedAt));
        Click(d, IDC_PREF_FRAME_COLOR_CHANGE);
        Type(d, IDC_PREF_FRAME_WIDTH, "4");
        Click(d, IDC_PREF_CAMERA_FRAMELESS);
        Click(d, IDC_PREF_TRAY_ONLY);
        Type(d, IDC_PREF_STATUSBAR_FORMAT, "%n is here");
        Click(d, IDOK);
    });
    EXPECT_EQ(startedAt, RGB(0, 255, 0));
    EXPECT_EQ(theApp.BorderColor, static_cast<int32_t>(RGB(200, 20, 40)));
    EXPECT_EQ(theApp.CameraFrameWidth, 4);
    EXPECT_EQ(theApp.CameraFrameLess, 1);
    EXPECT_EQ(theApp.Minimize, 1);
    EXPECT_EQ(theApp.StatusbarFormat, "%n is here");
    // The camera window lost its frame at once; its pictures come with the new border.
    EXPECT_FALSE(::GetWindowLongA(frame, GWL_STYLE) & WS_CAPTION);
    // The next tick's line has the new format.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return theApp.StatusBarText == "Door is here"; }))
        << theApp.StatusBarText;
    auto pixel = [&](int x) {
        HDC dc = ::GetDC(CameraView(*camera)->m_hWnd);
        COLORREF color = ::GetPixel(dc, x, 60);
        ::ReleaseDC(CameraView(*camera)->m_hWnd, dc);
        return color;
    };
    const COLORREF border = RGB(200, 20, 40);
    EXPECT_TRUE(testsupport::PumpUntil([&] {
        return pixel(0) == border && pixel(3) == border && pixel(4) != border;
    })) << camera->FrameCount
        << " pictures";
    for (int x : {0, 3})
        EXPECT_EQ(pixel(x), border) << x;
    EXPECT_NE(pixel(4), border);
    EXPECT_FALSE(apptest::KeyExists("Settings"));
}

TEST_F(Preferences, ColourDialogStartsAtTheColourInEffect) {
    COLORREF first = 0, second = 0, third = 0;
    COLORREF swatch = 0;
    Run([&](HWND d) {
        WhenDialogOpens(ChooseColour(RGB(10, 20, 30), &first));
        Click(d, IDC_PREF_TEXT_COLOR_CHANGE);
        // The swatch already shows the pending pick, while the application's own colour is still
        // black.
        swatch = SwatchColor(d, IDC_PREF_TEXT_COLOR);
        // Chosen but not in effect yet: the next pick starts at the application's colour.
        WhenDialogOpens(ChooseColour(RGB(40, 50, 60), &second));
        Click(d, IDC_PREF_TEXT_COLOR_CHANGE);
        WhenDialogOpens([&](HWND c) {
            third = ShownColor(c);
            Click(c, IDCANCEL);
        });
        Click(d, IDC_PREF_BG_COLOR_CHANGE);
        Click(d, IDOK);
    });
    EXPECT_EQ(first, RGB(0, 0, 0));
    EXPECT_EQ(swatch, RGB(10, 20, 30));
    EXPECT_EQ(second, RGB(0, 0, 0));
    EXPECT_EQ(third, RGB(178, 178, 178));
    // Of the two picks, the later one is applied.
    EXPECT_EQ(theApp.TextColor, static_cast<int32_t>(RGB(40, 50, 60)));
    // A cancelled pick keeps the colour.
    EXPECT_EQ(theApp.BgColor, static_cast<int32_t>(RGB(178, 178, 178)));
}

TEST_F(Preferences, MainWindowFramelessOnAndOffFromTheDialog) {
    HWND main = theApp.MainFrame->m_hWnd;
    // Makes sure there is a menu to lose, so its absence later is the work of the dialog.
    ASSERT_NE(::GetMenu(main), nullptr);
    Run([](HWND d) {
        Click(d, IDC_PREF_MAIN_FRAMELESS);
        Click(d, IDOK);
    });
    EXPECT_EQ(theApp.MainFrameLess, 1);
    EXPECT_EQ(::GetMenu(main), nullptr);
    EXPECT_FALSE(::GetWindowLongA(main, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(theApp.MainFrame->ToolBar.IsWindowVisible());
    EXPECT_FALSE(theApp.MainFrame->StatusBar.IsWindowVisible());

    // From the camera-area popup, as the frameless window offers it.
    WhenDialogOpens([](HWND d) {
        // The box opens checked this time, so the same click clears it.
        Click(d, IDC_PREF_MAIN_FRAMELESS);
        Click(d, IDOK);
    });
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_PREFERENCES, 0);
    EXPECT_EQ(theApp.MainFrameLess, 0);
    EXPECT_NE(::GetMenu(main), nullptr);
    EXPECT_TRUE(::GetWindowLongA(main, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(theApp.MainFrame->ToolBar.IsWindowVisible());
    EXPECT_TRUE(theApp.MainFrame->StatusBar.IsWindowVisible());
}

TEST_F(Preferences, CancelChangesNothingAndTheFormatHelp) {
    Run([](HWND d) {
        // The help opens a message box and leaves the dialog open, so the edits below still go to
        // the same dialog.
        Click(d, IDC_FORMAT_HELP);
        Type(d, IDC_PREF_FRAME_WIDTH, "9");
        Click(d, IDC_PREF_MAIN_FRAMELESS);
        Type(d, IDC_PREF_STATUSBAR_FORMAT, "changed");
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(theApp.CameraFrameWidth, 3);
    EXPECT_EQ(theApp.MainFrameLess, 0);
    EXPECT_EQ(theApp.StatusbarFormat, "%n: Rate: %f");
    // Stops the test here if the box is missing, since the lines below index into the list. It
    // also shows that cancelling raised no box of its own.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Info");
    EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_OK | MB_USERICON));
    EXPECT_EQ(Boxes[0].Text,
              "Name:\t\t%n\nDescription:\t%d\nIP Address:\t%a\nPort:\t\t%p\nFrames/Sec:\t%f\n"
              "Data received:\t%x\nTotal received:\t%r\nCamera index:\t%i\nTimestamp:\t%t\n"
              "Stop formatting:\t%s\nStopped:\t\t%h\nPercent:\t\t%%");
    EXPECT_NE(Boxes[0].Owner, nullptr);
}

} // namespace
} // namespace mainwndtest
