#include "dialogs/preferences.h"

#include "app/lumo_services.h"
#include "dialogs/dialog_helpers.h"
#include "res/resource.h"

#include <algorithm>

namespace {

constexpr int MaxFrameWidth = 20;

} // namespace

COLORREF CPreferences::CustomColors[16] = {};

const MessageEntry CPreferences::Entries[] = {
    dispatch::Control<&CPreferences::OnChangeBorder>(BN_CLICKED, IDC_PREF_FRAME_COLOR_CHANGE),
    dispatch::Control<&CPreferences::OnChangeText>(BN_CLICKED, IDC_PREF_TEXT_COLOR_CHANGE),
    dispatch::Control<&CPreferences::OnChangeBackground>(BN_CLICKED, IDC_PREF_BG_COLOR_CHANGE),
    dispatch::Notify<&CPreferences::OnFrameWidthStep>(UDN_DELTAPOS, IDC_PREF_FRAME_WIDTH_SPIN),
    dispatch::Control<&CPreferences::ClampFrameWidth>(EN_KILLFOCUS, IDC_PREF_FRAME_WIDTH),
    dispatch::Control<&CPreferences::OnFormatHelp>(BN_CLICKED, IDC_FORMAT_HELP),
};
const MessageMap CPreferences::Map = {&CDialog::Map, Entries};

CPreferences::CPreferences(const AppSettings& settings, CWnd* parent)
    : CDialog(IDD_PREFERENCES, parent), Settings(settings) {}

void CPreferences::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_PREF_FRAME_WIDTH, CameraFrameWidth);
    DDV_MinMaxInt(dx, CameraFrameWidth, 0, MaxFrameWidth);
    DDX_Control(dx, IDC_PREF_FRAME_WIDTH_SPIN, Spin);
    DDX_Check(dx, IDC_PREF_CAMERA_FRAMELESS, CameraFrameLess);
    DDX_Check(dx, IDC_PREF_MAIN_FRAMELESS, MainFrameLess);
    DDX_Check(dx, IDC_PREF_OVERLAP_FRAMES, OverlapFrames);
    DDX_Radio(dx, IDC_PREF_TASKBAR_ONLY, Minimize);
    DDX_Text(dx, IDC_PREF_STATUSBAR_FORMAT, StatusbarFormat);
}

BOOL CPreferences::OnInitDialog() {
    CDialog::OnInitDialog();
    Spin.SetRange32(0, MaxFrameWidth);
    CopyFrom(Settings);
    UpdateData(FALSE);
    BorderBrush.Reset(::CreateSolidBrush(BorderColor));
    TextBrush.Reset(::CreateSolidBrush(TextColor));
    BgBrush.Reset(::CreateSolidBrush(BgColor));
    return TRUE;
}

void CPreferences::CopyFrom(const AppSettings& app) {
    CameraFrameWidth = app.CameraFrameWidth;
    CameraFrameLess = app.CameraFrameLess;
    MainFrameLess = app.MainFrameLess;
    OverlapFrames = app.OverlapFrames;
    Minimize = app.Minimize;
    BorderColor = static_cast<COLORREF>(app.BorderColor);
    TextColor = static_cast<COLORREF>(app.TextColor);
    BgColor = static_cast<COLORREF>(app.BgColor);
    StatusbarFormat = app.StatusbarFormat;
}

void CPreferences::CopyTo(AppSettings& app) const {
    app.CameraFrameWidth = CameraFrameWidth;
    app.CameraFrameLess = CameraFrameLess;
    app.OverlapFrames = OverlapFrames;
    app.Minimize = Minimize;
    app.BorderColor = static_cast<int32_t>(BorderColor);
    app.TextColor = static_cast<int32_t>(TextColor);
    app.BgColor = static_cast<int32_t>(BgColor);
    app.StatusbarFormat = StatusbarFormat;
}

HBRUSH CPreferences::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
    if (HBRUSH brush = SwatchBrush(dc, control, ctlColor,
                                   {{IDC_PREF_FRAME_COLOR, BorderBrush.Get()},
                                    {IDC_PREF_TEXT_COLOR, TextBrush.Get()},
                                    {IDC_PREF_BG_COLOR, BgBrush.Get()}}))
        return brush;
    return CDialog::OnCtlColor(dc, control, ctlColor);
}

void CPreferences::PickColor(COLORREF inEffect, COLORREF& member, GdiObject<HBRUSH>& brush) {
    COLORREF chosen = 0;
    if (!::PickColor(m_hWnd, inEffect, CustomColors, &chosen))
        return;
    member = chosen;
    brush.Reset(::CreateSolidBrush(chosen));
    RepaintAll(m_hWnd);
}

void CPreferences::OnChangeBorder() {
    PickColor(static_cast<COLORREF>(Settings.BorderColor), BorderColor, BorderBrush);
}

void CPreferences::OnChangeText() {
    PickColor(static_cast<COLORREF>(Settings.TextColor), TextColor, TextBrush);
}

void CPreferences::OnChangeBackground() {
    PickColor(static_cast<COLORREF>(Settings.BgColor), BgColor, BgBrush);
}

void CPreferences::ClampFrameWidth() {
    // Only the width: a full reading ends at a failed check, and showing every member again
    // would then undo the other boxes' unsaved changes.
    Exchange(TRUE, [this](CDataExchange* dx) {
        DDX_Text(dx, IDC_PREF_FRAME_WIDTH, CameraFrameWidth);
        DDV_MinMaxInt(dx, CameraFrameWidth, 0, MaxFrameWidth);
    });
    CameraFrameWidth = std::clamp(CameraFrameWidth, 0, MaxFrameWidth);
    Exchange(FALSE,
             [this](CDataExchange* dx) { DDX_Text(dx, IDC_PREF_FRAME_WIDTH, CameraFrameWidth); });
}

LRESULT CPreferences::OnFrameWidthStep(NMHDR*) {
    ClampFrameWidth();
    return 0;
}

void CPreferences::OnFormatHelp() {
    ShowFormatHelp(m_hWnd);
}
