// The preferences dialog: copies of the global settings that shape the camera windows, the
// status bar line and the main window. The command that runs it applies them on OK; nothing is
// written to the registry here.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/handles.h"

#include <cstdint>
#include <string>

struct AppSettings;

class CPreferences : public CDialog {
public:
    explicit CPreferences(const AppSettings& settings, CWnd* parent = nullptr);

    // The settings in effect, which the dialog opens with.
    const AppSettings& Settings;

    // Both ways of the round trip, side by side so that a new setting takes both: the
    // application's settings into the dialog as it opens, and the dialog's back after OK. All
    // but MainFrameLess go back: the main window must follow that one, and its command does both.
    void CopyFrom(const AppSettings& app);
    void CopyTo(AppSettings& app) const;

    COLORREF BorderColor = 0;
    COLORREF TextColor = 0;
    COLORREF BgColor = 0;
    int32_t CameraFrameWidth = 0;
    int32_t CameraFrameLess = 0;
    int32_t MainFrameLess = 0;
    int32_t OverlapFrames = 0;
    int32_t Minimize = 0; // the radio index: taskbar only, tray only, taskbar and tray
    std::string StatusbarFormat;
    GdiObject<HBRUSH> BorderBrush;
    GdiObject<HBRUSH> TextBrush;
    GdiObject<HBRUSH> BgBrush;
    CSpinButtonCtrl Spin;

    // The colour dialog's custom colours, kept for the program's life; the camera setup
    // dialog has its own.
    static COLORREF CustomColors[16];

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

private:
    static const MessageEntry Entries[];

    // The colour dialog starts at the colour in effect in the application, not at one picked
    // before in this dialog.
    void PickColor(COLORREF inEffect, COLORREF& member, GdiObject<HBRUSH>& brush);
    void OnChangeBorder();
    void OnChangeText();
    void OnChangeBackground();
    // Reads the frame width with its check (its message when it fails), brings it into 0..20
    // and shows it again.
    void ClampFrameWidth();
    LRESULT OnFrameWidthStep(NMHDR*);
    void OnFormatHelp();
};
