#include "framework/dialog.h"

#include "framework/winapp.h"

#include <algorithm>

const MessageEntry CDialog::Entries[] = {
    dispatch::Command<&CDialog::OnOK>(IDOK),
    dispatch::Command<&CDialog::OnCancel>(IDCANCEL),
};
const MessageMap CDialog::Map = {&CWnd::Map, Entries};

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept {
    // Once bound, every message reaches our object through its window procedure first, and
    // what it leaves comes here as the dialog manager's default: decline it.
    if (message != WM_INITDIALOG || CWnd::FromHandlePermanent(hWnd))
        return FALSE;
    // The object passed to CreateDialogParam arrives as this message's LPARAM. Messages sent
    // earlier, such as WM_SETFONT, come before the object is known and are declined above.
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog || !dialog->SubclassWindow(hWnd))
        return FALSE;
    // This message was already on its way when the window was subclassed, so it is passed to the
    // new procedure by hand; otherwise OnInitDialog would miss it.
    return CWnd::WindowProcThunk(hWnd, message, wParam, lParam);
}

BOOL CDialog::CreateFromTemplate(HWND owner) {
    if (m_hWnd || !TemplateId)
        return FALSE;
    HWND hWnd = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(TemplateId),
                                     owner, &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (hWnd && m_hWnd != hWnd) {
        // Made, but never bound: not a window this object can run.
        ::DestroyWindow(hWnd);
        return FALSE;
    }
    return hWnd != nullptr;
}

