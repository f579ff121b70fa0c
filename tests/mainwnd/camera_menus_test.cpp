// The per-camera items of the main menu and the camera-area popup, their check marks and
// greying (the same in both), the toolbar's idle update and the tray icon's record.
#include "mainwnd_test_support.h"

#include "display/camera_window.h"
#include "display/lumo_view.h"
#include "shell/lumo_app.h"
#include "display/window_messages.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace apptest;
using namespace mainwndtest;

namespace {

CameraRecord* AddCamera(int number, const char* name, int active, int running) {
    auto* camera = new CameraRecord;
    camera->Number = number;
    camera->Name = name;
    camera->Active = active;
    camera->Running = running;
    AppendCamera(theApp.CameraList, camera);
    return camera;
}

struct Entry {
    std::string Text;
    UINT Id;
    bool Checked;
    bool Grayed;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* out) {
    *out << "{\"" << e.Text << "\" " << e.Id << (e.Checked ? " checked" : "")
         << (e.Grayed ? " grayed" : "") << "}";
}

std::vector<Entry> Entries(HMENU menu) {
    std::vector<Entry> entries;
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[64] = "";
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR)
            state = 0; // the system reports separators greyed
        entries.push_back(
            {text, ::GetMenuItemID(menu, i), (state & MF_CHECKED) != 0, (state & MF_GRAYED) != 0});
    }
    return entries;
}

HMENU MainSubmenu(CMainFrame* frame, int which) {
    return ::GetSubMenu(::GetSubMenu(::GetMenu(frame->GetSafeHwnd()), 2), which);
}

// The update pass the window runs when the popup opens.
void OpenPopup(HWND owner, HMENU popup) {
    ::SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
}

using CameraMenus = StartedApp;

TEST_F(CameraMenus, WithoutCamerasOnlyAllAndTheSeparator) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    for (int which : {0, 1}) {
        HMENU menu = MainSubmenu(frame, which);
        OpenPopup(frame->GetSafeHwnd(), menu);
        std::vector<Entry> entries = Entries(menu);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].Id, which == 0 ? 32774u : 32773u);
        // No camera timer runs: Stop "All" carries the mark.
        EXPECT_EQ(entries[0].Checked, which == 1);
    }
}

TEST_F(CameraMenus, MainMenuAndPopupListEveryCameraWithTheSameMarks) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    AddCamera(1, "Gate", 1, 1);
    AddCamera(2, "Yard", 0, 0);
    AddCamera(5, "Shed", 1, 0);
    theApp.BuildCameraMenus();
    theApp.BuildCameraMenus(); // a rebuild replaces, never adds

    const std::vector<Entry> wantStart = {{"All", 32774, false, false},
                                          {"", 0, false, false},
                                          {"Gate", 4001, true, false},
                                          {"Yard", 4002, false, true},
                                          {"Shed", 4005, false, false}};
    const std::vector<Entry> wantStop = {{"All", 32773, true, false},
                                         {"", 0, false, false},
                                         {"Gate", 5001, false, false},
                                         {"Yard", 5002, false, true},
                                         {"Shed", 5005, true, false}};
    HMENU start = MainSubmenu(frame, 0);
    HMENU stop = MainSubmenu(frame, 1);
    OpenPopup(frame->GetSafeHwnd(), start);
    OpenPopup(frame->GetSafeHwnd(), stop);
    EXPECT_EQ(Entries(start), wantStart);
    EXPECT_EQ(Entries(stop), wantStop);

    for (int opening = 0; opening < 2; ++opening) {
        HMENU menu = CMDIClientWnd::LoadContextMenu(theApp.CameraList);
        ASSERT_NE(menu, nullptr);
        HMENU camera = ::GetSubMenu(::GetSubMenu(menu, 0), 2);
        HMENU popupStart = ::GetSubMenu(camera, 0);
        HMENU popupStop = ::GetSubMenu(camera, 1);
        HWND client = frame->MdiClient.GetSafeHwnd();
        OpenPopup(client, popupStart);
        OpenPopup(client, popupStop);
        std::vector<Entry> gotStart = Entries(popupStart);
        std::vector<Entry> gotStop = Entries(popupStop);
        ASSERT_EQ(gotStart.size(), wantStart.size());
        ASSERT_EQ(gotStop.size(), wantStop.size());
        EXPECT_EQ(gotStart[0].Id, 32827u);
        EXPECT_EQ(gotStop[0].Id, 32826u);
        for (size_t i = 0; i < wantStart.size(); ++i) {
            // The same marks as the main menu; only the "All" numbers differ.
            if (i == 0)
                gotStart[i].Id = 32774, gotStop[i].Id = 32773;
            EXPECT_EQ(gotStart[i], wantStart[i]) << i;
            EXPECT_EQ(gotStop[i], wantStop[i]) << i;
        }
        ::DestroyMenu(menu);
    }

    // Frameless, the main window has no menu bar, so a rebuild leaves the entries as they were.
    frame->SendMessage(WM_COMMAND, ID_WINDOW_FRAMELESS, 0);
    AddCamera(6, "Roof", 1, 0);
    theApp.BuildCameraMenus();
    frame->SendMessage(WM_COMMAND, ID_WINDOW_FRAMELESS, 0);
    EXPECT_EQ(::GetMenuItemCount(MainSubmenu(frame, 0)), 5);
}

