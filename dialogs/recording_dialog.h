// The Recording dialog: where recordings go, how many days they are kept and how much space
// all of them may take. The main window's command that runs it applies the values on OK.
#pragma once

#include "app/recorder.h"
#include "framework/dialog.h"

#include <cstdint>
#include <string>

class CRecordingDlg : public CDialog {
public:
    explicit CRecordingDlg(CWnd* parent = nullptr);

    std::string Folder;
    int32_t Days = 7;
    int32_t SpaceGB = 20;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
