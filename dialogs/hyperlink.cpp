#include "dialogs/hyperlink.h"

#include "framework/dialog.h"
#include "framework/msgbox.h"
#include "framework/winapp.h"
#include "dialogs/about_core.h"

#include <shellapi.h>

#include <string>

namespace {

constexpr UINT_PTR TipToolId = 1;
// The hand of the system help program.
constexpr int HelpHandCursorId = 106;
// Registry texts: type names and command lines of at most this many bytes.
constexpr DWORD RegistryTextLimit = 260;

// REG_SZ takes REG_EXPAND_SZ too, expanded (no RRF_NOEXPAND), as open commands are often stored.
bool ReadClassesRootDefault(const std::string& key, std::string* value) {
    char text[RegistryTextLimit] = "";
    DWORD size = sizeof text;
    if (::RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text,
                       &size) != ERROR_SUCCESS)
        return false;
    *value = text;
    return true;
}

} // namespace

const MessageEntry CHyperLink::Entries[] = {
    dispatch::Msg<&CHyperLink::OnCtlColor>(WM_REFLECT_BASE + WM_CTLCOLORSTATIC),
    dispatch::Msg<&CHyperLink::OnSetCursor>(WM_SETCURSOR),
    dispatch::Msg<&CHyperLink::OnMouseMove>(WM_MOUSEMOVE),
    dispatch::Reflected<&CHyperLink::OnClicked>(STN_CLICKED),
};
const MessageMap CHyperLink::Map = {&CStatic::Map, Entries};

CHyperLink::CHyperLink() : HoverColour(::GetSysColor(COLOR_HIGHLIGHT)) {}

CHyperLink::~CHyperLink() {
    // The tooltip goes first: it watches this control's messages.
    Tip.DestroyWindow();
    DestroyWindow();
    if (LinkCursor)
        ::DestroyCursor(LinkCursor);
}

void CHyperLink::SetLink(LPCSTR target) {
    Target = target ? target : "";
    if (!m_hWnd)
        return;
    FitToText();
    if (Tip.GetSafeHwnd())
        Tip.UpdateTipText(Target.c_str(), m_hWnd, TipToolId);
}

void CHyperLink::SetUnderlined(int underlined) {
    Underlined = underlined;
    if (!m_hWnd)
        return;
    BuildLinkFont();
    Invalidate();
}

void CHyperLink::SetFitToText(int fitText) {
    FitText = fitText;
    if (m_hWnd)
        FitToText();
}

void CHyperLink::BuildLinkFont() {
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    LOGFONTA description = {};
    if (!::GetObjectA(font ? font : ::GetStockObject(SYSTEM_FONT), sizeof description,
                      &description))
        return;
    description.lfUnderline = Underlined ? TRUE : FALSE;
    if (LinkFont.CreateFontIndirect(description))
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(LinkFont.GetSafeHandle()), FALSE);
}

void CHyperLink::PreSubclassWindow() {
    ModifyStyle(0, SS_NOTIFY);
    std::string text = WindowText(m_hWnd);
    if (Target.empty())
        Target = text;
    if (text.empty())
        SetWindowText(Target.c_str());
    BuildLinkFont();
    FitToText();
    LoadHandCursor();
    if (Tip.Create(this)) {
        RECT client;
        GetClientRect(&client);
        Tip.AddTool(m_hWnd, Target.c_str(), &client, TipToolId);
    }
}