BOOL CDialog::Create(UINT idTemplate, CWnd* parent) {
    TemplateId = idTemplate;
    ParentWnd = parent;
    // Nothing here shows the window: it appears by itself only when the template has WS_VISIBLE.
    return CreateFromTemplate(parent ? parent->GetSafeHwnd() : nullptr);
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd)
        return -1;
    HWND owner = ParentWnd ? ParentWnd->GetSafeHwnd() : nullptr;
    if (!owner) {
        CWinApp* app = AfxGetApp();
        owner = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    }
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    // An owner that is already disabled (by another modal dialog) stays as it is.
    bool disableOwner = owner && ::IsWindowEnabled(owner);

    ModalResult = -1;
    InModalLoop = true;
    Ended = false;
    if (!CreateFromTemplate(owner)) {
        InModalLoop = false;
        return -1;
    }
    if (disableOwner)
        ::EnableWindow(owner, FALSE);
    if (owner && m_hWnd)
        CenterOver(owner);
    if (InModalLoop && m_hWnd) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        ::UpdateWindow(m_hWnd);
    }
    MSG msg;
    MessageTurn turn;
    while (InModalLoop && m_hWnd) {
        BOOL got = GetMessageInTurn(&msg, &turn);
        if (got == 0) {
            // The program is ending: the dialog ends, and the quit goes on to the outer loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        if (!WalkPreTranslateTree(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    InModalLoop = false;
    Ended = true;
    // Hidden before the owner comes back, so the owner and not another program is activated.
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (disableOwner)
        ::EnableWindow(owner, TRUE);
    if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    DestroyWindow();
    return ModalResult;
}

void CDialog::CenterOver(HWND owner) {
    RECT box, over;
    ::GetWindowRect(m_hWnd, &box);
    ::GetWindowRect(owner, &over);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromRect(&over, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    // Half of what the owner's width leaves over goes to each side: an owner from 100 to 900 and a
    // dialog 300 wide give (100 + 900 - 300) / 2 = 350, with 250 free left and right.
    int x = (over.left + over.right - width) / 2;
    int y = (over.top + over.bottom - height) / 2;
    // Wholly on the owner's monitor, the caption first when the dialog is larger.
    x = std::max<int>(work.left, std::min<int>(x, work.right - width));
    // The upper bound is applied last so that it wins: for a work area from 0 to 1040 and a dialog
    // 1200 high, min gives -160 or less and max brings it back to 0.
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// For a modal dialog this only marks the end. The window lasts until DoModal has left its loop, so
// the calling handler can still use the controls.
void CDialog::EndDialog(int result) {
    ModalResult = result;
    if (InModalLoop) {
        InModalLoop = false;
        Ended = true;
        // Wakes the loop, which may be waiting for a message.
        if (m_hWnd)
            ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
        return;
    }
    // A modeless dialog is hidden, not destroyed, and keeps its controls' contents. A second call
    // on a modal one also comes here, and its result replaces the first.
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    return Exchange(saveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

BOOL CDialog::Exchange(BOOL saveAndValidate, const std::function<void(CDataExchange*)>& part) {
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    // The previous value is restored, not false, so an exchange nested in another does not let
    // notifications through while the outer one is still filling controls.
    bool outer = ExchangingData;
    ExchangingData = true;
    part(&dx);
    ExchangingData = outer;
    return dx.Failed() ? FALSE : TRUE;
}

// TRUE lets the dialog manager set the initial focus; an override that has set the focus itself
// returns FALSE.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A refused value keeps the dialog open, with the focus already on the control to correct.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

// Reads nothing back, so the members keep the values they had.
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

std::string CDialog::GetDlgItemText(int id) const {
    HWND control = GetDlgItem(id);
    return control ? WindowText(control) : "";
}

void CDialog::GotoDlgCtrl(HWND control) const {
    if (m_hWnd && control)
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // IsDialogMessage handles Tab, the arrows, Enter and Escape and dispatches what it takes
    // itself, so after TRUE the message must not be dispatched again.
    return m_hWnd && ::IsDialogMessageA(m_hWnd, msg);
}

HBRUSH CDialog::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
    CWnd* child = FromHandlePermanent(control);
    if (child && child != this) {
        // ctlColor is the distance from WM_CTLCOLORMSGBOX: a static text's WM_CTLCOLORSTATIC
        // arrives as 6 and is looked up in the child's table as WM_REFLECT_BASE +
        // WM_CTLCOLORSTATIC.
        UINT reflected = WM_REFLECT_BASE + WM_CTLCOLORMSGBOX + ctlColor;
        if (const MessageEntry* entry =
                FindEntry(child->GetMessageMap(), MessageEntry::Kind::Message, reflected)) {
            MessageArgs args{reflected, reinterpret_cast<WPARAM>(dc),
                             reinterpret_cast<LPARAM>(control), 0, nullptr};
            // A null brush from the child counts as no answer and leaves the colours to the
            // default handling.
            if (LRESULT brush = entry->Call(child, args))
                return reinterpret_cast<HBRUSH>(brush);
        }
    }
    return reinterpret_cast<HBRUSH>(Default());
}

BOOL CDialog::ReflectCommand(HWND control, UINT code, WPARAM wParam, LPARAM lParam) {
    CWnd* child = FromHandlePermanent(control);
    if (!child || child == this)
        return FALSE;
    // Entries made by dispatch::Reflected span all ids, so the notification code alone decides.
    const MessageEntry* entry =
        FindEntry(child->GetMessageMap(), MessageEntry::Kind::Reflected, code, LOWORD(wParam));
    if (!entry)
        return FALSE;
    entry->Call(child, MessageArgs{WM_COMMAND, wParam, lParam, LOWORD(wParam), nullptr});
    return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    auto control = reinterpret_cast<HWND>(lParam);
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (control) {
        // Reported as handled, so that a handler neither takes the filling of a control for the
        // user's input nor acts on a dialog that has ended. Menu and accelerator commands have no
        // control and pass.
        if (ExchangingData || Ended)
            return TRUE;
        // The control's own table comes first, then the dialog's notification entries. A click
        // neither of them takes goes on as a command: the OK button ends up as IDOK, which the
        // table above gives to OnOK.
        if (ReflectCommand(control, code, wParam, lParam))
            return TRUE;
        if (const MessageEntry* entry =
                FindEntry(GetMessageMap(), MessageEntry::Kind::Control, code, id)) {
            entry->Call(this, MessageArgs{WM_COMMAND, wParam, lParam, id, nullptr});
            return TRUE;
        }
        // Other notifications are no commands; a click is, as a menu item's choice.
        if (code != BN_CLICKED)
            return FALSE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        *result = reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wParam),
                                                       reinterpret_cast<HWND>(lParam),
                                                       message - WM_CTLCOLORMSGBOX));
        return TRUE;
    }
    // Unlike in OnCommand, a notification held back here is not swallowed: it goes on to CWnd.
    if (message == WM_NOTIFY && lParam && !ExchangingData && !Ended) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (const MessageEntry* entry =
                FindEntry(GetMessageMap(), MessageEntry::Kind::Notify, header->code,
                          static_cast<UINT>(header->idFrom))) {
            *result = entry->Call(this, MessageArgs{message, wParam, lParam,
                                                    static_cast<UINT>(header->idFrom), nullptr});
            return TRUE;
        }
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}
