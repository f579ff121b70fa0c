// The health of the cameras at a glance, in the started application against camsim: a camera
// that refuses its login marks the tray's and the taskbar's icon and is named in the tray tip,
// until it runs again.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"
#include "tests/support/screen_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mainwndtest {
namespace {

// The icon drawn over black at size x size.
std::vector<uint32_t> Pixels(HICON icon, int size) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size, size);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, size, size};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    std::vector<uint32_t> pixels = testsupport::BitmapPixels(bitmap, size, size);
    ::DeleteObject(bitmap);
    return pixels;
}

// Red pixels in the lower right quarter: the mark of a stopped camera.
int RedInCorner(const std::vector<uint32_t>& pixels, int size) {
    int red = 0;
    if (pixels.size() != static_cast<size_t>(size * size))
        return 0;
    for (int y = size / 2; y < size; ++y)
        for (int x = size / 2; x < size; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y * size + x)];
            if (((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90)
                ++red;
        }
    return red;
}

HICON ResourceIcon(UINT id, int size) {
    return static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id),
                                           IMAGE_ICON, size, size, LR_SHARED));
}

struct WindowIcon {
    WPARAM Kind;
    int Size;
};

class Health : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        std::string error;
        ASSERT_TRUE(Sim.Start("--count 2 --size 160x120 --fps-cap 5", &error)) << error;
        ASSERT_NE(Start(), nullptr);
        theApp.AutoStart = 1;
        theApp.Minimize = 2;
        theApp.FollowMinimizeChoice();
        Main = theApp.MainFrame->m_hWnd;
        Icons[0] = {ICON_BIG, ::GetSystemMetrics(SM_CXICON)};
        Icons[1] = {ICON_SMALL, ::GetSystemMetrics(SM_CXSMICON)};
    }
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        theApp.Minimize = 0;
        theApp.FollowMinimizeChoice();
        StartedApp::TearDown();
    }
    static std::string Tip() { return theApp.TrayIconData.szTip; }
    // Door, which runs, and Yard, whose login is refused; the status line names the running.
    CameraRecord* AddDoorAndRefusedYard() {
        AddSimCamera(1, Sim.Port(0))->Name = "Door";
        CameraRecord* yard = AddSimCamera(2, Sim.Port(1));
        yard->Name = "Yard";
        yard->Password = "wrong";
        theApp.StatusbarFormat = "%n";
        return yard;
    }
    // Whether the main window's icons and the tray's are the marked ones (true), the plain ones
    // (false); each must be one or the other.
    void ExpectIcons(bool marked) {
        UINT id = marked ? IDI_CAMERA_STOPPED : IDR_MAINFRAME;
        for (const WindowIcon& icon : Icons) {
            SCOPED_TRACE(icon.Kind == ICON_BIG ? "taskbar icon" : "small window icon");
            auto shown = reinterpret_cast<HICON>(::SendMessageA(Main, WM_GETICON, icon.Kind, 0));
            if (!marked && !shown)
                continue; // the class's icon, the plain one
            ASSERT_NE(shown, nullptr);
            std::vector<uint32_t> pixels = Pixels(shown, icon.Size);
            EXPECT_EQ(pixels, Pixels(ResourceIcon(id, icon.Size), icon.Size));
            EXPECT_EQ(RedInCorner(pixels, icon.Size) > 0, marked);
        }
        SCOPED_TRACE("tray icon");
        EXPECT_EQ(theApp.TrayIconData.hIcon, marked ? theApp.TrayStoppedIcon : theApp.TrayIcon);
        std::vector<uint32_t> tray = Pixels(theApp.TrayIconData.hIcon, 32);
        EXPECT_EQ(RedInCorner(tray, 32) > 0, marked);
        EXPECT_EQ(tray != Pixels(theApp.TrayIcon, 32), marked);
        EXPECT_TRUE(TrayIconPresent(Main));
    }

    camsim::Session Sim;
    HWND Main = nullptr;
    WindowIcon Icons[2];
};

TEST_F(Health, ARefusedCameraMarksTheIconsAndIsNamedInTheTipUntilItRunsAgain) {
    CameraRecord* yard = AddDoorAndRefusedYard();
    theApp.Control.StartCameras(0);

    ASSERT_TRUE(PumpUntil([&] { return Tip() == "1 camera stopped: Yard\r\nDoor"; }))
        << Tip() << "; status line \"" << theApp.StatusBarText << "\"";
    ExpectIcons(true);
    // Its restarts keep the mark: it stays until a picture comes.
    int restarts = Sim.Count("login");
    ASSERT_TRUE(PumpUntil([&] { return Sim.Count("login") > restarts + 1; }, 30000));
    EXPECT_EQ(Tip().rfind("1 camera stopped: Yard", 0), 0u) << Tip();
    ExpectIcons(true);

    // Only between two tries is the record the GUI thread's alone.
    ASSERT_TRUE(PumpUntil([&] { return yard->Running == 0; }));
    yard->Password = "admin";
    ASSERT_TRUE(PumpUntil([&] { return Tip() == "Door\r\nYard"; }, 30000)) << Tip();
    EXPECT_GT(yard->FrameCount, 0);
    ExpectIcons(false);
}

