// The camera area: the system's MDI client window, subclassed. A click on the empty area drags
// the main window, a double click switches it between framed and frameless, and a right click
// opens a popup with the whole main menu, so that a frameless main window stays usable.
#pragma once

#include "framework/wnd.h"

#include <cstdint>

struct CameraRecord;
class CLumoServices;
class CMainFrame;

class CMDIClientWnd : public CWnd {
public:
    explicit CMDIClientWnd(CLumoServices& services) : Services(services) {}

    // The settings it follows and the cameras its popup lists.
    CLumoServices& Services;
    // The main window's menu while it is detached in frameless mode.
    HMENU SavedMenu = nullptr;
    // Heights of the bars when the main window went frameless; 0 for a bar not to be shown.
    int32_t SavedStatusBarHeight = 0;
    int32_t SavedToolBarHeight = 0;
    // Height of the menu bar when the main window went frameless.
    int32_t SavedMenuBarHeight = 0;

    // Brings the main window into the state MainFrameLess asks for, keeping the camera area
    // where it is on the screen. restoreOnly gives frame and menu back and leaves the bars.
    void ApplyMainFrameMode(BOOL restoreOnly);
    // The framed main window around a camera area (screen coordinates): frame, caption and a
    // menu bar of menuBarHeight, and withBars the bars it had when it went frameless.
    RECT FramedAround(RECT area, int32_t menuBarHeight, BOOL withBars) const;
    // The camera-area popup at a screen point; (-1, -1) is used as it is.
    void ShowContextMenu(POINT point);
    // Menu 138 with the items of these cameras built afresh; the caller destroys it.
    static HMENU LoadContextMenu(const CameraRecord* cameras);
    // The record of the topmost camera window, or null.
    CameraRecord* FindTopCamera() const;
    // Shown in the empty camera area while the camera list is empty.
    static constexpr char NoCamerasLine[] = "No cameras yet: Camera > Setup... adds one.";

    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    void PreSubclassWindow() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    static const MessageEntry Entries[];
    // The main window, where the popup's commands go; as the main frame for its bars and menu.
    CWnd* Parent() const;
    CMainFrame* Frame() const;

    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);
    // The empty area's background, and while there are no cameras the line that says how to
    // add one, centred in it.
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);

    void OnPopupArrange(UINT id);
};
