// Start-up and the ways the program ends: the first start's window, the single-instance
// hand-over, and the exit codes and registry contents after Quit, Exit and save and Save all.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "display/camera_window.h"
#include "display/lumo_view.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "framework/dpi.h"
#include "tests/support/camsim_client.h"
#include "tests/support/screen_pixels.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace apptest;
using namespace mainwndtest;

namespace {

struct Item {
    const char* Text;
    UINT Id; // 0: separator when Text is null, else a popup with Items
    std::vector<Item> Items;
};

void ExpectMenu(HMENU menu, const std::vector<Item>& expected, const std::string& path) {
    ASSERT_EQ(::GetMenuItemCount(menu), static_cast<int>(expected.size())) << path;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Item& want = expected[i];
        std::string where = path + " #" + std::to_string(i);
        char text[128] = "";
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        ASSERT_TRUE(::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) << where;
        if (!want.Text) {
            EXPECT_TRUE(info.fType & MFT_SEPARATOR) << where;
            continue;
        }
        EXPECT_STREQ(text, want.Text) << where;
        if (want.Items.empty()) {
            EXPECT_EQ(info.wID, want.Id) << where << " " << want.Text;
        } else {
            ASSERT_NE(info.hSubMenu, nullptr) << where;
            ExpectMenu(info.hSubMenu, want.Items, path + " > " + want.Text);
        }
    }
}

const std::vector<Item> MainMenu = {
    {"&File",
     0,
     {{"&Preferences", 32838, {}},
      {"Save all", 32878, {}},
      {"&Quit", 32793, {}},
      {"E&xit and save", 57665, {}}}},
    {"&View", 0, {{"&Toolbar", 59392, {}}, {"&Status Bar", 59393, {}}}},
    {"&Camera",
     0,
     {{"St&art", 0, {{"All", 32774, {}}, {nullptr, 0, {}}}},
      {"St&op", 0, {{"All", 32773, {}}, {nullptr, 0, {}}}},
      {"&Autostart", 32775, {}},
      {"&Frameless", 32784, {}},
      {"&Setup...", 32771, {}},
      {nullptr, 0, {}},
      {"Snapshot\tIns", ID_CAMERA_SNAPSHOT, {}},
      {"Record", ID_CAMERA_RECORD, {}},
      {"Recording...", ID_CAMERA_RECORDING, {}},
      {nullptr, 0, {}},
      {"Alerts", ID_CAMERA_ALERTS, {}},
      {"Alert sound", ID_CAMERA_ALERT_SOUND, {}}}},
    {"&Window",
     0,
     {{"Tile &Horizontal", 57651, {}},
      {"Tile &Vertical", 57652, {}},
      {"&Arrange", 57649, {}},
      {"F&it", 32829, {}},
      {"A&rrange and fit", 32830, {}},
      {nullptr, 0, {}},
      {"Fi&x size",
       0,
       {{"640 X 480", 32832, {}},
        {"320 X 240", 32833, {}},
        {"160 X 120", 32834, {}},
        {"Custom...", 32835, {}}}},
      {"&Position",
       0,
       {{"Top Left", 32887, {}},
        {"Top Right", 32889, {}},
        {"Bottom Left", 32888, {}},
        {"Bottom Right", 32890, {}}}},
      {nullptr, 0, {}},
      {"Always on &top", 32805, {}},
      {"&Frameless", 32807, {}},
      {nullptr, 0, {}},
      {"Full screen\tF11", 32920, {}},
      {nullptr, 0, {}},
      {"Cycle cameras", ID_WINDOW_CYCLE, {}}}},
    {"&Help", 0, {{"&Help...", 32902, {}}, {"&About Lumo...", 57664, {}}}},
};

using FirstStart = StartedApp;

