// The help window: a modeless dialog with the built-in help document in a read-only rich edit
// control. OK ends it for good (the next Help makes a new one); Escape only hides it.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"

class CHelp : public CDialog {
public:
    CHelp();

    CRichEditCtrl Text;

    // The built-in document, an RTF text; empty when the resource is missing.
    static std::string_view Document();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void PostNcDestroy() override;
};
