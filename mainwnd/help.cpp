#include "mainwnd/help.h"

#include "app/lumo_app.h"
#include "res/resource.h"

#include <richedit.h>

CHelp::CHelp() : CDialog(IDD_HELP) {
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
    DDX_Control(dx, IDC_HELP_TEXT, Text);
}

BOOL CHelp::OnInitDialog() {
    CDialog::OnInitDialog();
    Text.SetBackgroundColor(FALSE, RGB(255, 255, 204));
    Text.LoadRtf(Document());
    // The dialog manager's own first focus would select the whole document and so show its
    // end: the focus goes to the text with the caret at the top instead.
    ::SetFocus(Text.m_hWnd);
    Text.SendMessage(EM_SETSEL, 0, 0);
    Text.SendMessage(WM_VSCROLL, SB_TOP);
    return FALSE;
}

void CHelp::OnOK() {
    // The window goes, and with it this object: the next Help starts at the top again.
    DestroyWindow();
}

void CHelp::PostNcDestroy() {
    if (theApp.HelpWindow == this)
        theApp.HelpWindow = nullptr;
    delete this;
}