// On Windows a maximised camera window puts its system menu at position 0 of the main menu bar:
// the camera items still go into the Camera menu's Start and Stop popups, nowhere else.
TEST_F(CameraMenus, FoundByWhatTheyHoldBehindAMaximisedWindowsSystemMenu) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    AddCamera(1, "Gate", 1, 0);
    AddCamera(2, "Yard", 1, 0);
    HMENU bar = ::GetMenu(frame->GetSafeHwnd());
    HMENU system = ::CreatePopupMenu();
    ::AppendMenuA(system, MF_STRING, SC_CLOSE, "&Close");
    ASSERT_TRUE(
        ::InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(system), ""));
    theApp.BuildCameraMenus();

    // Position 3 is the Camera menu now; the View menu at 2 and the system menu stay as they were.
    HMENU camera = ::GetSubMenu(bar, 3);
    char text[32] = "";
    ::GetMenuStringA(bar, 3, text, sizeof text, MF_BYPOSITION);
    ASSERT_STREQ(text, "&Camera");
    const std::vector<UINT> wantStart = {32774, 0, 4001, 4002};
    const std::vector<UINT> wantStop = {32773, 0, 5001, 5002};
    for (int which : {0, 1}) {
        std::vector<UINT> ids;
        for (const Entry& entry : Entries(::GetSubMenu(camera, which)))
            ids.push_back(entry.Id);
        EXPECT_EQ(ids, which == 0 ? wantStart : wantStop);
    }
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(bar, 2)), 2); // View: Toolbar, Status Bar
    EXPECT_EQ(::GetMenuItemCount(system), 1);
    ::RemoveMenu(bar, 0, MF_BYPOSITION);
    ::DestroyMenu(system);
}

