// Recording in the started application: Camera > Record, from the main menu and the camera
// area's popup, records the active camera into a folder of the test's own, resumes when the
// camera starts again, and the Recording dialog sets where and for how long.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "dialogs/recording_dialog.h"
#include "framework/msgbox.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"
#include "tests/support/dialog_driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mainwndtest {
namespace {

std::vector<std::string> AviFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "\\*.avi").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The state of a main menu item after the menu's update, as the user sees it on opening it.
UINT ItemState(UINT id) {
    HMENU menu = ::GetMenu(theApp.MainFrame->m_hWnd);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        HMENU popup = ::GetSubMenu(menu, i);
        if (!popup || ::GetMenuState(popup, id, MF_BYCOMMAND) == static_cast<UINT>(-1))
            continue;
        ::SendMessageA(theApp.MainFrame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                       i);
        return ::GetMenuState(popup, id, MF_BYCOMMAND);
    }
    return static_cast<UINT>(-1);
}

// The texts of a menu's items in order.
std::vector<std::string> ItemTexts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[128] = "";
        ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

class Recording : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        char temp[MAX_PATH];
        ::GetTempPathA(sizeof temp, temp);
        Folder = std::string(temp) + "lumo-recording-" + std::to_string(::GetCurrentProcessId());
        std::string error;
        ASSERT_TRUE(Sim.Start("--count 1 --size 160x120 --fps-cap 10 --name Yard", &error))
            << error;
        ASSERT_NE(Start(), nullptr);
        theApp.RecordingFolder = Folder;
        theApp.ApplyRecordingSettings();
        Camera = AddSimCamera(1, Sim.Port(0));
        Camera->Name = "Yard";
        Camera->Speed = 10;
        theApp.BuildCameraMenus();
    }
    void TearDown() override {
        theApp.Control.StopCameras(0);
        theApp.Recorder.Shutdown();
        FreeCameras(theApp.CameraList);
        for (const std::string& name : AviFilesIn(CameraFolder()))
            ::DeleteFileA((CameraFolder() + "\\" + name).c_str());
        ::RemoveDirectoryA(CameraFolder().c_str());
        ::RemoveDirectoryA(Folder.c_str());
        StartedApp::TearDown();
    }
    std::string CameraFolder() const { return Folder + "\\Yard"; }
    bool Pump(const std::function<bool()>& condition) {
        return PumpUntil(condition, 30000, AsTheProgram);
    }

    std::string Folder;
    camsim::Session Sim;
    CameraRecord* Camera = nullptr;
};

TEST_F(Recording, TheCameraMenusOfferRecordAndRecordingRightAfterSnapshot) {
    HMENU menu = ::GetMenu(theApp.MainFrame->m_hWnd);
    std::vector<std::string> camera;
    for (int i = 0; i < ::GetMenuItemCount(menu) && camera.empty(); ++i)
        if (HMENU popup = ::GetSubMenu(menu, i);
            popup && ::GetMenuState(popup, ID_CAMERA_SNAPSHOT, MF_BYCOMMAND) != UINT(-1))
            camera = ItemTexts(popup);
    // The alerts' items follow behind a separator.
    const std::vector<std::string> tail = {"Snapshot\tIns", "Record",     "Recording...", "",
                                           "Alerts",        "Alert sound"};
    ASSERT_GE(camera.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(camera.end() - 6, camera.end()), tail);

    HMENU popupMenu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_CAMERA_POPUP));
    ASSERT_NE(popupMenu, nullptr);
    HMENU all = ::GetSubMenu(popupMenu, 0);
    std::vector<std::string> popupCamera;
    for (int i = 0; i < ::GetMenuItemCount(all); ++i)
        if (HMENU sub = ::GetSubMenu(all, i);
            sub && ::GetMenuState(sub, ID_POPUP_SNAPSHOT, MF_BYCOMMAND) != UINT(-1))
            popupCamera = ItemTexts(sub);
    ::DestroyMenu(popupMenu);
    ASSERT_GE(popupCamera.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(popupCamera.end() - 6, popupCamera.end()), tail);
}

TEST_F(Recording, RecordRecordsTheActiveCameraUntilItIsChosenAgainFromEitherMenu) {
    EXPECT_TRUE(ItemState(ID_CAMERA_RECORD) & (MF_GRAYED | MF_DISABLED))
        << "no camera window is active";
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(Pump([&] { return Camera->FrameCount.load() >= 1; }));
    EXPECT_FALSE(ItemState(ID_CAMERA_RECORD) & (MF_CHECKED | MF_GRAYED));

    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_CAMERA_RECORD, 0);
    EXPECT_EQ(Camera->Record, 1);
    EXPECT_TRUE(ItemState(ID_CAMERA_RECORD) & MF_CHECKED);
    ASSERT_NE(Camera->Recording.load(), nullptr);
    ASSERT_TRUE(Pump([&] { return AviFilesIn(CameraFolder()).size() == 1; }))
        << "no file in " << CameraFolder();
    int32_t frames = Camera->FrameCount;
    ASSERT_TRUE(Pump([&] { return Camera->FrameCount.load() >= frames + 10; }));

    int finished = theApp.Recorder.FilesFinished;
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_RECORD, 0);
    EXPECT_EQ(Camera->Record, 0);
    EXPECT_EQ(Camera->Recording.load(), nullptr);
    EXPECT_FALSE(ItemState(ID_CAMERA_RECORD) & MF_CHECKED);
    ASSERT_TRUE(Pump([&] { return theApp.Recorder.FilesFinished.load() == finished + 1; }));
    std::vector<std::string> files = AviFilesIn(CameraFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("Yard 20", 0), 0u) << files[0];
    std::vector<uint8_t> avi = ReadAll(CameraFolder() + "\\" + files[0]);
    ASSERT_GT(avi.size(), 1000u);
    EXPECT_EQ(std::string(avi.begin(), avi.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(avi.begin() + 8, avi.begin() + 12), "AVI ");
    uint32_t riff = avi[4] | (avi[5] << 8) | (avi[6] << 16) | (uint32_t{avi[7]} << 24);
    EXPECT_EQ(riff + 8, avi.size()) << "finished: the RIFF size covers the index";
    // At ten a second, the pictures of the whole second and more that it recorded.
    uint32_t ticks = avi[48] | (avi[49] << 8) | (avi[50] << 16) | (uint32_t{avi[51]} << 24);
    EXPECT_GE(ticks, 10u);
}

