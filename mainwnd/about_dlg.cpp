#include "mainwnd/about_dlg.h"

#include "mainwnd/about_core.h"
#include "res/resource.h"

#include <vector>

const char AuthorWebAddress[] = "https://lumo.example/";
const char AuthorMailAddress[] = "mailto:author@lumo.example";

namespace {

// The product version of this program's own version resource; empty when it has none.
std::string ReadVersionText() {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1), RT_VERSION);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return "";
    // The version functions may write into the block they read: a copy, not the mapped image.
    const auto* bytes = static_cast<const char*>(data);
    std::vector<char> block(bytes, bytes + ::SizeofResource(module, found));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        !fixed || length < sizeof *fixed)
        return "";
    return lumo::FormatVersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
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