TEST_F(CameraMenus, FlagMarksAgreeInMenuPopupAndToolbar) {
    SetRawDword("Settings", "AutoStart", 1);
    SetRawDword("Settings", "AlwaysOnTop", 1);
    SetRawDword("Settings", "ShowStatusBar", 0);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetExStyle() & WS_EX_TOPMOST);
    theApp.CameraFrameLess = 1;
    struct Flag {
        UINT Main;
        UINT Popup;
        bool Checked;
    } flags[] = {
        {ID_VIEW_TOOLBAR, ID_POPUP_TOOLBAR, true},
        {ID_VIEW_STATUS_BAR, ID_POPUP_STATUS_BAR, false},
        {ID_CAMERA_AUTOSTART, ID_POPUP_AUTOSTART, true},
        {ID_CAMERA_FRAMELESS, ID_POPUP_CAMERA_FRAMELESS, true},
        {ID_WINDOW_ALWAYS_ON_TOP, ID_POPUP_ALWAYS_ON_TOP, true},
        {ID_WINDOW_FRAMELESS, ID_POPUP_WINDOW_FRAMELESS, false},
    };
    HMENU bar = ::GetMenu(frame->GetSafeHwnd());
    for (int i = 0; i < ::GetMenuItemCount(bar); ++i)
        OpenPopup(frame->GetSafeHwnd(), ::GetSubMenu(bar, i));
    HMENU menu = CMDIClientWnd::LoadContextMenu(theApp.CameraList);
    ASSERT_NE(menu, nullptr);
    HMENU popup = ::GetSubMenu(menu, 0);
    for (int i = 0; i < ::GetMenuItemCount(popup); ++i)
        OpenPopup(frame->MdiClient.GetSafeHwnd(), ::GetSubMenu(popup, i));
    theApp.OnIdle(0);
    for (const Flag& flag : flags) {
        SCOPED_TRACE(flag.Main);
        EXPECT_EQ((::GetMenuState(bar, flag.Main, MF_BYCOMMAND) & MF_CHECKED) != 0, flag.Checked);
        EXPECT_EQ((::GetMenuState(popup, flag.Popup, MF_BYCOMMAND) & MF_CHECKED) != 0,
                  flag.Checked);
        EXPECT_EQ(frame->ToolBar.SendMessage(TB_ISBUTTONCHECKED, flag.Main) != 0, flag.Checked);
    }
    ::DestroyMenu(menu);

    // A command flips the flag and the next idle pass shows it on the button.
    frame->SendMessage(WM_COMMAND, ID_CAMERA_AUTOSTART, 0);
    EXPECT_EQ(theApp.AutoStart, 0);
    theApp.OnIdle(0);
    EXPECT_FALSE(frame->ToolBar.SendMessage(TB_ISBUTTONCHECKED, ID_CAMERA_AUTOSTART));
    frame->SendMessage(WM_COMMAND, ID_WINDOW_ALWAYS_ON_TOP, 0);
    EXPECT_FALSE(frame->GetExStyle() & WS_EX_TOPMOST);
}

TEST_F(CameraMenus, TrayRecordAndItsTipCutAt127) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    theApp.StatusBarText = std::string(100, 'a') + std::string(100, 'b');
    theApp.SetTrayIcon(NIM_ADD);
    const NOTIFYICONDATAA& data = theApp.TrayIconData;
    EXPECT_EQ(data.cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE));
    EXPECT_EQ(data.hWnd, frame->GetSafeHwnd());
    EXPECT_EQ(data.uID, 141u);
    EXPECT_EQ(data.uFlags, 7u);
    EXPECT_EQ(data.uCallbackMessage, 0x406u);
    EXPECT_NE(data.hIcon, nullptr);
    EXPECT_EQ(std::string(data.szTip), theApp.StatusBarText.substr(0, 127));
    theApp.SetTrayIcon(NIM_DELETE);
}

TEST_F(CameraMenus, FlybyPromptsAndReady) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    HMENU file = ::GetSubMenu(::GetMenu(frame->GetSafeHwnd()), 0);
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_QUIT, MF_STRING),
                       reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "Exit the application without saving settings");
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0); // the menu closed
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "Ready");

    // Statistics texts reach the pane only while the bar is shown.
    frame->SetStatusText("1 fps");
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "1 fps");
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    frame->SetStatusText("2 fps");
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "1 fps");

    // The program's own messages to all descendants pass the bars by: to a status bar WM_USER + 1
    // is SB_SETTEXT, WM_USER + 2 SB_GETTEXT.
    frame->SendMessage(WM_COMMAND, ID_CAMERA_FRAMELESS, 0);
    frame->SendMessageToDescendants(WM_CAMERA_FIX_SIZE, 320, 0, TRUE, TRUE);
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "1 fps");

    NMTTDISPINFOA tip = {};
    tip.hdr.hwndFrom = frame->ToolBar.GetSafeHwnd();
    tip.hdr.idFrom = ID_WINDOW_FRAMELESS;
    tip.hdr.code = TTN_GETDISPINFOA;
    frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip.lpszText, nullptr);
    EXPECT_STREQ(tip.lpszText, "No frame for window");

    // The mouse over a toolbar button shows its prompt, and leaving the bar the idle text.
    NMTBHOTITEM hot = {};
    hot.hdr.hwndFrom = frame->ToolBar.GetSafeHwnd();
    hot.hdr.idFrom = AFX_IDW_TOOLBAR;
    hot.hdr.code = TBN_HOTITEMCHANGE;
    hot.idNew = ID_FILE_SAVE_ALL;
    hot.dwFlags = HICF_MOUSE | HICF_ENTERING;
    frame->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "Save current settings");
    hot.dwFlags = HICF_MOUSE | HICF_LEAVING;
    frame->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&hot));
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "Ready");
}

} // namespace