TEST_F(Recording, TheChoiceResumesWhenTheCameraStartsAgain) {
    Camera->Record = 1;
    theApp.Control.StartCameras(0);
    ASSERT_NE(Camera->Recording.load(), nullptr) << "a camera set to record records from its start";
    ASSERT_TRUE(Pump([&] { return AviFilesIn(CameraFolder()).size() == 1; }));
    theApp.Control.StopCameras(0);
    EXPECT_EQ(Camera->Recording.load(), nullptr);
    EXPECT_EQ(Camera->Record, 1) << "a stop keeps the choice";
    theApp.Control.StartCameras(0);
    ASSERT_NE(Camera->Recording.load(), nullptr);
    ASSERT_TRUE(Pump([&] { return AviFilesIn(CameraFolder()).size() == 2; }))
        << "a new file for the new run";
}

TEST_F(Recording, ACameraThatRecordsKeepsItsRateWhileLumoIsHidden) {
    Camera->Record = 1;
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(Pump([&] { return Camera->FrameCount.load() >= 1; }));
    // As the tray hides the main window: a camera that does not record then asks for a
    // picture only every two minutes.
    theApp.MainWindowHidden = 1;
    int32_t frames = Camera->FrameCount;
    bool kept = Pump([&] { return Camera->FrameCount.load() >= frames + 20; });
    theApp.MainWindowHidden = 0;
    EXPECT_TRUE(kept) << "only " << Camera->FrameCount - frames << " pictures while hidden";
}

TEST_F(Recording, TheDialogChecksItsValuesAndAppliesThemOnOk) {
    std::vector<MessageBoxCall> boxes;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        boxes.push_back(call);
        return IDOK;
    });
    bool shown = false;
    dialogtest::WhenDialogOpens([&](HWND dialog) {
        shown = true;
        EXPECT_EQ(dialogtest::Text(dialog, IDC_REC_FOLDER), Folder);
        EXPECT_EQ(dialogtest::Text(dialog, IDC_REC_DAYS), "7");
        EXPECT_EQ(dialogtest::Text(dialog, IDC_REC_SPACE), "20");
        dialogtest::Type(dialog, IDC_REC_DAYS, "0");
        dialogtest::Press(dialog, IDOK);
        EXPECT_EQ(boxes.size(), 1u) << "0 days is refused with the check's message";
        dialogtest::Type(dialog, IDC_REC_DAYS, "30");
        dialogtest::Type(dialog, IDC_REC_SPACE, "5");
        dialogtest::Type(dialog, IDC_REC_FOLDER, Folder + "\\other");
        dialogtest::Press(dialog, IDOK);
    });
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_CAMERA_RECORDING, 0);
    SetMessageBoxHook({});
    EXPECT_TRUE(shown);
    EXPECT_EQ(theApp.RecordingDays, 30);
    EXPECT_EQ(theApp.RecordingSpaceGB, 5);
    EXPECT_EQ(theApp.RecordingFolder, Folder + "\\other");
    // Cancel keeps them.
    dialogtest::WhenDialogOpens([&](HWND dialog) {
        dialogtest::Type(dialog, IDC_REC_DAYS, "99");
        dialogtest::Press(dialog, IDCANCEL);
    });
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_RECORDING, 0);
    EXPECT_EQ(theApp.RecordingDays, 30);
    theApp.RecordingFolder = Folder;
}

TEST_F(Recording, ValuesOutOfBoundsFromTheRegistryTakeTheirDefaults) {
    theApp.RecordingDays = 0;
    theApp.RecordingSpaceGB = -5;
    theApp.ApplyRecordingSettings();
    EXPECT_EQ(theApp.RecordingDays, 7);
    EXPECT_EQ(theApp.RecordingSpaceGB, 20);
    theApp.RecordingDays = MaxRecordingDays + 1;
    theApp.RecordingSpaceGB = MaxRecordingSpaceGB;
    theApp.ApplyRecordingSettings();
    EXPECT_EQ(theApp.RecordingDays, 7);
    EXPECT_EQ(theApp.RecordingSpaceGB, MaxRecordingSpaceGB);
}

} // namespace
} // namespace mainwndtest
