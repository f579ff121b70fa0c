#include "dialogs/recording_dialog.h"

#include "framework/ddx.h"
#include "res/resource.h"

#include <windows.h>

CRecordingDlg::CRecordingDlg(CWnd* parent) : CDialog(IDD_RECORDING, parent) {}

void CRecordingDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_REC_FOLDER, Folder);
    DDV_MaxChars(dx, Folder, MAX_PATH - 80);
    DDX_Text(dx, IDC_REC_DAYS, Days);
    DDV_MinMaxInt(dx, Days, 1, MaxRecordingDays);
    DDX_Text(dx, IDC_REC_SPACE, SpaceGB);
    DDV_MinMaxInt(dx, SpaceGB, 1, MaxRecordingSpaceGB);
}
