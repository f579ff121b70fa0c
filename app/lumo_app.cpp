#include "app/lumo_app.h"

#include "camlink/camera_messages.h"
#include "display/camera_window.h"
#include "display/child_frame.h"
#include "display/lumo_view.h"
#include "framework/msgbox.h"
#include "mainwnd/about_dlg.h"
#include "mainwnd/arrangement.h"
#include "mainwnd/help_window.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

CLumoApp theApp;

namespace {

constexpr int InstanceNotFoundCode = 109;
constexpr int MutexFailureCode = 115;

} // namespace

const MessageEntry CLumoApp::Entries[] = {
    dispatch::Command<&CLumoApp::Quit>(ID_FILE_QUIT),
    dispatch::Command<&CLumoApp::ExitAndSave>(ID_APP_EXIT),
    dispatch::Command<&CLumoApp::OnAppAbout>(ID_APP_ABOUT),
    dispatch::Command<&CLumoApp::OnHelp>(ID_HELP_HELP),
    dispatch::Command<&CLumoApp::OnAlerts>(ID_CAMERA_ALERTS),
    dispatch::Command<&CLumoApp::OnAlertSound>(ID_CAMERA_ALERT_SOUND),
    dispatch::Update<&CLumoApp::OnUpdateAlerts>(ID_CAMERA_ALERTS),
    dispatch::Update<&CLumoApp::OnUpdateAlertSound>(ID_CAMERA_ALERT_SOUND),
};
const MessageMap CLumoApp::Map = {&CCmdTarget::Map, Entries};

CLumoApp::CLumoApp() {
    InstanceMutex = ::CreateMutexA(nullptr, FALSE, InstanceMutexName);
    // Must directly follow CreateMutexA, as another API call could replace the error. When the
    // name is taken the call still returns a handle and leaves ERROR_ALREADY_EXISTS, so the handle
    // alone does not tell a second copy.
    MutexError = ::GetLastError();
    SetDisplayHost(this);
}

CLumoApp::~CLumoApp() {
    // Comes before StatusBarText is cleared, because SetTrayIcon hands that text to the tip.
    if (MainFrame)
        SetTrayIcon(NIM_DELETE);
    // The name lasts until its last handle is closed; after that a new copy counts as the first.
    if (InstanceMutex)
        ::CloseHandle(InstanceMutex);
    InstanceMutex = nullptr;
    StatusBarText.clear();
    StatusbarFormat.clear();
}

CWnd* CLumoApp::MainFrameWindow() const {
    return MainFrame;
}

BOOL CLumoApp::IsIdleMessage(const MSG* msg) {
    // Pictures change nothing the bars show. Only the workers post this number, and only to
    // their views: asking the window for its object once more per picture would buy nothing.
    if (msg->message == WM_CAMERA_FRAME && msg->hwnd)
        return FALSE;
    return CWinApp::IsIdleMessage(msg);
}

BOOL CLumoApp::InitInstance() {
    ::InitCommonControls();
    if (!CWinApp::InitInstance())
        return FALSE;
    if (!AfxSocketInit()) {
        AfxMessageBox(IDS_SOCKETS_INIT_FAILED, MB_OK);
        return FALSE;
    }
    if (MutexError == ERROR_ALREADY_EXISTS) {
        HWND running = ::FindWindowA(MainWindowClass, nullptr);
        if (!running)
            FatalError(InstanceNotFoundCode, "Another instance is running but could not be found",
                       TRUE);
        HWND popup = ::GetLastActivePopup(running);
        if (!::IsWindowVisible(running))
            ::ShowWindow(running, SW_RESTORE);
        ::SetForegroundWindow(popup);
        return FALSE;
    }
    if (MutexError != 0)
        FatalError(MutexFailureCode, "Fatal Mutex error", TRUE);

    SetRegistryKey("Orvanta");
    LoadSettings();

    auto* frame = new CMainFrame;
    MainFrame = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        MainFrame = nullptr;
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;

    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    // The command line has no effect: no document, no file.
    commandLine.m_nShellCommand = CCommandLineInfo::FileNothing;
    if (!ProcessShellCommand(commandLine))
        return FALSE;

    TrayIcon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    TrayStoppedIcon =
        ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_CAMERA_STOPPED));
    if (MainMaximized)
        m_nCmdShow = SW_SHOWMAXIMIZED;
    MainWindowShown = false;
    BuildCameraMenus();
    if (AutoStart) {
        StartCameras(0);
        BuildCameraMenus();
    }
    if (MainFrameLess)
        ApplyMainFrameMode(FALSE);
    frame->ShowWindow(m_nCmdShow);
    ::UpdateWindow(frame->m_hWnd);
    // The camera windows made above were not measured against the camera area, which only now
    // has the size it is shown at (a maximised one's, or the restored one's while minimised).
    MainWindowShown = true;
    for (CameraRecord* camera = CameraList; camera; camera = camera->Next)
        if (CLumoView* view = camera->WindowOpen ? CameraView(*camera) : nullptr)
            if (auto* cameraFrame = dynamic_cast<CChildFrame*>(view->GetParentFrame()))
                cameraFrame->BringIntoReach();
    TrayIconAdded = Minimize > 0;
    if (TrayIconAdded)
        SetTrayIcon(NIM_ADD);
    return TRUE;
}

