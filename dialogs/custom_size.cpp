#include "dialogs/custom_size.h"

#include "display/frame_geometry.h"
#include "res/resource.h"

namespace {

constexpr int MinWidth = 120;
constexpr int MinHeight = 90;
constexpr int MaxSide = 10000;

} // namespace

const MessageEntry CCustomSize::Entries[] = {
    dispatch::Control<&CCustomSize::CoupleHeightToWidth>(EN_KILLFOCUS, IDC_CUSTOM_WIDTH),
    dispatch::Control<&CCustomSize::CoupleWidthToHeight>(EN_KILLFOCUS, IDC_CUSTOM_HEIGHT),
    dispatch::Notify<&CCustomSize::OnWidthStep>(UDN_DELTAPOS, IDC_CUSTOM_WIDTH_SPIN),
    dispatch::Notify<&CCustomSize::OnHeightStep>(UDN_DELTAPOS, IDC_CUSTOM_HEIGHT_SPIN),
};
const MessageMap CCustomSize::Map = {&CDialog::Map, Entries};

CCustomSize::CCustomSize(CWnd* parent) : CDialog(IDD_CUSTOM_SIZE, parent) {}

void CCustomSize::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_CUSTOM_WIDTH, Width);
    DDX_Text(dx, IDC_CUSTOM_HEIGHT, Height);
    // Both boxes are read before either is checked, so a coupling works from both; each check
    // puts the focus on its own box.
    if (dx->m_bSaveAndValidate && !dx->Failed()) {
        dx->PrepareCtrl(IDC_CUSTOM_WIDTH);
        DDV_MinMaxInt(dx, Width, MinWidth, MaxSide);
        dx->PrepareCtrl(IDC_CUSTOM_HEIGHT);
        DDV_MinMaxInt(dx, Height, MinHeight, MaxSide);
    }
    DDX_Control(dx, IDC_CUSTOM_WIDTH_SPIN, WidthSpin);
    DDX_Control(dx, IDC_CUSTOM_HEIGHT_SPIN, HeightSpin);
}

BOOL CCustomSize::OnInitDialog() {
    CDialog::OnInitDialog();
    WidthSpin.SetRange32(MinWidth, MaxSide);
    HeightSpin.SetRange32(MinHeight, MaxSide);
    return TRUE;
}

void CCustomSize::CoupleHeightToWidth() {
    UpdateData(TRUE);
    Height = lumo::HeightForWidth(Width);
    UpdateData(FALSE);
}

void CCustomSize::CoupleWidthToHeight() {
    UpdateData(TRUE);
    Width = lumo::WidthForHeight(Height);
    UpdateData(FALSE);
}

LRESULT CCustomSize::OnWidthStep(NMHDR*) {
    CoupleHeightToWidth();
    return 0;
}

LRESULT CCustomSize::OnHeightStep(NMHDR*) {
    CoupleWidthToHeight();
    return 0;
}
