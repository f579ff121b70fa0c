// The camera setup dialog: one camera at a time through a working copy of its settings, written
// into the camera list, which Apply and OK save and load again. The cameras are stopped while it
// is open (the Setup command does that).
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/handles.h"

#include <cstdint>
#include <string>

struct CameraRecord;

class CCamsetup : public CDialog {
public:
    explicit CCamsetup(CWnd* parent = nullptr);

    // The working copy.
    std::string Name;
    std::string Description;
    std::string IpAddr;
    short Port = 8080;
    std::string Username;
    std::string Password;
    int32_t FlipV = 0;
    int32_t FlipH = 0;
    int32_t Active = 1;
    int32_t EmbedStatistics = 0;
    int32_t StatisticsTransparent = 0;
    std::string StatisticsFormat;
    // A new camera's colours, so that an empty list starts with colours too.
    COLORREF StatisticsTextColor = 0;
    COLORREF StatisticsBgColor = 0xB2B2B2;
    int32_t FrameRateChoice = 0;
    GdiObject<HBRUSH> TextBrush;
    GdiObject<HBRUSH> BgBrush;
    CComboBox NameBox;
    // Tells, where the user types them, how long a user name and a password the camera takes.
    CToolTipCtrl LoginTip;

    // The colour dialog's custom colours, kept for the program's life; the preferences dialog
    // has its own.
    static COLORREF CustomColors[16];

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;
    void OnOK() override;
    void OnCancel() override;

private:
    static const MessageEntry Entries[];

    // The name whose settings the other boxes show: the one last shown with them.
    std::string ShownName;
    // While OK or Apply runs, the boxes of its messages take the focus from the Name box; that
    // is no user leaving it, and looking the name up would replace what the user typed.
    bool Storing = false;

    void CopyFrom(const CameraRecord& record);
    // The settings of a camera not in the list; Name and FrameRateChoice stay.
    void LoadDefaults();
    void MakeBrushes();
    // The camera named in the Name box, or the new-camera defaults, into the working copy and
    // the boxes. Only the name and the frame-rate choice are read: every other field is
    // replaced, so a check of them would only keep the user from leaving (a click on Cancel).
    void ShowTypedCamera();
    // False, after showing that camera, when the Name box names another camera than the one
    // shown: OK and Apply then store nothing the user has not seen.
    bool TypedCameraShown();
    // The working copy into the list, a new record for a new name. False, with its message and
    // the focus on the box to mend, for a camera without an address, a new name the settings
    // cannot keep apart or hold, and a camera more than the settings keep.
    bool StoreCamera();
    bool CheckNewName();
    // Saves the list, loads it again (numbering every camera afresh) and rebuilds the menus.
    void SaveAndReload();

    void OnNameSelChange();
    void OnNameKillFocus();
    void OnApply();
    void OnRemove();
    void PickColor(COLORREF& member);
    void OnChangeTextColor();
    void OnChangeBgColor();
    void OnFormatHelp();
};