void CLumoApp::Quit() {
    if (MainFrame && MainFrame->GetSafeHwnd())
        MainFrame->ShowWindow(SW_HIDE);
    // The workers are stopped before their records are freed. The window is hidden first because a
    // stop can wait for a worker.
    StopCameras(0);
    FreeCameras(CameraList);
    // Static destructors still run, so ~CLumoApp removes the tray icon and closes the mutex.
    std::exit(0);
}

void CLumoApp::ExitAndSave() {
    // Saving comes first, since Quit frees the camera list that is written here. FALSE means a
    // frameless main window need not be put back afterwards.
    SaveSettings(FALSE);
    Quit();
}

void CLumoApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CLumoApp::OnHelp() {
    if (HelpWindow) {
        HelpWindow->ShowWindow(SW_SHOW);
        return;
    }
    auto* help = new CHelp;
    if (!help->Create(IDD_HELP, m_pMainWnd)) {
        // No rich edit library, or no template: nothing to show.
        delete help;
        return;
    }
    // Stored only after Create succeeds; after a failure the pointer stays null and the next call
    // tries again.
    HelpWindow = help;
}

void CLumoApp::SetTrayIcon(DWORD message) {
    // The shell-5 layout: the record up to and including the balloon fields, without the
    // later GUID and balloon icon.
    TrayIconData.cbSize = NOTIFYICONDATAA_V2_SIZE;
    Health.FormatTip(StatusBarText, TrayIconData.szTip, sizeof TrayIconData.szTip);
    TrayIconData.hWnd = MainFrame ? MainFrame->GetSafeHwnd() : nullptr;
    TrayIconData.uID = ID_TRAY_ICON;
    TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayIconData.uCallbackMessage = WM_TRAY_NOTIFY;
    TrayIconData.hIcon = Health.AllWell() || !TrayStoppedIcon ? TrayIcon : TrayStoppedIcon;
    ::Shell_NotifyIconA(message, &TrayIconData);
}

void CLumoApp::RefreshTrayTip() {
    if (!TrayIconAdded)
        return;
    char tip[sizeof TrayIconData.szTip];
    Health.FormatTip(StatusBarText, tip, sizeof tip);
    if (std::strcmp(tip, TrayIconData.szTip) != 0)
        SetTrayIcon(NIM_MODIFY);
}

void CLumoApp::UpdateHealth() {
    bool changed = Health.Update(CameraList, &DueAlerts);
    ShowDueAlerts();
    if (!changed)
        return;
    if (TrayIconAdded)
        SetTrayIcon(NIM_MODIFY);
    HWND window = MainWindow();
    if (!window)
        return;
    // The window's own icons over its class's; the plain ones again once all is well.
    UINT icon = Health.AllWell() ? IDR_MAINFRAME : IDI_CAMERA_STOPPED;
    struct Size {
        WPARAM Kind;
        int Width, Height;
    } sizes[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
    for (const Size& size : sizes) {
        HANDLE image = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(icon), IMAGE_ICON,
                                    ::GetSystemMetrics(size.Width), ::GetSystemMetrics(size.Height),
                                    LR_SHARED);
        if (image)
            ::SendMessageA(window, WM_SETICON, size.Kind, reinterpret_cast<LPARAM>(image));
    }
}