namespace {

using TrayMode = StartedApp;

TEST_F(TrayMode, TrayOnlyHidesOnMinimiseAndClicksToggle) {
    SetRawDword("Settings", "Minimize", 1);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    HWND main = frame->GetSafeHwnd();
    // Owned by the hidden window, so it has no taskbar button.
    EXPECT_EQ(::GetWindow(main, GW_OWNER), frame->HiddenOwner.GetSafeHwnd());
    EXPECT_FALSE(frame->HiddenOwner.IsWindowVisible());

    ::ShowWindow(main, SW_MINIMIZE);
    Pump(50);
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_EQ(theApp.MainWindowHidden, 1);

    // Another icon's notification changes nothing.
    EXPECT_EQ(frame->SendMessage(WM_TRAY_NOTIFY, 7, WM_LBUTTONUP), 0);
    EXPECT_FALSE(::IsWindowVisible(main));

    EXPECT_EQ(frame->SendMessage(WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_LBUTTONUP), 1);
    Pump(50);
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_FALSE(::IsIconic(main));
    EXPECT_EQ(theApp.MainWindowHidden, 0);

    frame->SendMessage(WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_LBUTTONUP);
    Pump(50);
    EXPECT_FALSE(::IsWindowVisible(main));
    EXPECT_EQ(theApp.MainWindowHidden, 1);
}

// The mouse over the icon brings its tip up to date with the latest status line.
TEST_F(TrayMode, MouseOverTheIconRefreshesItsTip) {
    SetRawDword("Settings", "Minimize", 2);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    theApp.StatusBarText = "Gate: Rate: 5";
    EXPECT_EQ(frame->SendMessage(WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_MOUSEMOVE), 1);
    EXPECT_STREQ(theApp.TrayIconData.szTip, "Gate: Rate: 5");
    EXPECT_TRUE(TrayIconPresent(frame->GetSafeHwnd()));
}

// A window shown from the tray shows the latest status line, not the one from before it went.
TEST_F(TrayMode, StatusLineKeepsComingWhileInTheTray) {
    SetRawDword("Settings", "Minimize", 1);
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    HWND main = frame->GetSafeHwnd();
    frame->SetStatusText("1 fps");
    ::ShowWindow(main, SW_MINIMIZE);
    Pump(50);
    ASSERT_FALSE(::IsWindowVisible(main));
    frame->SetStatusText("2 fps");
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "2 fps");
    frame->SendMessage(WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_LBUTTONUP);
    Pump(50);
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_EQ(frame->StatusBar.GetPaneText(0), "2 fps");
}

// The icon lives from start-up on exactly when Minimize asked for it at start-up; a restarted
// shell gets it back then, and only then. (Minimize is set here as only the settings load would
// set it: the preferences change the icon with it.)
TEST_F(TrayMode, IconComesBackWhenTheShellRestartsIfStartUpAddedIt) {
    struct Case {
        DWORD AtStart;
        int32_t Now;
        bool Icon;
    } cases[] = {{2, 2, true}, {1, 1, true}, {2, 0, true}, {0, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.AtStart) + " then " + std::to_string(c.Now));
        RemoveOrvantaKey();
        SetRawDword("Settings", "Minimize", c.AtStart);
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        HWND main = frame->GetSafeHwnd();
        EXPECT_EQ(TrayIconPresent(main), c.Icon);
        theApp.Minimize = c.Now;
        // The shell's restart loses every icon.
        if (c.Icon) {
            ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &theApp.TrayIconData));
        }
        EXPECT_FALSE(TrayIconPresent(main));
        frame->SendMessage(::RegisterWindowMessageA("TaskbarCreated"));
        EXPECT_EQ(TrayIconPresent(main), c.Icon);
        if (c.Icon)
            ::Shell_NotifyIconA(NIM_DELETE, &theApp.TrayIconData);
        TearDown();
        SetUp();
    }
}