TEST_F(FirstStart, EmptyRegistryGivesTheDefaultWindow) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    HWND main = frame->GetSafeHwnd();
    EXPECT_EQ(theApp.m_pMainWnd, frame);
    EXPECT_TRUE(::IsWindowVisible(main));

    char title[64] = "";
    ::GetWindowTextA(main, title, sizeof title);
    EXPECT_STREQ(title, "Lumo - orvanta");
    EXPECT_EQ(::FindWindowA(nullptr, "Lumo - orvanta"), main);

    RECT r;
    ::GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);

    ExpectMenu(::GetMenu(main), MainMenu, "menu");

    const UINT buttons[] = {57665, 32793, 32878, 32838, 0,     59393, 59392, 0,     32774, 32773,
                            32775, 32784, 32771, 0,     57651, 57652, 57649, 32829, 32830, 32805,
                            32807, 0,     32832, 32833, 32834, 32835, 0,     32887, 32889, 32888,
                            32890, 0,     32902, 57664, 0,     32922, 32920, 32924};
    ASSERT_EQ(frame->ToolBar.GetCount(), static_cast<int>(std::size(buttons)));
    int real = 0;
    for (size_t i = 0; i < std::size(buttons); ++i) {
        EXPECT_EQ(frame->ToolBar.GetItemID(static_cast<int>(i)), buttons[i]) << i;
        real += buttons[i] != 0;
    }
    EXPECT_EQ(real, 31);
    EXPECT_TRUE(frame->ToolBar.IsWindowVisible());
    EXPECT_TRUE(frame->StatusBar.IsWindowVisible());
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "Ready");

    // The bars and the camera area share the client area without overlap.
    RECT tool, status, client, area;
    frame->ToolBar.GetWindowRect(&tool);
    frame->StatusBar.GetWindowRect(&status);
    frame->MdiClient.GetWindowRect(&area);
    ::GetClientRect(main, &client);
    EXPECT_EQ(area.top, tool.bottom);
    EXPECT_EQ(area.bottom, status.top);
    EXPECT_EQ(area.right - area.left, client.right);
    // No sunken edge around the camera area, which takes double clicks.
    HWND camera = frame->MdiClient.GetSafeHwnd();
    EXPECT_FALSE(::GetWindowLongPtrA(camera, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(::GetClassLongPtrA(camera, GCL_STYLE) & CS_DBLCLKS);
    EXPECT_NE(::GetClassLongPtrA(main, GCLP_HICON), 0u);
    // Start-up writes nothing.
    EXPECT_FALSE(KeyExists("Settings"));
}

// Without cameras the empty camera area says how to add one, in one line across its middle; the
// line goes once there is a camera.
TEST_F(FirstStart, TheEmptyCameraAreaSaysHowToAddACamera) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    HWND area = frame->MdiClient.GetSafeHwnd();
    RECT client;
    ::GetClientRect(area, &client);
    const uint32_t background = [] {
        COLORREF c = ::GetSysColor(COLOR_APPWORKSPACE);
        return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }();
    // Rows that hold ink, and how far the ink reaches across.
    struct Ink {
        int Top = -1, Bottom = -1, Left = -1, Right = -1;
    };
    auto ink = [&] {
        std::vector<uint32_t> pixels = testsupport::WindowPixels(area, client.right, client.bottom);
        Ink found;
        for (int y = 0; y < client.bottom && !pixels.empty(); ++y)
            for (int x = 0; x < client.right; ++x)
                if (pixels[static_cast<size_t>(y * client.right + x)] != background) {
                    found.Top = found.Top < 0 ? y : found.Top;
                    found.Bottom = y;
                    found.Left = found.Left < 0 ? x : std::min(found.Left, x);
                    found.Right = std::max(found.Right, x);
                }
        return found;
    };
    Ink line;
    ASSERT_TRUE(PumpUntil([&] { return (line = ink()).Top >= 0; })) << "no line was drawn";
    const int middle = client.bottom / 2;
    EXPECT_LE(line.Top, middle);
    EXPECT_GE(line.Bottom, middle - 2);
    EXPECT_LT(line.Bottom - line.Top, 30) << "more than one line";
    SIZE want = {};
    {
        HDC dc = ::GetDC(area);
        LOGFONTA logFont;
        ASSERT_TRUE(MessageFontForDpi(WindowDpi(area), &logFont));
        HFONT font = ::CreateFontIndirectA(&logFont);
        HGDIOBJ old = ::SelectObject(dc, font);
        const char* text = CMDIClientWnd::NoCamerasLine;
        ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &want);
        ::SelectObject(dc, old);
        ::DeleteObject(font);
        ::ReleaseDC(area, dc);
    }
    // Centred as the text's advance is, of which the glyphs' ink takes most.
    EXPECT_NEAR(line.Left, (client.right - want.cx) / 2, 3);
    EXPECT_LE(line.Right - line.Left + 1, want.cx);
    EXPECT_GE(line.Right - line.Left + 1, want.cx * 8 / 10);

    AddSimCamera(1, 1)->Active = 0;
    ::InvalidateRect(area, nullptr, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return ink().Top < 0; })) << "the line stayed";
    FreeCameras(theApp.CameraList);
}

