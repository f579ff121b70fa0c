// The services' own work outside the store and the camera control: the ways to end, the tray
// icon and the cameras' health on it, the camera menus.
#include "app/lumo_services.h"
#include "display/camera_window.h"
#include "display/lumo_view.h"

#include "res/resource.h"

#include <cstdlib>
#include <cstring>

CLumoServices::CLumoServices() {
    Host.CameraAreaHasItsSize = false;
}

CLumoServices::~CLumoServices() {
    StatusBarText.clear();
    StatusbarFormat.clear();
}

void CLumoServices::Quit() {
    if (HWND main = MainWindow())
        ::ShowWindow(main, SW_HIDE);
    Control.StopCameras(0);
    // Every recording's file finished before the end.
    Recorder.Shutdown();
    FreeCameras(CameraList);
    std::exit(0);
}

void CLumoServices::ExitAndSave() {
    SaveSettings(FALSE);
    Quit();
}

void CLumoServices::SaveSettings(BOOL keepRunning) {
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // The main frame records the framed window's placement in every state. A minimised or
    // maximised window is left as it is: reshaping it would not change its normal rectangle.
    bool reshape = MainFrameLess && !(main && (::IsIconic(main) || ::IsZoomed(main)));
    // The hide and show around the reshape are not the user's: a window in the tray stays there,
    // and the workers idle or run as before.
    bool wasVisible = main && ::IsWindowVisible(main);
    int32_t wasHidden = MainWindowHidden;
    if (MainFrameLess) {
        if (main)
            ::ShowWindow(main, SW_HIDE);
        ShowStatusBar = 0;
        ShowToolBar = 0;
        // The framed window's move and size handling records MainX to MainCy before they are
        // written.
        if (reshape)
            ApplyMainFrameMode(TRUE);
    }
    Store.SaveSettings();
    if (MainFrameLess && keepRunning) {
        if (reshape)
            ApplyMainFrameMode(FALSE);
        if (wasVisible)
            ::ShowWindow(main, SW_SHOW);
        MainWindowHidden = wasHidden;
    }
}

void CLumoServices::SetTrayIcon(DWORD message) {
    // The shell-5 layout: the record up to and including the balloon fields, without the
    // later GUID and balloon icon.
    TrayIconData.cbSize = NOTIFYICONDATAA_V2_SIZE;
    Health.FormatTip(StatusBarText, TrayIconData.szTip, sizeof TrayIconData.szTip);
    TrayIconData.hWnd = MainWindow();
    TrayIconData.uID = ID_TRAY_ICON;
    TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayIconData.uCallbackMessage = WM_TRAY_NOTIFY;
    TrayIconData.hIcon = Health.AllWell() || !TrayStoppedIcon ? TrayIcon : TrayStoppedIcon;
    ::Shell_NotifyIconA(message, &TrayIconData);
}

void CLumoServices::RefreshTrayTip() {
    if (!TrayIconAdded)
        return;
    char tip[sizeof TrayIconData.szTip];
    Health.FormatTip(StatusBarText, tip, sizeof tip);
    if (std::strcmp(tip, TrayIconData.szTip) != 0)
        SetTrayIcon(NIM_MODIFY);
}

void CLumoServices::UpdateHealth() {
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

void CLumoServices::FollowMinimizeChoice() {
    bool wanted = Minimize > 0;
    if (wanted == TrayIconAdded)
        return;
    SetTrayIcon(wanted ? NIM_ADD : NIM_DELETE);
    TrayIconAdded = wanted;
    // Nothing else could bring it back.
    if (HWND main = MainWindow(); !wanted && main && !::IsWindowVisible(main))
        ::ShowWindow(main, SW_SHOWNORMAL);
}

void CLumoServices::BuildCameraMenus() {
    // An empty list is rebuilt too: the items of cameras removed in the setup dialog go.
    HWND main = MainWindow();
    if (!main)
        return;
    HMENU bar = ::GetMenu(main);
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
    int count = ::GetMenuItemCount(start);
    for (int i = count - 1; i >= LUMO_CAMERA_MENU_FIRST_ITEM; --i) {
        ::DeleteMenu(start, static_cast<UINT>(i), MF_BYPOSITION);
        ::DeleteMenu(stop, static_cast<UINT>(i), MF_BYPOSITION);
    }
    for (const CameraRecord* record = list; record; record = record->Next) {
        ::AppendMenuA(start, MF_STRING, ID_CAMERA_START_BASE + record->Number,
                      record->Name.c_str());
        ::AppendMenuA(stop, MF_STRING, ID_CAMERA_STOP_BASE + record->Number, record->Name.c_str());
    }
}

HWND CLumoServices::MainWindow() const {
    CWnd* main = MainFrameWindow();
    return main ? main->GetSafeHwnd() : nullptr;
}

void CLumoServices::ApplyMainFrameMode(BOOL restoreOnly) {
    if (ApplyMainFrameModeHook)
        ApplyMainFrameModeHook(restoreOnly);
}

void CLumoServices::BeginRecording(CameraRecord& camera) {
    if (!camera.Record || camera.Recording.load())
        return;
    camera.RecordingProblem.clear();
    camera.Recording.store(Recorder.Begin(camera.Name, camera.Speed));
}

void CLumoServices::EndRecording(CameraRecord& camera) {
    if (PictureQueue* queue = camera.Recording.exchange(nullptr))
        Recorder.End(queue);
}

void CLumoServices::WatchRecording(CameraRecord& camera) {
    PictureQueue* queue = camera.Recording.load();
    std::string line;
    std::string reason;
    if (!queue || !Recorder.TakeProblem(queue, line, reason))
        return;
    EndRecording(camera);
    camera.RecordingProblem = "Not recording: " + reason;
    Control.ShowNotice(line.c_str());
    if (CLumoView* view = camera.WindowOpen ? CameraView(camera) : nullptr)
        view->Invalidate(FALSE);
}

void CLumoServices::ToggleRecording(CameraRecord& camera) {
    camera.Record = camera.Record ? 0 : 1;
    camera.RecordingProblem.clear();
    if (!camera.Record)
        EndRecording(camera);
    else if (camera.Running == 1)
        BeginRecording(camera);
    if (CLumoView* view = camera.WindowOpen ? CameraView(camera) : nullptr)
        view->Invalidate(FALSE);
}

void CLumoServices::ApplyRecordingSettings() {
    if (RecordingDays < 1 || RecordingDays > MaxRecordingDays)
        RecordingDays = 7;
    if (RecordingSpaceGB < 1 || RecordingSpaceGB > MaxRecordingSpaceGB)
        RecordingSpaceGB = 20;
    Recorder.Configure({RecordingFolder, RecordingDays, RecordingSpaceGB});
}