void CHyperLink::FitToText() {
    if (!FitText || !m_hWnd)
        return;
    HWND parent = ::GetParent(m_hWnd);
    RECT rect;
    GetWindowRect(&rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);

    std::string text = WindowText(m_hWnd);
    SIZE extent = {};
    CClientDC dc(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, LinkFont.GetSafeHandle()
                                               ? static_cast<HGDIOBJ>(LinkFont.GetSafeHandle())
                                               : ::GetStockObject(SYSTEM_FONT));
    ::GetTextExtentPoint32A(dc.m_hDC, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc.m_hDC, old);

    DWORD style = GetStyle();
    DWORD type = style & SS_TYPEMASK;
    lumo::TextAlign align = type == SS_CENTER  ? lumo::TextAlign::Center
                            : type == SS_RIGHT ? lumo::TextAlign::Right
                                               : lumo::TextAlign::Left;
    lumo::TextBox box =
        lumo::FitBoxToText({rect.left, rect.top, rect.right, rect.bottom}, extent.cx, extent.cy,
                           (style & SS_CENTERIMAGE) != 0, align);
    ::SetWindowPos(m_hWnd, nullptr, box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

HCURSOR CHyperLink::CopyModuleCursor(LPCSTR path, int id) {
    // As a data file: nothing of the program runs, only its resources are read.
    HMODULE module = ::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return nullptr;
    HCURSOR copy = nullptr;
    if (HCURSOR cursor = ::LoadCursorA(module, MAKEINTRESOURCEA(id)))
        copy = static_cast<HCURSOR>(::CopyImage(cursor, IMAGE_CURSOR, 0, 0, 0));
    ::FreeLibrary(module);
    return copy;
}

void CHyperLink::LoadHandCursor() {
    if (LinkCursor)
        return;
    char windows[MAX_PATH] = "";
    UINT length = ::GetWindowsDirectoryA(windows, sizeof windows);
    if (length == 0 || length >= sizeof windows)
        return;
    LinkCursor =
        CopyModuleCursor((std::string(windows) + "\\winhlp32.exe").c_str(), HelpHandCursorId);
}

BOOL CHyperLink::PreTranslateMessage(MSG* msg) {
    if (Tip.GetSafeHwnd())
        Tip.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

LRESULT CHyperLink::OnCtlColor(WPARAM dc, LPARAM) {
    auto hdc = reinterpret_cast<HDC>(dc);
    ::SetTextColor(hdc, Hovering ? HoverColour : Visited ? VisitedColour : LinkColour);
    ::SetBkMode(hdc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
}

LRESULT CHyperLink::OnSetCursor(WPARAM, LPARAM) {
    if (!LinkCursor)
        return Default();
    ::SetCursor(LinkCursor);
    return TRUE;
}

LRESULT CHyperLink::OnMouseMove(WPARAM, LPARAM point) {
    LRESULT result = Default();
    if (!Hovering) {
        Hovering = 1;
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ::SetCapture(m_hWnd);
        return result;
    }
    RECT client;
    GetClientRect(&client);
    if (!::PtInRect(&client, PointFromLParam(point))) {
        Hovering = 0;
        ::ReleaseCapture();
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return result;
}

void CHyperLink::OnClicked() {
    INT_PTR result = OpenLink(Target.c_str(), SW_SHOW);
    Visited = result > 32 ? 1 : 0;
    if (Visited) {
        Invalidate(TRUE);
        return;
    }
    ::MessageBeep(MB_ICONEXCLAMATION);
    ShowOpenError(result);
}

INT_PTR CHyperLink::OpenLink(LPCSTR target, int showCommand) {
    auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteA(nullptr, "open", target, nullptr, nullptr, showCommand));
    if (result > 32)
        return result;
    std::string type, command;
    if (!ReadClassesRootDefault(".htm", &type) ||
        !ReadClassesRootDefault(type + "\\shell\\open\\command", &command))
        return result;
    std::string line = lumo::HtmOpenCommand(command, target ? target : "");
    if (line.empty())
        return result;
    return static_cast<INT_PTR>(::WinExec(line.c_str(), static_cast<UINT>(showCommand)));
}

void CHyperLink::ShowOpenError(INT_PTR code) const {
    // Owned by the link's dialog, which is the active window, so the dialog and not the
    // disabled main window comes back when the box closes.
    HWND owner = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    CWinApp* app = AfxGetApp();
    if (!owner && app && app->m_pMainWnd)
        owner = app->m_pMainWnd->GetSafeHwnd();
    LumoMessageBox(owner, lumo::OpenErrorMessage(code).c_str(), app ? app->m_pszAppName : "",
                   MB_ICONEXCLAMATION | MB_OK);
}
