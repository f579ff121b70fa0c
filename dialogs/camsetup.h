// The camera setup dialog: one camera at a time through a working copy of its settings, written
// into the dialog's own copy of the camera list, which Apply and OK hand to the settings store
// and Cancel drops. The cameras are stopped while it is open (the Setup command does that).
#pragma once

#include "camlink/camera_record.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/handles.h"

#include <cstdint>
#include <string>

// The working copy is the dialog's CameraSettings base, so its fields stay plain members, named
// as the record's; the frame rate is the choice of the radio buttons.
class CLumoServices;
class CSettingsStore;

class CCamsetup : public CDialog, public CameraSettings {
public:
    CCamsetup(CSettingsStore& store, CLumoServices& services, CWnd* parent = nullptr);
    ~CCamsetup() override;

    // The store whose camera list it copies and takes the edited copy.
    CSettingsStore& Store;
    // Whose camera menus follow the list.
    CLumoServices& Services;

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
    // The camera list as the dialog edits it, made as the dialog opens.
    CameraRecord* Cameras = nullptr;

    CameraSettings& WorkingCopy() { return *this; }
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
    // The working copy into the dialog's list, a new record for a new name. False, with its message
    // and the focus on the Name box, for a new name the settings cannot keep apart or hold, and a
    // camera more than the settings keep. A camera without an address is stored: its worker
    // refuses to connect it and says why in its window.
    bool StoreCamera();
    bool CheckNewName();
    // The edited list to the store, which saves it and makes it the camera list (numbering
    // every camera afresh) and rebuilds the menus; editing goes on from what it keeps.
    void HandOver();

    void OnNameSelChange();
    void OnNameKillFocus();
    void OnApply();
    void OnRemove();
    void PickColor(uint32_t& member);
    void OnChangeTextColor();
    void OnChangeBgColor();
    void OnFormatHelp();
};
