#include "dialogs/camsetup.h"

#include "app/camsetup_rules.h"
#include "app/lumo_services.h"
#include "dialogs/dialog_helpers.h"
#include "framework/msgbox.h"
#include "framework/winapp.h"
#include "res/resource.h"

namespace {

constexpr int MaxLoginField = 100;
constexpr int MaxDescription = 200;

// The camera's login fields hold 15 and 10 bytes; the dialog takes more, which then fail when
// the camera starts.
const char UsernameTip[] = "The camera takes a user ID of at most 15 characters; a longer one "
                           "fails when the camera starts (\"User ID and/or Password too long\").";
const char PasswordTip[] = "The camera takes a password of at most 10 characters; a longer one "
                           "fails when the camera starts (\"User ID and/or Password too long\").";

// A camera not yet in the list, also the dialog's start, so that an empty list starts with
// colours too. What the settings store gives a camera whose values are missing is its own set.
CameraSettings NewCamera() {
    CameraSettings camera;
    camera.Port = 8080;
    camera.Active = 1;
    camera.StatisticsBgColor = 0xB2B2B2;
    return camera;
}

} // namespace

COLORREF CCamsetup::CustomColors[16] = {};

const MessageEntry CCamsetup::Entries[] = {
    dispatch::Control<&CCamsetup::OnNameSelChange>(CBN_SELCHANGE, IDC_SETUP_NAME),
    dispatch::Control<&CCamsetup::OnNameKillFocus>(CBN_KILLFOCUS, IDC_SETUP_NAME),
    dispatch::Control<&CCamsetup::OnApply>(BN_CLICKED, IDC_SETUP_APPLY),
    dispatch::Control<&CCamsetup::OnRemove>(BN_CLICKED, IDC_SETUP_REMOVE),
    dispatch::Control<&CCamsetup::OnChangeTextColor>(BN_CLICKED, IDC_SETUP_TEXT_COLOR_CHANGE),
    dispatch::Control<&CCamsetup::OnChangeBgColor>(BN_CLICKED, IDC_SETUP_BG_COLOR_CHANGE),
    dispatch::Control<&CCamsetup::OnFormatHelp>(BN_CLICKED, IDC_FORMAT_HELP),
};
const MessageMap CCamsetup::Map = {&CDialog::Map, Entries};

CCamsetup::CCamsetup(CSettingsStore& store, CLumoServices& services, CWnd* parent)
    : CDialog(IDD_CAMERA_SETUP, parent), CameraSettings(NewCamera()), Store(store),
      Services(services) {}

CCamsetup::~CCamsetup() {
    FreeCameras(Cameras);
}

void CCamsetup::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_SETUP_PORT, Port);
    DDV_MinMaxShort(dx, Port, 1, 32767);
    DDX_Text(dx, IDC_SETUP_USERNAME, Username);
    DDV_MaxChars(dx, Username, MaxLoginField);
    DDX_Text(dx, IDC_SETUP_PASSWORD, Password);
    DDV_MaxChars(dx, Password, MaxLoginField);
    DDX_Check(dx, IDC_SETUP_FLIP_V, FlipV);
    DDX_Check(dx, IDC_SETUP_FLIP_H, FlipH);
    DDX_Check(dx, IDC_SETUP_ACTIVE, Active);
    DDX_Check(dx, IDC_SETUP_EMBED, EmbedStatistics);
    DDX_Check(dx, IDC_SETUP_TRANSPARENT, StatisticsTransparent);
    DDX_Text(dx, IDC_SETUP_FORMAT, StatisticsFormat);
    DDX_Text(dx, IDC_SETUP_IPADDR, IpAddr);
    DDV_MaxChars(dx, IpAddr, MaxLoginField);
    DDX_Control(dx, IDC_SETUP_NAME, NameBox);
    DDX_Text(dx, IDC_SETUP_NAME, Name);
    DDX_Text(dx, IDC_SETUP_DESCRIPTION, Description);
    DDV_MaxChars(dx, Description, MaxDescription);
    DDX_Radio(dx, IDC_SETUP_RATE_1, FrameRateChoice);
}

BOOL CCamsetup::OnInitDialog() {
    CDialog::OnInitDialog();
    MakeBrushes();
    if (LoginTip.Create(this)) {
        // Wide enough for the whole hint, broken into lines.
        LoginTip.SendMessage(TTM_SETMAXTIPWIDTH, 0, 300);
        LoginTip.AddTool(GetDlgItem(IDC_SETUP_USERNAME), UsernameTip);
        LoginTip.AddTool(GetDlgItem(IDC_SETUP_PASSWORD), PasswordTip);
        LoginTip.Activate(TRUE);
    }
    NameBox.SetCurSel(0);
    FreeCameras(Cameras);
    Cameras = CSettingsStore::CamerasAsStored(Store.Cameras(), false);
    if (!Cameras)
        return TRUE;
    NameBox.AddString(Cameras->Name.c_str());
    CopyFrom(*Cameras);
    for (const CameraRecord* record = Cameras->Next; record; record = record->Next)
        NameBox.AddString(record->Name.c_str());
    NameBox.SetCurSel(0);
    UpdateData(FALSE);
    ShownName = Name;
    return TRUE;
}

void CCamsetup::CopyFrom(const CameraRecord& record) {
    WorkingCopy() = record;
    FrameRateChoice = lumo::FrameRateChoice(record.Speed);
    MakeBrushes();
}

void CCamsetup::LoadDefaults() {
    std::string name = std::move(Name);
    WorkingCopy() = NewCamera();
    Name = std::move(name);
    MakeBrushes();
}

