// The services the windows and dialogs are made with: the global settings, the camera list, the
// settings store and the camera control (objects of their own, which the main window and the
// dialogs are handed by reference), the tray icon and the cameras' health. The application
// object above derives from them and composes the program around them.
#pragma once

#include "app/app_settings.h"
#include "app/camera_control.h"
#include "app/camera_health.h"
#include "app/recorder.h"
#include "app/settings_store.h"
#include "camlink/camera_record.h"
#include "display/display_host.h"
#include "framework/winapp.h"

#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The main window's title.
constexpr char MainWindowTitle[] = "Lumo - orvanta";
// The main window's own window class, by which a second copy finds the first: the caption can
// change (Windows adds the name of a maximised camera window to it).
constexpr char MainWindowClass[] = "LumoMainWindow";

// The notification icon's callback to the main window: wParam the icon id, lParam the mouse
// message. (The other numbers from WM_USER on are the camera windows' messages.)
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 6;

class CLumoServices : public CWinApp, public AppSettings {
public:
    CLumoServices();
    ~CLumoServices() override;

    CameraRecord* CameraList = nullptr;
    // The settings and the camera list to and from the registry.
    CSettingsStore Store{*this, *this, CameraList};
    // The cameras' workers and windows, and the timer that watches them.
    CCameraControl Control{*this};
    // What the camera windows read of the services: the settings, the camera list, and whether
    // the camera area has its size yet (once the start-up has shown the main window).
    CDisplayHost Host{*this, CameraList};

    // The main window, once the application above has made it; null before and in the settings
    // tests, which run without one.
    virtual CWnd* MainFrameWindow() const { return nullptr; }
    NOTIFYICONDATAA TrayIconData = {};
    HICON TrayIcon = nullptr;
    // The tray's icon while a camera has stopped.
    HICON TrayStoppedIcon = nullptr;
    // The cameras that have stopped against the user's will, shown by the icons and the tip.
    CameraHealth Health;
    // Whether the tray icon is shown (added at start-up or by a new choice of Minimize); a
    // restarted shell gets it back exactly then.
    bool TrayIconAdded = false;

    // 1 while the main window is minimised or hidden; read by every camera's worker.
    std::atomic<int32_t> MainWindowHidden{0};
    // The statistics lines of the last tick, which the status bar and the tray tip show.
    std::string StatusBarText;

    // The writer of the recordings, and the recording of the cameras that record.
    CRecorder Recorder;
    // The recording settings to the recorder, values out of the dialog's bounds taken as their
    // defaults; its retention runs then.
    void ApplyRecordingSettings();
    // Camera > Record for a camera: the choice flips, and a running camera begins or ends its
    // recording at once.
    void ToggleRecording(CameraRecord& camera);
    // A running camera that is to record gets its queue; one that ended its run lets it go.
    void BeginRecording(CameraRecord& camera);
    void EndRecording(CameraRecord& camera);
    // At the tick: a recording that stopped by itself is said in the status bar and the picture.
    void WatchRecording(CameraRecord& camera);

    // The main window's handle, or null without one.
    HWND MainWindow() const;

    // The three ways to end or save. Quit and ExitAndSave end the process with exit code 0.
    [[noreturn]] void Quit();
    [[noreturn]] void ExitAndSave();
    void SaveAll() { SaveSettings(TRUE); }
    // The store's save, around which a frameless main window takes its frame back for a moment,
    // so that the framed window's place is what is written; keepRunning makes it frameless again.
    void SaveSettings(BOOL keepRunning);

    // The notification-area icon: NIM_ADD, NIM_MODIFY or NIM_DELETE, tip = StatusBarText.
    void SetTrayIcon(DWORD message);
    // Adds or removes the icon after Minimize changed, so it is there exactly while Minimize asks
    // for it; a main window hidden in the tray comes back when its icon goes.
    void FollowMinimizeChoice();
    // Looks at the cameras' health again; on a change the tray icon, its tip and the main
    // window's icon show it.
    void UpdateHealth();
    // The tip again when the status line it shows has changed. A health change seen outside the
    // tick (a start or stop) is shown with the line of the tick before, or none before the
    // first; the tick that makes the new line brings the tip up to date, so a tip read at any
    // moment is at most one tick old.
    void RefreshTrayTip();
    // The per-camera items of the main menu's Start and Stop submenus, one per record.
    void BuildCameraMenus();

    // Alerts (app/alerts.cpp): each camera that stopped or runs again since the last look at
    // the health, told by a balloon from the tray icon, or without one by the taskbar button's
    // flashing.
    void ShowDueAlerts();
    void ShowAlert(const CameraAlert& alert);
    void OnAlerts();
    void OnAlertSound();
    void OnUpdateAlerts(CCmdUI* ui);
    void OnUpdateAlertSound(CCmdUI* ui);
    std::vector<CameraAlert> DueAlerts;
    // The alerts given in this run, balloons and flashes alike.
    int AlertsShown = 0;

    // Called in place of the MDI client's ApplyMainFrameMode when there is no main frame, as in
    // the settings tests (TRUE gives frame and menu back, FALSE takes them away).
    void (*ApplyMainFrameModeHook)(BOOL restoreOnly) = nullptr;

    // Shows "Fatal error: (code) text" without owner window; with exitNow the process then ends
    // with exit code 1 (static objects are still destroyed, nothing is saved).
    static void FatalError(int code, LPCSTR text, BOOL exitNow);
    // The same for a Win32 error, with the system's text for it (or the error in hexadecimal).
    static void FatalSystemError(int code, BOOL exitNow, DWORD systemError);

protected:
    // The MDI client's ApplyMainFrameMode, when there is a main window; the hook otherwise.
    virtual void ApplyMainFrameMode(BOOL restoreOnly);
};

// The per-camera items of the Start and Stop popups of menu, built afresh behind "All" and its
// separator: one per camera, inactive ones included. The popups are found by their "All"
// commands (startAll, stopAll), wherever they are: a maximised camera window puts its system menu
// in front of the main menu's items.
void RebuildCameraItems(HMENU menu, UINT startAll, UINT stopAll, const CameraRecord* list);
