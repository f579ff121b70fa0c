// The MDI child window of one camera: placed at the camera's stored position, captioned with
// its name, keeping the picture area at 4:3, framed or frameless, and recording every move and
// size in the camera's record. It is made by OpenCameraWindow (display/camera_window.h), its
// camera's record its creation parameter.
#pragma once

#include "display/frame_geometry.h"
#include "framework/frame.h"

struct CameraRecord;

// The framed style: caption, system menu, sizing border and minimise box, no maximise box.
constexpr DWORD CAMERA_FRAMED = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// The frame's edges around a framed camera window's picture area on a screen of dpi; they grow
// with the DPI, the picture area does not.
lumo::FrameBorders CameraFrameBorders(UINT dpi);

// The rectangle of all screens together. Under Wine each ask reads the display configuration
// from the registry again, about a tenth of a millisecond, so windows brought into reach
// together share one.
RECT ScreensRect();

class CChildFrame : public CMDIChildWnd {
public:
    // The first show of the window just made: a camera stored maximised starts so, as the
    // active window; any other is shown on top, as the active window or (activate false) not.
    void ShowOpened(bool activate);
    // A window wholly outside the camera area as it is now moves inside it, its size kept; the
    // settings keep the place it had until the user moves it. screens: ScreensRect(), asked
    // once for all the windows brought in together.
    void BringIntoReach(const RECT& screens);

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(LPCREATESTRUCTA cs) override;
    BOOL OnCreateClient(LPCREATESTRUCTA cs) override;

private:
    static const MessageEntry Entries[];

    // The camera of this window, from its creation parameter on: also the messages the system
    // sends before WM_CREATE (the size limits among them) find it.
    CameraRecord* Record = nullptr;
    // Null without a host, so that no handler acts on a camera without the settings it needs.
    CameraRecord* Camera() const;
    void SavePlacement(CameraRecord& camera);
    void KeepAspect(CameraRecord& camera, WPARAM edge, RECT* window);
    // The window rectangle for the camera's picture area at (X, Y), framed or not.
    RECT PictureWindowRect(const CameraRecord& camera, bool frameless) const;
    // Moves the window to r; a maximised one stays so, r becoming the place it is restored to.
    void PlaceWindow(const RECT& r);
    // A maximised window's rectangle for its style now: its picture area fills the camera area.
    void FillCameraArea();

    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnApplyStyle(WPARAM wParam, LPARAM lParam);
    LRESULT OnFixSize(WPARAM wParam, LPARAM lParam);
};