// A refused login is told by a balloon from the tray icon within 5 s, once however often the
// restarts are refused, and its return once more.
TEST_F(Health, ARefusedCameraIsToldOnceByABalloonAndItsReturnOnceMore) {
    CameraRecord* yard = AddDoorAndRefusedYard();
    const int before = theApp.AlertsShown;
    const DWORD startedAt = ::GetTickCount();
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return theApp.AlertsShown > before; }, 5000))
        << "no alert " << ::GetTickCount() - startedAt << " ms after the start; Yard shows \""
        << (yard->StatusText ? yard->StatusText : "") << "\"";
    EXPECT_STREQ(theApp.TrayIconData.szInfoTitle, "Camera stopped");
    EXPECT_STREQ(theApp.TrayIconData.szInfo, "Camera \"Yard\" stopped: User authentication failed");
    EXPECT_EQ(theApp.TrayIconData.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING | NIIF_NOSOUND));
    EXPECT_TRUE(TrayIconPresent(Main));

    int logins = Sim.Count("login");
    ASSERT_TRUE(PumpUntil([&] { return Sim.Count("login") > logins + 1; }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return yard->Running == 0; }));
    EXPECT_EQ(theApp.AlertsShown, before + 1) << theApp.TrayIconData.szInfo;

    yard->Password = "admin";
    ASSERT_TRUE(PumpUntil([&] { return theApp.AlertsShown > before + 1; }, 30000));
    EXPECT_STREQ(theApp.TrayIconData.szInfoTitle, "Camera runs again");
    EXPECT_STREQ(theApp.TrayIconData.szInfo, "Camera \"Yard\" shows pictures again.");
    EXPECT_GT(yard->FrameCount, 0);
    // Door, which ran throughout, was never told of.
    int frames = yard->FrameCount;
    ASSERT_TRUE(PumpUntil([&] { return yard->FrameCount > frames + 2; }));
    EXPECT_EQ(theApp.AlertsShown, before + 2);
}

// Without a tray icon there is no balloon to show: the alert flashes the taskbar button instead
// (which Wine does not let a program read back), once as well.
TEST_F(Health, WithoutATrayIconAStopIsToldWithoutABalloon) {
    theApp.Minimize = 0;
    theApp.FollowMinimizeChoice();
    ASSERT_FALSE(theApp.TrayIconAdded);
    CameraRecord* yard = AddDoorAndRefusedYard();
    const int before = theApp.AlertsShown;
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return theApp.AlertsShown > before; }, 5000));
    EXPECT_STREQ(theApp.TrayIconData.szInfo, "");
    int logins = Sim.Count("login");
    ASSERT_TRUE(PumpUntil([&] { return Sim.Count("login") > logins; }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return yard->Running == 0; }));
    EXPECT_EQ(theApp.AlertsShown, before + 1);
}

// Turned off, a stop is not told, and turning them on later tells no old news.
TEST_F(Health, AlertsTurnedOffTellNothing) {
    theApp.Alerts = 0;
    CameraRecord* yard = AddDoorAndRefusedYard();
    const int before = theApp.AlertsShown;
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return Tip() == "1 camera stopped: Yard\r\nDoor"; })) << Tip();
    int logins = Sim.Count("login");
    ASSERT_TRUE(PumpUntil([&] { return Sim.Count("login") > logins; }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return yard->Running == 0; }));
    theApp.Alerts = 1;
    logins = Sim.Count("login");
    ASSERT_TRUE(PumpUntil([&] { return Sim.Count("login") > logins; }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return yard->Running == 0; }));
    EXPECT_EQ(theApp.AlertsShown, before);
    EXPECT_STREQ(theApp.TrayIconData.szInfo, "");
}

// A stop that a start of another camera notices before any tick has made the status line: the
// tip names the stopped camera and, once the line is made, shows it too.
TEST_F(Health, TheTipShowsTheStatusLineEvenWhenAStopWasNoticedBeforeItWasMade) {
    CameraRecord* yard = AddDoorAndRefusedYard();
    theApp.Control.StartCameras(2);
    // No message is handled meanwhile, so no tick runs before Door's start sees Yard stopped.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return yard->Running == 0; }));
    theApp.Control.StartCameras(1);
    EXPECT_EQ(Tip().rfind("1 camera stopped: Yard", 0), 0u) << Tip();
    ASSERT_TRUE(PumpUntil([&] { return Tip() == "1 camera stopped: Yard\r\nDoor"; })) << Tip();
    ExpectIcons(true);
}

// Kept in the tray, a camera's picture is fetched once in two minutes; its failure is not left
// that long. A camera whose program ends while the worker idles is noticed then, and once it
// is back its restart logs in as it would with the window shown.
TEST_F(Health, ACameraThatEndsWhileHiddenInTheTrayIsLoggedInAgainOnceItIsBack) {
    theApp.Minimize = 1;
    theApp.FollowMinimizeChoice();
    camsim::Session first;
    std::string error;
    ASSERT_TRUE(first.Start("--size 160x120", &error)) << error;
    const int port = first.Port(0);
    CameraRecord* door = AddSimCamera(1, port);
    door->Name = "Door";
    ::ShowWindow(Main, SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([] { return theApp.MainWindowHidden == 1; }));
    EXPECT_FALSE(::IsWindowVisible(Main));
    theApp.Control.StartCameras(0);
    // Started while hidden, the camera gives its first picture at once; then its worker idles.
    ASSERT_TRUE(PumpUntil([&] { return door->FrameCount > 0; })) << Tip();
    ASSERT_TRUE(first.WaitForCount("picture", 1, 20000));
    Pump(1000);
    ASSERT_EQ(door->Running, 1);

    first.Stop();
    const DWORD endedAt = ::GetTickCount();
    Pump(3000);
    camsim::Session again;
    ASSERT_TRUE(again.Start("--port " + std::to_string(port) + " --size 160x120", &error)) << error;
    const DWORD left = 20000 - (::GetTickCount() - endedAt);
    EXPECT_TRUE(PumpUntil([&] { return again.Count("login") > 0; }, left))
        << "no login " << ::GetTickCount() - endedAt << " ms after the camera ended; Door shows \""
        << (door->StatusText ? door->StatusText : "") << "\"";
    theApp.MainWindowHidden = 0;
}

} // namespace
} // namespace mainwndtest
