#include "dialogs/help_window.h"

#include "res/resource.h"

#include <richedit.h>

namespace {

// The pale yellow of a help page.
constexpr COLORREF HelpBackground = RGB(255, 255, 204);

} // namespace

CHelp::CHelp(CHelp*& slot) : CDialog(IDD_HELP), Slot(slot) {
    AfxInitRichEdit2();
}

std::string_view CHelp::Document() {
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(IDR_HELP_DOCUMENT), RT_RCDATA);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data)
        return {};
    return {static_cast<const char*>(data), ::SizeofResource(module, found)};
}

void CHelp::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_HELP_TEXT, HelpText);
}

BOOL CHelp::OnInitDialog() {
    CDialog::OnInitDialog();
    HelpText.SetBackgroundColor(FALSE, HelpBackground);
    HelpText.LoadRtf(Document());
    // Given the focus by the dialog manager, the document would be selected as a whole, which
    // scrolls it to its end: the focus goes to it here, with the caret at the top.
    ::SetFocus(HelpText.m_hWnd);
    HelpText.SendMessage(EM_SETSEL, 0, 0);
    return FALSE;
}

void CHelp::OnOK() {
    CDialog::OnOK();
    DestroyWindow();
}

void CHelp::PostNcDestroy() {
    if (Slot == this)
        Slot = nullptr;
    delete this;
}