TEST_F(FirstStart, SecondCopyHandsOverToTheFirstEvenFromTheTray) {
    SetRawDword("Settings", "Minimize", 1);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    HWND main = frame->GetSafeHwnd();
    // On Windows a maximised camera window adds its title to the main window's caption.
    ::SetWindowTextA(main, "Lumo - orvanta - [Gate]");
    ::ShowWindow(main, SW_MINIMIZE); // tray only: minimised and so hidden
    Pump(50);
    ASSERT_FALSE(::IsWindowVisible(main));
    ASSERT_TRUE(::IsIconic(main));

    Child child = StartChild("second"); // finds the name taken by this process
    // The child works on our window through messages our thread must take.
    EXPECT_EQ(WaitChild(child), 0u);
    EXPECT_TRUE(ChildBoxes(child).empty());
    // The foreground follows from the X server, a moment later.
    EXPECT_TRUE(testsupport::PumpUntil([&] {
        return ::IsWindowVisible(main) && !::IsIconic(main) && ::GetForegroundWindow() == main;
    }));
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main));
    EXPECT_EQ(::GetForegroundWindow(), main);
}

TEST_F(FirstStart, SecondCopyBringsTheFirstsDialogToTheFront) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CWnd dialog; // stands for a modal box of the first copy: owned by the main window
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50,
                                200, 100, frame->GetSafeHwnd(), nullptr));
    HWND other = ::CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50,
                                   nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetForegroundWindow() == other; }));
    Child child = StartChild("second");
    EXPECT_EQ(WaitChild(child), 0u);
    EXPECT_TRUE(
        testsupport::PumpUntil([&] { return ::GetForegroundWindow() == dialog.GetSafeHwnd(); }));
    ::DestroyWindow(other);
}

TEST_F(FirstStart, SecondCopyWithoutAMainWindowFailsWith109) {
    // This process takes lumo.exe's name, as a first copy that is still starting and has no
    // main window yet.
    HANDLE first = ::CreateMutexA(nullptr, FALSE, "LUMO_{5C1A7E93-0B2D-4F68-A4E1-7D30C9B2E856}");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(::FindWindowA(nullptr, "Lumo - orvanta"), nullptr);
    Child child = StartChild("", LumoExePath());
    EXPECT_EQ(WaitChild(child), 1u);
    std::vector<MessageBoxCall> boxes = ChildBoxes(child);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text,
              "Fatal error: (109) Another instance is running but could not be found");
    EXPECT_EQ(boxes[0].Caption, "Fatal error");
    ::CloseHandle(first);
}