void CCamsetup::MakeBrushes() {
    TextBrush.Reset(::CreateSolidBrush(StatisticsTextColor));
    BgBrush.Reset(::CreateSolidBrush(StatisticsBgColor));
}

HBRUSH CCamsetup::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
    if (HBRUSH brush = SwatchBrush(
            dc, control, ctlColor,
            {{IDC_SETUP_TEXT_COLOR, TextBrush.Get()}, {IDC_SETUP_BG_COLOR, BgBrush.Get()}}))
        return brush;
    return CDialog::OnCtlColor(dc, control, ctlColor);
}

void CCamsetup::OnNameSelChange() {
    int selected = NameBox.GetCurSel();
    if (selected == CB_ERR)
        return;
    std::string text;
    NameBox.GetLBText(selected, text);
    if (!Cameras)
        LoadDefaults();
    else if (const CameraRecord* record = FindCameraByName(Cameras, text))
        CopyFrom(*record);
    UpdateData(FALSE);
    ShownName = Name;
    RepaintAll(m_hWnd);
}

void CCamsetup::OnNameKillFocus() {
    if (!Storing)
        ShowTypedCamera();
}

void CCamsetup::ShowTypedCamera() {
    Exchange(TRUE, [this](CDataExchange* dx) { DDX_Radio(dx, IDC_SETUP_RATE_1, FrameRateChoice); });
    Name = GetDlgItemText(IDC_SETUP_NAME);
    if (const CameraRecord* record = FindCameraByName(Cameras, Name))
        CopyFrom(*record);
    else
        LoadDefaults();
    UpdateData(FALSE);
    ShownName = Name;
    RepaintAll(m_hWnd);
}

bool CCamsetup::TypedCameraShown() {
    if (GetDlgItemText(IDC_SETUP_NAME) == ShownName)
        return true;
    ShowTypedCamera();
    return false;
}

namespace {

int CameraCount(const CameraRecord* list) {
    int count = 0;
    for (const CameraRecord* record = list; record; record = record->Next)
        ++count;
    return count;
}

} // namespace

bool CCamsetup::CheckNewName() {
    std::string problem = lumo::CameraNameProblem(Name);
    // Two names the registry takes for one key name would share one key, and one camera would
    // overwrite the other's settings at the next save.
    for (const CameraRecord* record = Cameras; record && problem.empty(); record = record->Next)
        if (SameRegistryName(record->Name, Name))
            problem = "There is a camera named \"" + record->Name +
                      "\" already. Camera names must differ in more than letter case, or the "
                      "two would share their settings.";
    if (problem.empty() && CameraCount(Cameras) >= lumo::MaxCameras)
        problem = "Lumo keeps at most " + std::to_string(lumo::MaxCameras) +
                  " cameras. Remove a camera before adding another.";
    if (problem.empty())
        return true;
    LumoMessageBox(m_hWnd, problem.c_str(), "Camera Setup", MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(GetDlgItem(IDC_SETUP_NAME));
    return false;
}

bool CCamsetup::StoreCamera() {
    if (Name.empty())
        return true;
    CameraRecord* record = FindCameraByName(Cameras, Name);
    bool added = record == nullptr;
    if (added && !CheckNewName())
        return false;
    if (added) {
        record = new CameraRecord;
        NameBox.AddString(Name.c_str());
    }
    static_cast<CameraSettings&>(*record) = WorkingCopy();
    record->Speed = lumo::SpeedOfChoice(FrameRateChoice);
    if (added)
        AppendCamera(Cameras, record);
    return true;
}

void CCamsetup::HandOver() {
    Store.TakeCameras(Cameras);
    Services.BuildCameraMenus();
    // Edited on from what the settings now keep, as the next opening would.
    FreeCameras(Cameras);
    Cameras = CSettingsStore::CamerasAsStored(Store.Cameras(), false);
}

void CCamsetup::OnApply() {
    Storing = true;
    if (TypedCameraShown() && UpdateData(TRUE) && StoreCamera())
        HandOver();
    Storing = false;
}

void CCamsetup::OnOK() {
    Storing = true;
    if (TypedCameraShown() && UpdateData(TRUE) && StoreCamera()) {
        EndDialog(IDOK);
        HandOver();
    }
    Storing = false;
}

void CCamsetup::OnCancel() {
    // Every change since the last Apply goes with the copy: the camera list is as Apply or the
    // opening left it.
    EndDialog(IDCANCEL);
}

void CCamsetup::OnRemove() {
    int selected = NameBox.GetCurSel();
    if (selected == CB_ERR)
        return;
    std::string text;
    NameBox.GetLBText(selected, text);
    // Only the copy: the camera list and the registry follow at the next Apply or OK.
    RemoveCamera(Cameras, text);
    NameBox.DeleteString(selected);
    if (NameBox.GetCount() > 0) {
        NameBox.SetCurSel(selected > 0 ? selected - 1 : 0);
    } else {
        NameBox.SetCurSel(-1);
        SetDlgItemText(IDC_SETUP_NAME, "");
    }
    OnNameSelChange();
    OnNameKillFocus();
}

void CCamsetup::PickColor(uint32_t& member) {
    COLORREF chosen = 0;
    if (!::PickColor(m_hWnd, member, CustomColors, &chosen))
        return;
    member = chosen;
    MakeBrushes();
    RepaintAll(m_hWnd);
}

void CCamsetup::OnChangeTextColor() {
    PickColor(StatisticsTextColor);
}

void CCamsetup::OnChangeBgColor() {
    PickColor(StatisticsBgColor);
}

void CCamsetup::OnFormatHelp() {
    ShowFormatHelp(m_hWnd);
}