void CLumoApp::FollowMinimizeChoice() {
    bool wanted = Minimize > 0;
    // Going from tray only (1) to both (2) changes nothing here; going from 1 to 0 deletes the
    // icon and shows a hidden window.
    if (wanted == TrayIconAdded)
        return;
    SetTrayIcon(wanted ? NIM_ADD : NIM_DELETE);
    TrayIconAdded = wanted;
    // Nothing else could bring it back.
    if (!wanted && MainFrame && MainFrame->GetSafeHwnd() && !MainFrame->IsWindowVisible())
        MainFrame->ShowWindow(SW_SHOWNORMAL);
}

void CLumoApp::BuildCameraMenus() {
    // An empty list is rebuilt too: the items of cameras removed in the setup dialog go.
    if (!MainFrame)
        return;
    HMENU bar = ::GetMenu(MainFrame->GetSafeHwnd());
    if (!bar)
        return; // frameless: the MDI client keeps the menu aside
    RebuildCameraItems(bar, ID_CAMERA_START_ALL, ID_CAMERA_STOP_ALL, CameraList);
}

namespace {

// The popup below menu whose first item is the command id, or null.
HMENU PopupHeadedBy(HMENU menu, UINT id) {
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            // An empty popup, or one whose first item opens a submenu, gives -1 here and so does
            // not match; the search then goes deeper before trying the next sibling.
            if (::GetMenuItemID(sub, 0) == id)
                return sub;
            if (HMENU deeper = PopupHeadedBy(sub, id))
                return deeper;
        }
    }
    return nullptr;
}

} // namespace

void RebuildCameraItems(HMENU menu, UINT startAll, UINT stopAll, const CameraRecord* list) {
    HMENU start = PopupHeadedBy(menu, startAll);
    HMENU stop = PopupHeadedBy(menu, stopAll);
    if (!start || !stop)
        return;
    // One count serves both popups, which works because each camera is added to both and removed
    // from both.
    int count = ::GetMenuItemCount(start);
    // Runs from the last item down, since deleting by position moves later items up: going
    // upwards, removing the first of A, B, C would put B in its place and the next step would skip
    // it.
    for (int i = count - 1; i >= LUMO_CAMERA_MENU_FIRST_ITEM; --i) {
        ::DeleteMenu(start, static_cast<UINT>(i), MF_BYPOSITION);
        ::DeleteMenu(stop, static_cast<UINT>(i), MF_BYPOSITION);
    }
    // The command id carries the camera number: camera 3 gets each base plus 3.
    for (const CameraRecord* record = list; record; record = record->Next) {
        ::AppendMenuA(start, MF_STRING, ID_CAMERA_START_BASE + record->Number,
                      record->Name.c_str());
        ::AppendMenuA(stop, MF_STRING, ID_CAMERA_STOP_BASE + record->Number, record->Name.c_str());
    }
}

HWND CLumoApp::MainWindow() const {
    return MainFrame ? MainFrame->GetSafeHwnd() : nullptr;
}

void CLumoApp::ToggleCameraFrameless() {
    if (MainFrame)
        MainFrame->ToggleCameraFrameless();
}

void CLumoApp::ShowContextMenu(POINT point) {
    if (MainFrame && MainFrame->MdiClient.GetSafeHwnd())
        MainFrame->MdiClient.ShowContextMenu(point);
}

void CLumoApp::SetStatusText(LPCSTR text) {
    if (MainFrame)
        MainFrame->SetStatusText(text);
}

void CLumoApp::ShowNotice(LPCSTR text) {
    constexpr int NoticeHoldTicks = 5;
    SetStatusText(text);
    // A new notice starts the count at 5 again, even while an earlier one is still held.
    NoticeTicks = NoticeHoldTicks;
}

void CLumoApp::ArrangeWindows(Arrangement arrangement) {
    // In the order of Arrangement.
    static void (*const operations[])() = {TileHorizontal, TileVertical, ArrangeCameras,
                                           FitMainWindow, ArrangeAndFit};
    // As a size_t a negative value becomes huge, so the one comparison keeps out values on both
    // sides of the table.
    auto index = static_cast<size_t>(arrangement);
    if (index < std::size(operations))
        operations[index]();
}

void CLumoApp::ApplyMainFrameMode(BOOL restoreOnly) {
    // The hook is reached only without a main window; with one, the MDI client does the work even
    // if a hook is set.
    if (MainFrame && MainFrame->GetSafeHwnd())
        MainFrame->MdiClient.ApplyMainFrameMode(restoreOnly);
    else if (ApplyMainFrameModeHook)
        ApplyMainFrameModeHook(restoreOnly);
}