// The single-instance name taken by an object that is no mutex: creating the mutex fails with
// another error than "already exists".
TEST_F(FirstStart, MutexThatCannotBeMadeFailsWith115) {
    HANDLE squatter =
        ::CreateEventA(nullptr, FALSE, FALSE, "LUMO_{5C1A7E93-0B2D-4F68-A4E1-7D30C9B2E856}");
    ASSERT_NE(squatter, nullptr);
    Child child = StartChild("", LumoExePath());
    EXPECT_EQ(WaitChild(child), 1u);
    std::vector<MessageBoxCall> boxes = ChildBoxes(child);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Fatal error: (115) Fatal Mutex error");
    EXPECT_EQ(boxes[0].Caption, "Fatal error");
    ::CloseHandle(squatter);
}

// A main window that cannot be made ends the start with a box naming the part that failed,
// not with a program that is gone without a word.
const char* VetoedClass = nullptr;

LRESULT CALLBACK VetoClass(int code, WPARAM wParam, LPARAM lParam) {
    char name[64] = "";
    if (code == HCBT_CREATEWND &&
        ::GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name) > 0 &&
        _stricmp(name, VetoedClass) == 0)
        return 1;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(FirstStart, AMainWindowThatCannotBeMadeSaysWhichPartFailed) {
    struct Case {
        const char* Class;
        const char* Part;
    };
    const Case cases[] = {
        {TOOLBARCLASSNAMEA, "the toolbar"},
        {STATUSCLASSNAMEA, "the status bar"},
        {"MDICLIENT", "the camera area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Class);
        Boxes.clear();
        VetoedClass = c.Class;
        HHOOK hook = ::SetWindowsHookExA(WH_CBT, VetoClass, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        BOOL started = theApp.InitInstance();
        ::UnhookWindowsHookEx(hook);
        EXPECT_FALSE(started);
        EXPECT_EQ(theApp.MainFrame, nullptr);
        EXPECT_EQ(::FindWindowA(nullptr, "Lumo - orvanta"), nullptr);
        ASSERT_EQ(Boxes.size(), 1u);
        const std::string expected =
            std::string("Fatal error: (125) Failed to create the main window (") + c.Part + "): ";
        EXPECT_EQ(Boxes[0].Text.rfind(expected, 0), 0u) << Boxes[0].Text;
        EXPECT_GT(Boxes[0].Text.size(), expected.size()) << "no reason given";
        EXPECT_EQ(Boxes[0].Text.find('\n'), std::string::npos) << Boxes[0].Text;
        EXPECT_EQ(Boxes[0].Caption, "Fatal error");
    }
}

// The maximised rectangle itself comes from the window manager, which the bare X server of these
// tests lacks: tests/e2e/first_start.sh checks it on Wine's own desktop.
TEST_F(FirstStart, MaximisedStateIsRestored) {
    SetRawDwords(
        "Settings",
        {{"MainMaximized", 1}, {"MainX", 60}, {"MainY", 70}, {"MainCx", 640}, {"MainCy", 480}});
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(::IsZoomed(frame->GetSafeHwnd()));
    EXPECT_EQ(theApp.MainMaximized, 1);
    // Restored, it goes back to the stored place and size.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    ASSERT_TRUE(::GetWindowPlacement(frame->GetSafeHwnd(), &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    const RECT& normal = placement.rcNormalPosition;
    EXPECT_EQ(normal.left, 60);
    EXPECT_EQ(normal.top, 70);
    EXPECT_EQ(normal.right - normal.left, 640);
    EXPECT_EQ(normal.bottom - normal.top, 480);
}

// A camera window stored out of reach opens inside the camera area, and the settings keep the
// place it was stored at, which the user did not give up, until the user moves the window. One
// within reach stays where it was stored. (How a maximised start measures them is seen on a
// desktop whose windows can grow: tests/e2e/maximised_start.sh.)
TEST_F(FirstStart, ACameraWindowBroughtIntoReachKeepsItsStoredPlaceUntilTheUserMovesIt) {
    // Without an address the cameras never connect; their windows are made all the same.
    const POINT stored[] = {{100, 10}, {30000, 20}};
    for (int i = 0; i < 2; ++i) {
        auto* camera = new CameraRecord;
        camera->Name = i == 0 ? "Near" : "Far";
        camera->Active = 1;
        camera->X = stored[i].x;
        camera->Y = stored[i].y;
        camera->Cx = 160;
        camera->Cy = 120;
        AppendCamera(theApp.CameraList, camera);
    }
    theApp.Store.SaveCameras();
    FreeCameras(theApp.CameraList);
    SetRawDwords("Settings",
                 {{"MainX", 0}, {"MainY", 0}, {"MainCx", 400}, {"MainCy", 300}, {"AutoStart", 1}});
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    HWND client = frame->m_hWndMDIClient;
    RECT area;
    ::GetClientRect(client, &area);
    // A window's outer rectangle in the camera area.
    auto placed = [&](const CameraRecord* camera) {
        RECT r = {};
        ::GetWindowRect(::GetParent(CameraView(*camera)->m_hWnd), &r);
        ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    ASSERT_NE(theApp.CameraList, nullptr);
    CameraRecord* within = theApp.CameraList;
    CameraRecord* distant = within->Next;
    ASSERT_NE(distant, nullptr);
    ASSERT_TRUE(within->WindowOpen && distant->WindowOpen);
    EXPECT_EQ(placed(within).left, 100);
    EXPECT_EQ(placed(within).top, 10);
    RECT reached = placed(distant);
    EXPECT_GE(reached.left, 0);
    EXPECT_LE(reached.right, area.right);
    EXPECT_EQ(reached.top, 20);

    auto savedPlace = [](const char* name) {
        std::string key = std::string("Settings\\Cameras\\") + name;
        return std::to_string(static_cast<LONG>(GetRawDword(key, "X"))) + "," +
               std::to_string(static_cast<LONG>(GetRawDword(key, "Y")));
    };
    theApp.SaveSettings(TRUE);
    EXPECT_EQ(savedPlace("Near"), "100,10");
    EXPECT_EQ(savedPlace("Far"), "30000,20");

    // Moved by the user, the window's place is the user's.
    ::SetWindowPos(::GetParent(CameraView(*distant)->m_hWnd), nullptr, 40, 50, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    theApp.SaveSettings(TRUE);
    EXPECT_EQ(savedPlace("Far"), "40,50");
    theApp.Control.StopCameras(0);
    FreeCameras(theApp.CameraList);
}

// How a running program is ended from outside, and whether it saved.
struct Ending {
    const char* Name;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    bool Saves;
};

using Endings = AppTest;

TEST_F(Endings, QuitCloseBoxAltF4AndExitAndSave) {
    const Ending endings[] = {
        {"Quit", WM_COMMAND, ID_FILE_QUIT, 0, false},
        {"popup Quit", WM_COMMAND, ID_POPUP_QUIT, 0, false},
        {"close box", WM_SYSCOMMAND, SC_CLOSE, 0, false},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1u << 29), false},
        // Another program closing the window (taskkill without /F).
        {"WM_CLOSE", WM_CLOSE, 0, 0, false},
        {"session end", WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, false},
        {"Exit and save", WM_COMMAND, ID_APP_EXIT, 0, true},
        {"popup Exit and save", WM_COMMAND, ID_POPUP_EXIT_SAVE, 0, true},
    };
    // Every way ends the program with a camera running: its window goes during the ending.
    camsim::Session sim;
    std::string error;
    ASSERT_TRUE(sim.Start("--size 160x120 --fps-cap 10", &error)) << error;
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.Name);
        RemoveOrvantaKey();
        AddSimCamera(1, sim.Port(0));
        theApp.Store.SaveCameras();
        FreeCameras(theApp.CameraList);
        SetRawDword("Settings", "Minimize", 2); // taskbar and tray
        SetRawDword("Settings", "AutoStart", 1);
        int pictures = sim.Count("picture");
        Child child = StartChild("run");
        HWND main = FindChildWindow(child);
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(sim.WaitForCount("picture", pictures + 1, 20000));
        // The icon comes right after the window is shown.
        EXPECT_TRUE(testsupport::PumpUntil([&] { return TrayIconPresent(main); }));
        // The popup's commands go to the camera area, the others to the main window.
        HWND target = ending.WParam == ID_POPUP_QUIT || ending.WParam == ID_POPUP_EXIT_SAVE
                          ? ::GetDlgItem(main, 0xE900)
                          : main;
        ASSERT_NE(target, nullptr);
        if (ending.Message == WM_ENDSESSION) {
            DWORD_PTR mayEnd = 0;
            ASSERT_TRUE(::SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, ending.LParam,
                                              SMTO_ABORTIFHUNG, 10000, &mayEnd));
            EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE));
        }
        ::PostMessageA(target, ending.Message, ending.WParam, ending.LParam);
        EXPECT_EQ(WaitChild(child), 0u);
        // The only box is the witness's at the very end: the icon went with the program.
        std::vector<MessageBoxCall> boxes = ChildBoxes(child);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, "tray icon gone");
        DWORD values = 0, subkeys = 0;
        if (ending.Saves) {
            ASSERT_TRUE(CountKey("Settings", &values, &subkeys));
            // every global setting, the status bar format and the recording folder
            EXPECT_EQ(values, 24u);
            EXPECT_EQ(GetRawDword("Settings", "MainCx"), 800u);
            EXPECT_EQ(GetRawDword("Settings", "MainCy"), 600u);
            EXPECT_EQ(GetRawDword("Settings", "ShowToolBar"), 1u);
        } else {
            // Nothing but what the test wrote.
            ASSERT_TRUE(CountKey("Settings", &values, &subkeys));
            EXPECT_EQ(values, 2u);
        }
    }
}

