// CHelp: the modeless help window, a read-only rich edit showing the built-in help document.
// OK ends it for good (the window is destroyed and the object deletes itself); Escape only
// hides it, to be shown again as it was.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"

#include <string_view>

class CHelp : public CDialog {
public:
    // The slot holds the window while it lives and is emptied when it ends.
    explicit CHelp(CHelp*& slot);

    CRichEditCtrl HelpText;

    // The help document (RTF) built into the program; empty when it is missing.
    static std::string_view Document();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The object lives on the heap from the Help command until its window is gone.
    void PostNcDestroy() override;

private:
    CHelp*& Slot;
};