// What the popup held while it was open, read from inside the menu loop.
std::vector<Entry> OpenEntries;
int OpenStartItems = -1;

void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND menuWindow = ::FindWindowA("#32768", nullptr);
    HMENU open = menuWindow ? reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0))
                            : nullptr;
    if (open) {
        OpenEntries = Entries(open);
        OpenStartItems = ::GetMenuItemCount(::GetSubMenu(::GetSubMenu(open, 2), 0));
    }
    ::EndMenu();
}

TEST_F(TrayMode, ContextMenuOpensWithTheCamerasAndCloses) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    auto* camera = new CameraRecord;
    camera->Number = 3;
    camera->Name = "Porch";
    AppendCamera(theApp.CameraList, camera);
    ASSERT_NE(::SetTimer(nullptr, 0, 200, ReadOpenMenu), 0u);
    // Right click on the empty camera area; the handler returns when the popup has closed.
    POINT at = {40, 60};
    ::ClientToScreen(frame->MdiClient.GetSafeHwnd(), &at);
    frame->MdiClient.SendMessage(WM_CONTEXTMENU,
                                 reinterpret_cast<WPARAM>(frame->MdiClient.GetSafeHwnd()),
                                 MAKELPARAM(at.x, at.y));
    std::vector<std::string> popups;
    for (const Entry& entry : OpenEntries)
        popups.push_back(entry.Text);
    EXPECT_EQ(popups, (std::vector<std::string>{"File", "View", "Camera", "Window", "Help"}));
    EXPECT_EQ(OpenStartItems, 3); // All, the separator and Porch

    // The tray icon's right click.
    OpenEntries.clear();
    ASSERT_NE(::SetTimer(nullptr, 0, 200, ReadOpenMenu), 0u);
    EXPECT_EQ(frame->SendMessage(WM_TRAY_NOTIFY, ID_TRAY_ICON, WM_RBUTTONUP), 1);
    std::vector<std::pair<std::string, UINT>> tray;
    for (const Entry& entry : OpenEntries)
        tray.emplace_back(entry.Text, entry.Id);
    EXPECT_EQ(
        tray,
        (std::vector<std::pair<std::string, UINT>>{
            {"About", 57664}, {"Preferences", 32838}, {"Quit", 32793}, {"Exit and Save", 57665}}));
}

using CameraPicture = StartedApp;

// A right click in a camera's picture opens the camera-area popup, and a double click there turns
// the camera windows' frames off and on again: the view asks its main window, which answers.
TEST_F(CameraPicture, RightClickOpensTheCameraAreaPopupAndDoubleClickTogglesTheFrames) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    auto* camera = new CameraRecord;
    camera->Name = "Porch";
    camera->Active = 1;
    camera->Cx = 320;
    camera->Cy = 240;
    AppendCamera(theApp.CameraList, camera);
    CLumoView* view = OpenCameraWindow(*camera, frame);
    ASSERT_NE(view, nullptr);

    OpenEntries.clear();
    ASSERT_NE(::SetTimer(nullptr, 0, 200, ReadOpenMenu), 0u);
    POINT at = {20, 30};
    ::ClientToScreen(view->m_hWnd, &at);
    view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd),
                      MAKELPARAM(at.x, at.y));
    std::vector<std::string> popups;
    for (const Entry& entry : OpenEntries)
        popups.push_back(entry.Text);
    EXPECT_EQ(popups, (std::vector<std::string>{"File", "View", "Camera", "Window", "Help"}));

    ASSERT_EQ(theApp.CameraFrameLess, 0);
    view->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(theApp.CameraFrameLess, 1);
    EXPECT_FALSE(view->GetParentFrame()->GetStyle() & WS_CAPTION);
    view->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(theApp.CameraFrameLess, 0);
    EXPECT_TRUE(view->GetParentFrame()->GetStyle() & WS_CAPTION);
    CloseCameraWindow(*camera);
}

} // namespace
