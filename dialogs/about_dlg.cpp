#include "dialogs/about_dlg.h"

#include "dialogs/about_core.h"
#include "res/resource.h"

const char AuthorWebAddress[] = "https://lumo.example/";
const char AuthorMailAddress[] = "mailto:author@lumo.example";

namespace {

// The product version of this program's own version resource; empty when it has none. Read
// here, not through the system's version library, which is no DLL Windows always takes from its
// own folder.
std::string ReadVersionText() {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1), RT_VERSION);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    uint32_t productMs = 0, productLs = 0;
    if (!data || !lumo::ReadProductVersion(static_cast<const uint8_t*>(data),
                                           ::SizeofResource(module, found), &productMs, &productLs))
        return "";
    return lumo::FormatVersionText(productMs, productLs);
}

} // namespace

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {
    WebLink.SetLink(AuthorWebAddress);
    MailLink.SetLink(AuthorMailAddress);
    for (CHyperLink* link : {&WebLink, &MailLink}) {
        link->SetUnderlined(0);
        link->SetFitToText(0);
    }
    VersionText = ReadVersionText();
    BuildText = lumo::FormatBuildText(__DATE__, __TIME__);
}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ABOUT_MAIL_LINK, MailLink);
    DDX_Control(dx, IDC_ABOUT_WEB_LINK, WebLink);
    DDX_Text(dx, IDC_ABOUT_BUILD, BuildText);
    DDX_Text(dx, IDC_ABOUT_VERSION, VersionText);
}
