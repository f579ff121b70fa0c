#include "shell/lumo_app.h"

#include "camlink/camera_messages.h"
#include "dialogs/about_dlg.h"
#include "dialogs/help_window.h"
#include "display/camera_window.h"
#include "display/child_frame.h"
#include "display/lumo_view.h"
#include "framework/msgbox.h"
#include "framework/system_error.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"

#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <cstring>

CLumoApp theApp;

namespace {

constexpr int InstanceNotFoundCode = 109;
constexpr int MutexFailureCode = 115;
constexpr int MainWindowFailedCode = 125;

// The start cannot go on without its main window; the user learns which part of it failed and
// why, instead of a program that ends without a word.
void ReportMainWindowFailure(const CMainFrame& frame, DWORD windowError) {
    const char* part = frame.CreateFailure ? frame.CreateFailure : "the window";
    DWORD error = frame.CreateFailure ? frame.CreateFailureError : windowError;
    char reason[160];
    if (!SystemErrorText(error, reason, sizeof reason))
        std::snprintf(reason, sizeof reason, "error %lu", static_cast<unsigned long>(error));
    // The system's sentence ends in a line break, which the box's one line does not want.
    for (size_t end = std::strlen(reason);
         end > 0 && std::isspace(static_cast<unsigned char>(reason[end - 1]));)
        reason[--end] = 0;
    char text[240];
    std::snprintf(text, sizeof text, "Failed to create the main window (%s): %s", part, reason);
    CLumoServices::FatalError(MainWindowFailedCode, text, FALSE);
}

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
    MutexError = ::GetLastError();
    SetDisplayHost(&Host);
}

CLumoApp::~CLumoApp() {
    if (MainFrame)
        SetTrayIcon(NIM_DELETE);
    if (InstanceMutex)
        ::CloseHandle(InstanceMutex);
    InstanceMutex = nullptr;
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
    Store.LoadSettings();
    ApplyRecordingSettings();

    auto* frame = new CMainFrame(*this, Control, Store);
    MainFrame = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        ReportMainWindowFailure(*frame, ::GetLastError());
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
    Host.CameraAreaHasItsSize = false;
    BuildCameraMenus();
    if (AutoStart) {
        Control.StartCameras(0);
        BuildCameraMenus();
    }
    if (MainFrameLess)
        ApplyMainFrameMode(FALSE);
    frame->ShowWindow(m_nCmdShow);
    ::UpdateWindow(frame->m_hWnd);
    // The camera windows made above were not measured against the camera area, which only now
    // has the size it is shown at (a maximised one's, or the restored one's while minimised).
    Host.CameraAreaHasItsSize = true;
    RECT screens = ScreensRect();
    for (CameraRecord* camera = CameraList; camera; camera = camera->Next)
        if (CLumoView* view = camera->WindowOpen ? CameraView(*camera) : nullptr)
            if (auto* cameraFrame = dynamic_cast<CChildFrame*>(view->GetParentFrame()))
                cameraFrame->BringIntoReach(screens);
    TrayIconAdded = Minimize > 0;
    if (TrayIconAdded)
        SetTrayIcon(NIM_ADD);
    return TRUE;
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
    auto* help = new CHelp(HelpWindow);
    if (!help->Create(IDD_HELP, m_pMainWnd)) {
        // No rich edit library, or no template: nothing to show.
        delete help;
        return;
    }
    HelpWindow = help;
}

void CLumoApp::ApplyMainFrameMode(BOOL restoreOnly) {
    if (MainFrame && MainFrame->GetSafeHwnd())
        MainFrame->MdiClient.ApplyMainFrameMode(restoreOnly);
    else
        CLumoServices::ApplyMainFrameMode(restoreOnly);
}
