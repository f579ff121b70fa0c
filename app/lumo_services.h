// The services the windows and dialogs are made with: the global settings, their store, the
// camera list and its control, the tray icon and the cameras' health. The application object
// above derives from them and composes the program around them.
#pragma once

#include "app/camera_health.h"
#include "app/recorder.h"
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

// The global settings as one value, named after their registry values under Settings. Those
// the camera windows read live in DisplaySettings, its base.
struct AppSettings : DisplaySettings {
    int32_t AutoStart = 0;
    int32_t MainX = 0;
    int32_t MainY = 0;
    int32_t MainMaximized = 0;
    int32_t ShowStatusBar = 0;
    int32_t ShowToolBar = 0;
    int32_t AlwaysOnTop = 0;
    int32_t Minimize = 0;
    int32_t OverlapFrames = 0;
    std::string StatusbarFormat;
    // Whether a camera that stops, or shows pictures again, is told of (on by default), and
    // with a system sound (off by default).
    int32_t Alerts = 1;
    int32_t AlertSound = 0;
    // Where recordings go (empty: the user's Videos\Lumo) and how long they stay.
    std::string RecordingFolder;
    int32_t RecordingDays = 7;
    int32_t RecordingSpaceGB = 20;
    // Whether the registry held the main window's size at the last load: a size never stored is
    // the first window's, which grows with the screen's scale.
    bool MainSizeStored = false;
};

class CLumoServices : public CWinApp, public AppSettings, public CDisplayHost {
public:
    CLumoServices() = default;
    ~CLumoServices() override;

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

    CameraRecord* CameraList = nullptr;
    // Set once the start-up has shown the main window: the camera area then has its size.
    bool MainWindowShown = false;
    // 1 while the main window is minimised or hidden; read by every camera's worker.
    std::atomic<int32_t> MainWindowHidden{0};
    uintptr_t TimerId = 0;
    std::string StatusBarText;

    // The writer of the recordings, and the recording of the cameras that record.
    CRecorder Recorder;
    // The recording settings to the recorder, values out of the dialog's bounds taken as their
    // defaults; its retention runs then.
    void ApplyRecordingSettings();
    // Camera > Record for a camera: the choice flips, and a running camera begins or ends its
    // recording at once.
    void ToggleRecording(CameraRecord& camera) override;

    // The camera window's host.
    const DisplaySettings& Display() const override { return *this; }
    bool CameraAreaHasItsSize() const override { return MainWindowShown; }
    CameraRecord* Cameras() const override { return CameraList; }
    HWND MainWindow() const override;
    // Held for a few ticks of the camera timer before the statistics line comes back.
    void ShowNotice(LPCSTR text) override;

    // The settings store. Loading never fails (missing values give their defaults); every failed
    // write ends the program through FatalError.
    void LoadSettings();
    void LoadCameras();
    void SaveSettings(BOOL keepRunning);
    void SaveCameras();
    // The camera list as the settings keep it, each camera in a record of its own as a load
    // would give it (numbered afresh, run-time state cleared); storableOnly leaves out the
    // cameras a save leaves out. For an editor of the list; the caller frees the copy.
    static CameraRecord* CamerasAsStored(const CameraRecord* list, bool storableOnly);
    // An edited camera list (the setup dialog's) saved, and made the list as the settings now
    // keep it; the camera menus follow. The cameras must be stopped.
    void TakeCameras(const CameraRecord* edited);
    // Deletes the key and all its subkeys; TRUE also when the key does not exist.
    BOOL DeleteKeyTree(HKEY root, LPCSTR path);
    // One camera's values over its key (created when missing); a failed write is fatal.
    void WriteCamera(const CameraRecord& record);

    // The three ways to end or save. Quit and ExitAndSave end the process with exit code 0.
    [[noreturn]] void Quit();
    [[noreturn]] void ExitAndSave();
    void SaveAll() { SaveSettings(TRUE); }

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

    // Camera control: start or stop one camera by number, or every active one for 0.
    void StartCameras(int number);
    void StopCameras(int number) override;
    void StartTimer();
    void StopTimer();
    // One tick of the camera timer on the main window.
    void TimerTick();
    // The camera's statistics for the format, appended to out; 1 when the format's stop
    // directive ended it.
    int FormatStatistics(const CameraRecord* camera, const char* format, std::string& out) const;
    // How many 100 ms polls a stop waits for a worker before it counts as hung; tests shorten it.
    int StopPollLimit = 600;
    // While a stop runs (its hang report's box has a message loop of its own, with the timer and
    // the menus in it) no camera starts and the camera list stays as it is.
    bool StopRunning() const { return StopsUnderWay > 0; }

    // Shows "Fatal error: (code) text" without owner window; with exitNow the process then ends
    // with exit code 1 (static objects are still destroyed, nothing is saved).
    static void FatalError(int code, LPCSTR text, BOOL exitNow);
    // The same for a Win32 error, with the system's text for it (or the error in hexadecimal).
    static void FatalSystemError(int code, BOOL exitNow, DWORD systemError);

protected:
    // The MDI client's ApplyMainFrameMode, when there is a main window; the hook otherwise.
    virtual void ApplyMainFrameMode(BOOL restoreOnly);

private:
    // Saves this list in place of the camera list.
    void SaveCameraList(const CameraRecord* list);
    // The names the last load took from CameraIndex. A save deletes the key of a camera only when
    // its name is among them and no longer listed: the user removed that camera in Camera Setup.
    std::vector<std::string> LoadedCameraNames;
    int StopsUnderWay = 0;
    // Timer ticks left before the statistics line may replace a notice in the status bar.
    int NoticeTicks = 0;
    // A running camera that is to record gets its queue; one that ended its run lets it go.
    void BeginRecording(CameraRecord& camera);
    void EndRecording(CameraRecord& camera);
    // At the tick: a recording that stopped by itself is said in the status bar and the picture.
    void WatchRecording(CameraRecord& camera);
};

// The per-camera items of the Start and Stop popups of menu, built afresh behind "All" and its
// separator: one per camera, inactive ones included. The popups are found by their "All"
// commands (startAll, stopAll), wherever they are: a maximised camera window puts its system menu
// in front of the main menu's items.
void RebuildCameraItems(HMENU menu, UINT startAll, UINT stopAll, const CameraRecord* list);
