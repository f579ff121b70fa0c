#include "mainwnd/hyperlink.h"

#include "framework/dialog.h"
#include "framework/msgbox.h"
#include "framework/winapp.h"
#include "mainwnd/about_text.h"

#include <shellapi.h>

const MessageEntry CHyperLink::Entries[] = {
    dispatch::Msg<&CHyperLink::OnColor>(WM_REFLECT_BASE + WM_CTLCOLORSTATIC),
    dispatch::Msg<&CHyperLink::OnSetCursor>(WM_SETCURSOR),
    dispatch::Msg<&CHyperLink::OnMouseMove>(WM_MOUSEMOVE),
    dispatch::Reflected<&CHyperLink::OnClicked>(STN_CLICKED),
};
const MessageMap CHyperLink::Map = {&CStatic::Map, Entries};

namespace {

void Redraw(HWND hWnd) {
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The default value of a key below HKEY_CLASSES_ROOT, read into a buffer of size characters.
bool ClassesDefault(const std::string& key, size_t size, std::string* value) {
    std::string buffer(size, '\0');
    LONG length = static_cast<LONG>(size);
    if (::RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), buffer.data(), &length) != ERROR_SUCCESS)
        return false;
    buffer.resize(::lstrlenA(buffer.c_str()));
    *value = buffer;
    return true;
}

} // namespace

CHyperLink::CHyperLink() : HoverColour(::GetSysColor(COLOR_HIGHLIGHT)) {}

CHyperLink::~CHyperLink() {
    if (LinkCursor)
        ::DestroyCursor(LinkCursor);
}

void CHyperLink::SetLink(const std::string& target) {
    Target = target;
    if (!m_hWnd)
        return;
    FitToText();
    if (Tip.GetSafeHwnd())
        Tip.UpdateTipText(Target.c_str(), m_hWnd, 1);
}

void CHyperLink::SetUnderlined(int underlined) {
    Underlined = underlined;
    if (!m_hWnd)
        return;
    MakeLinkFont();
    Invalidate();
}

void CHyperLink::SetFitToText(int fit) {
    FitText = fit;
    if (m_hWnd)
        FitToText();
}

void CHyperLink::PreSubclassWindow() {
    ModifyStyle(0, SS_NOTIFY);
    char text[512] = "";
    ::GetWindowTextA(m_hWnd, text, sizeof text);
    if (Target.empty())
        Target = text;
    if (!*text)
        SetWindowText(Target.c_str());
    MakeLinkFont();
    FitToText();
    LoadHandCursor();
    if (Tip.Create(this)) {
        RECT area;
        GetClientRect(&area);
        Tip.AddTool(m_hWnd, Target.c_str(), &area, 1);
        Tip.Activate(TRUE);
    }
}

void CHyperLink::MakeLinkFont() {
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    LOGFONTA shape = {};
    if (!font || !::GetObjectA(font, sizeof shape, &shape))
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof shape, &shape);
    shape.lfUnderline = Underlined ? TRUE : FALSE;
    HFONT made = ::CreateFontIndirectA(&shape);
    if (!made)
        return;
    // The old font goes only once the control no longer uses it.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    LinkFont.Reset(made);
}

void CHyperLink::FitToText() {
    if (!FitText || !m_hWnd)
        return;
    RECT r;
    GetWindowRect(&r);
    HWND parent = ::GetParent(m_hWnd);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    char text[512] = "";
    int length = ::GetWindowTextA(m_hWnd, text, sizeof text);
    SIZE extent = {0, 0};
    if (HDC dc = ::GetDC(m_hWnd)) {
        HGDIOBJ old = ::SelectObject(dc, LinkFont ? LinkFont.Get() : ::GetStockObject(SYSTEM_FONT));
        ::GetTextExtentPoint32A(dc, text, length, &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    DWORD style = GetStyle();
    if (style & SS_CENTERIMAGE) {
        int spare = (r.bottom - r.top - extent.cy) / 2;
        r.top += spare;
        r.bottom -= spare;
    } else {
        r.bottom = r.top + extent.cy;
    }
    DWORD align = style & SS_TYPEMASK;
    if (align == SS_CENTER) {
        int spare = (r.right - r.left - extent.cx) / 2;
        r.left += spare;
        r.right -= spare;
    } else if (align == SS_RIGHT) {
        r.left = r.right - extent.cx;
    } else {
        r.right = r.left + extent.cx;
    }
    ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHyperLink::LoadHandCursor() {
    if (LinkCursor)
        return;
    char path[MAX_PATH + 16] = "";
    UINT length = ::GetWindowsDirectoryA(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        ::lstrcatA(path, "\\winhlp32.exe");
        if (HMODULE help = ::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
            if (HCURSOR hand = ::LoadCursorA(help, MAKEINTRESOURCEA(106)))
                LinkCursor = static_cast<HCURSOR>(::CopyIcon(hand));
            ::FreeLibrary(help);
        }
    }
    // Current systems ship the help program without its hand; theirs is the same hand.
    if (!LinkCursor)
        if (HCURSOR hand = ::LoadCursorA(nullptr, IDC_HAND))
            LinkCursor = static_cast<HCURSOR>(::CopyIcon(hand));
}

LRESULT CHyperLink::OnColor(WPARAM wParam, LPARAM) {
    auto dc = reinterpret_cast<HDC>(wParam);
    ::SetTextColor(dc, Hovering ? HoverColour : Visited ? VisitedColour : LinkColour);
    ::SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
}

LRESULT CHyperLink::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (!LinkCursor)
        return Default(WM_SETCURSOR, wParam, lParam);
    ::SetCursor(LinkCursor);
    return TRUE;
}

LRESULT CHyperLink::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default(WM_MOUSEMOVE, wParam, lParam);
    if (!Hovering) {
        Hovering = 1;
        Redraw(m_hWnd);
        ::SetCapture(m_hWnd);
        return result;
    }
    RECT area;
    GetClientRect(&area);
    POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (!::PtInRect(&area, at)) {
        Hovering = 0;
        ::ReleaseCapture();
        Redraw(m_hWnd);
    }
    return result;
}

void CHyperLink::OnClicked() {
    INT_PTR result = OpenLink(Target, SW_SHOW);
    Visited = result > 32 ? 1 : 0;
    if (Visited) {
        Redraw(m_hWnd);
        return;
    }
    ::MessageBeep(MB_ICONEXCLAMATION);
    ShowOpenError(result);
}

INT_PTR CHyperLink::OpenLink(const std::string& target, int showCommand) {
    auto opened = reinterpret_cast<INT_PTR>(
        ::ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, showCommand));
    if (opened > 32)
        return opened;
    std::string type, command, line;
    if (!ClassesDefault(".htm", MAX_PATH, &type) ||
        !ClassesDefault(type + "\\shell\\open\\command", 2 * MAX_PATH, &command) ||
        !lumo::LinkCommandLine(command, target, &line))
        return opened;
    return static_cast<INT_PTR>(::WinExec(line.c_str(), static_cast<UINT>(showCommand)));
}

void CHyperLink::ShowOpenError(INT_PTR result) const {
    std::string text = lumo::OpenErrorText(result);
    CWinApp* app = AfxGetApp();
    LumoMessageBox(::GetParent(m_hWnd), text.c_str(), app ? app->m_pszAppName : "",
                   MB_ICONEXCLAMATION | MB_OK);
}