TEST_F(Endings, SaveAllWritesAndKeepsRunning) {
    Child child = StartChild("run");
    HWND main = FindChildWindow(child);
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE_ALL, 0);
    EXPECT_TRUE(testsupport::PumpUntil([] { return KeyExists("Settings"); }));
    EXPECT_EQ(::WaitForSingleObject(child.Process.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(::IsWindowVisible(main));
    ::PostMessageA(main, WM_COMMAND, ID_FILE_QUIT, 0);
    EXPECT_EQ(WaitChild(child), 0u);
}

using FramelessSave = StartedApp;

// The frameless save tests' window: framed, it is 640 x 480 at 100, 120.
void StoreFramelessWindow(DWORD minimize) {
    SetRawDwords("Settings", {{"MainFrameLess", 1},
                              {"Minimize", minimize},
                              {"MainX", 100},
                              {"MainY", 120},
                              {"MainCx", 640},
                              {"MainCy", 480}});
}

void ExpectStoredFramedWindow() {
    EXPECT_EQ(GetRawDword("Settings", "MainX"), 100u);
    EXPECT_EQ(GetRawDword("Settings", "MainY"), 120u);
    EXPECT_EQ(GetRawDword("Settings", "MainCx"), 640u);
    EXPECT_EQ(GetRawDword("Settings", "MainCy"), 480u);
}

TEST_F(FramelessSave, StoresTheFramedPlacement) {
    StoreFramelessWindow(0);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    HWND main = frame->GetSafeHwnd();
    ASSERT_EQ(::GetMenu(main), nullptr);
    ASSERT_FALSE(frame->GetStyle() & WS_CAPTION);
    RECT frameless;
    ::GetWindowRect(main, &frameless);

    theApp.SaveSettings(TRUE); // Save all
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_EQ(::GetMenu(main), nullptr);
    EXPECT_FALSE(frame->GetStyle() & WS_CAPTION);
    RECT after;
    ::GetWindowRect(main, &after);
    EXPECT_TRUE(::EqualRect(&after, &frameless));
    ExpectStoredFramedWindow();
    EXPECT_EQ(GetRawDword("Settings", "MainFrameLess"), 1u);

    RemoveOrvantaKey();
    theApp.SaveSettings(FALSE); // the save of Exit and save, which then quits
    EXPECT_FALSE(::IsWindowVisible(main));
    ExpectStoredFramedWindow();
}

// The natural way to leave a tray program is from the minimised state: the save still stores the
// framed window's normal rectangle, and the window comes back frameless where it was.
TEST_F(FramelessSave, MinimisedWindowStoresTheFramedPlacementToo) {
    for (int minimize : {0, 1}) {
        for (BOOL keepRunning : {TRUE, FALSE}) {
            SCOPED_TRACE(std::string("Minimize ") + std::to_string(minimize) +
                         (keepRunning ? ", Save all" : ", Exit and save"));
            RemoveOrvantaKey();
            StoreFramelessWindow(static_cast<DWORD>(minimize));
            CMainFrame* frame = Start();
            ASSERT_NE(frame, nullptr);
            HWND main = frame->GetSafeHwnd();
            RECT frameless;
            ::GetWindowRect(main, &frameless);
            ::ShowWindow(main, SW_MINIMIZE);
            Pump(50);
            ASSERT_TRUE(::IsIconic(main));

            theApp.SaveSettings(keepRunning);
            ExpectStoredFramedWindow();
            if (keepRunning) {
                EXPECT_TRUE(::IsIconic(main));
                ::ShowWindow(main, SW_RESTORE);
                Pump(50);
                RECT back;
                ::GetWindowRect(main, &back);
                EXPECT_TRUE(::EqualRect(&back, &frameless));
                EXPECT_EQ(::GetMenu(main), nullptr);
                EXPECT_FALSE(frame->GetStyle() & WS_CAPTION);
            }
            TearDown();
            SetUp();
        }
    }
}

// With a tray icon only (Minimize 1) the save's restore of the frame is no restore by the user:
// the window never shows framed, and one in the tray stays there.
TEST_F(FramelessSave, TrayOnlyWindowStaysWhereItIs) {
    struct Case {
        const char* Name;
        int State; // SW_SHOW, SW_MINIMIZE: into the tray, SW_HIDE: hidden by a click on the icon
        BOOL KeepRunning;
    } cases[] = {
        {"shown, Exit and save", SW_SHOW, FALSE},
        {"shown, Save all", SW_SHOW, TRUE},
        {"minimised into the tray, Save all", SW_MINIMIZE, TRUE},
        {"minimised into the tray, Exit and save", SW_MINIMIZE, FALSE},
        {"hidden from the tray, Save all", SW_HIDE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RemoveOrvantaKey();
        StoreFramelessWindow(1);
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        HWND main = frame->GetSafeHwnd();
        if (c.State == SW_MINIMIZE)
            ::ShowWindow(main, SW_MINIMIZE);
        else if (c.State == SW_HIDE)
            frame->SendMessage(WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_LBUTTONUP);
        Pump(50);
        ASSERT_EQ(::IsWindowVisible(main) != FALSE, c.State == SW_SHOW);
        int32_t hidden = theApp.MainWindowHidden;
        {
            ShowWatch watch;
            theApp.SaveSettings(c.KeepRunning);
            EXPECT_FALSE(watch.ShownFramed(main));
            if (c.State != SW_SHOW) {
                EXPECT_FALSE(watch.Shown(main)); // not even frameless
            }
        }
        ExpectStoredFramedWindow();
        Pump(50);
        EXPECT_EQ(::IsWindowVisible(main) != FALSE, c.State == SW_SHOW && c.KeepRunning);
        if (c.KeepRunning) {
            EXPECT_EQ(theApp.MainWindowHidden, hidden);
            EXPECT_FALSE(frame->GetStyle() & WS_CAPTION);
            EXPECT_EQ(::IsIconic(main) != FALSE, c.State == SW_MINIMIZE);
        }
        TearDown();
        SetUp();
    }
}

} // namespace
