// The main window: an MDI frame with menu, toolbar, one-pane status bar and the camera area.
// It keeps its placement and always-on-top state in the application's settings.
#pragma once

#include "framework/bars.h"
#include "framework/frame.h"
#include "framework/gdi.h"
#include "mainwnd/mdi_client.h"

#include <string>

class CCameraControl;
class CLumoServices;
class CSettingsStore;

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame(CLumoServices& services, CCameraControl& control, CSettingsStore& store)
        : Services(services), Control(control), Store(store), MdiClient(services) {}
    ~CMainFrame() override;

    // The settings it shows and keeps its place in, the tray icon it answers.
    CLumoServices& Services;
    // What its camera commands start and stop, and whose timer ticks on it.
    CCameraControl& Control;
    // What the camera setup dialog edits.
    CSettingsStore& Store;

    CMDIClientWnd MdiClient;
    // Never shown; in tray-only mode it owns the main window, which so has no taskbar button.
    CWnd HiddenOwner;
    CToolBar ToolBar;
    CImageList ToolBarImages;
    CStatusBar StatusBar;
    // The status bar's font at the window's DPI.
    CFont StatusFont;

    // Dropped while the status bar is switched off.
    void SetStatusText(LPCSTR text);
    void ToggleCameraFrameless();
    // Every camera frame takes this picture width and the 4:3 height that goes with it.
    void FixCameraSize(int width);
    // Union of the screen rectangles of the menu bar's items; empty without a menu.
    void GetMenuBarRect(RECT* rect) const;

    BOOL CreateClient(LPCREATESTRUCTA cs, HMENU windowMenu) override;

    // When the window could not be made: the part that failed and the system's error for it,
    // so that the start can say what went wrong; null while nothing failed.
    const char* CreateFailure = nullptr;
    DWORD CreateFailureError = 0;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    std::string WindowClassName(UINT idResource) const override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(LPCREATESTRUCTA cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // While a camera is shown full screen, the commands meant for the active camera window go
    // to that camera's view: the arrows step cameras without activating their windows.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

private:
    static const MessageEntry Entries[];
    // Set by a minimise, cleared by the restore or maximise that follows.
    bool Minimised = false;
    // The menu's keys (F11); a resource's table, never destroyed.
    HACCEL Accelerators = nullptr;

    // Notes the first part that failed with the system's error of that moment; returns -1, the
    // answer to WM_CREATE that ends the window's making.
    int FailCreate(const char* part);

    // The commands, also reached from the camera-area popup through its relay.
    void OnSaveAll();
    // Setup...: every camera stopped while the camera setup dialog is open, and started again
    // after it with AutoStart.
    void OnSetup();
    // Preferences: the dialog, and on OK its values applied to the running program at once.
    void OnPreferences();
    // The Recording dialog, its values applied on OK.
    void OnRecordingSettings();
    void OnViewToolbar();
    void OnViewStatusBar();
    void OnStartAll();
    void OnStopAll();
    void OnCameraCommand(UINT id);
    void OnFixSize(UINT id);
    // Custom...: the custom size dialog; its width goes to every camera frame on OK.
    void OnFixSizeCustom();
    // The four corner commands: the main window into that corner of its monitor.
    void OnCorner(UINT id);
    void OnAutostart();
    void OnAlwaysOnTop();
    void OnWindowFrameless();
    // The active camera alone on its monitor, or back from there.
    void OnFullScreen();
    // Cycling in full screen on or off (also the C key there).
    void OnCycle();
    void OnUpdateCycle(CCmdUI* ui);

    void OnUpdateViewToolbar(CCmdUI* ui);
    void OnUpdateViewStatusBar(CCmdUI* ui);
    void OnUpdateCamera(CCmdUI* ui);
    void OnUpdateAutostart(CCmdUI* ui);
    void OnUpdateCameraFrameless(CCmdUI* ui);
    void OnUpdateAlwaysOnTop(CCmdUI* ui);
    void OnUpdateWindowFrameless(CCmdUI* ui);

    void StorePlacement();
    // The bars as a screen of dpi wants them: the toolbar's art drawn for it, the status font.
    void ApplyDpi(UINT dpi);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryEndSession(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndSession(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    // What the camera windows ask of their main window.
    LRESULT OnCameraClosed(WPARAM number, LPARAM);
    LRESULT OnCameraToggleFrameless(WPARAM, LPARAM);
    LRESULT OnCameraToggleRecording(WPARAM, LPARAM record);
    LRESULT OnCameraAreaMenu(WPARAM, LPARAM point);
    LRESULT OnCameraStatusLine(WPARAM kind, LPARAM text);
    LRESULT OnCameraArrangeAll(WPARAM arrangement, LPARAM);
};
