// CAboutDlg: the modal about box with the program's version from its own version resource,
// the build date and time, and the links to the author's web site and mail.
#pragma once

#include "framework/dialog.h"
#include "dialogs/hyperlink.h"

#include <string>

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);

    CHyperLink MailLink;
    CHyperLink WebLink;
    std::string BuildText;
    std::string VersionText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The author's addresses behind the two links.
extern const char AuthorWebAddress[];
extern const char AuthorMailAddress[];
