/*
 * Fills the about dialog with its version, build time and two links. The constructor prepares all
 * four members while there are no windows yet, and DoDataExchange then ties them to the dialog's
 * controls. A version resource that is missing or too short leaves the version text empty.
 */
#include "mainwnd/about_dlg.h"

#include "mainwnd/about_text.h"
#include "res/resource.h"

#include <vector>

const char CAboutDlg::WebAddress[] = "https://orvanta.example/lumo";
const char CAboutDlg::MailAddress[] = "mailto:lumo@orvanta.example";

namespace {

// The product version of the program's own version resource.
std::string ProductVersionText() {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)); // RT_VERSION
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return "";
    // The query wants a block it may write to.
    const auto* bytes = static_cast<const BYTE*>(data);
    std::vector<BYTE> block(bytes, bytes + ::SizeofResource(module, found));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // fixed points into block, so its numbers have to be read while block is alive.
    if (!::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        length < sizeof *fixed)
        return "";
    return lumo::VersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
}

} // namespace

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {
    // With a target set this early, the links do not take the controls' own text as their target
    // in PreSubclassWindow.
    WebLink.SetLink(WebAddress);
    MailLink.SetLink(MailAddress);
    // Before the windows exist: only the flags change.
    for (CHyperLink* link : {&WebLink, &MailLink}) {
        link->SetUnderlined(FALSE);
        link->SetFitToText(FALSE);
    }
    VersionText = ProductVersionText();
    // Both macros give the moment this source file was compiled, so a build that does not
    // recompile it keeps the old time.
    BuildText = std::string(__DATE__) + " " + __TIME__;
}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_ABOUT_MAIL, MailLink);
    DDX_Control(dx, IDC_ABOUT_WEB, WebLink);
    DDX_Text(dx, IDC_ABOUT_BUILT, BuildText);
    DDX_Text(dx, IDC_ABOUT_VERSION, VersionText);
}
