// The about dialog: the version from the program's version resource, when it was built, and two
// links, the author's web site and mail address.
#pragma once

#include "framework/dialog.h"
#include "mainwnd/hyperlink.h"

#include <string>

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);

    CHyperLink MailLink;
    CHyperLink WebLink;
    std::string BuildText;
    std::string VersionText;

    static const char WebAddress[];
    static const char MailAddress[];

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
