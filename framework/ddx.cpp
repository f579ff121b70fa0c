/*
 * Moves values between a dialog's controls and its members, in the direction m_bSaveAndValidate
 * gives. A DDX_ call finds its control through PrepareCtrl, which also remembers it; a DDV_ call
 * gets no id and relies on that memory, so it must directly follow its exchange. The first failure
 * sets a flag in the CDataExchange that the DDX_ and DDV_ calls test before they touch anything.
 * Members read before the failure keep their new values.
 */
#include "framework/ddx.h"

#include "framework/ddx_text.h"
#include "framework/msgbox.h"
#include "framework/winapp.h"
#include "framework/wnd.h"

#include <limits>

namespace {

// An unchanged text is not set again: that would send the control's change notification and
// move its caret for nothing.
void SetWindowTextIfChanged(HWND control, const std::string& text) {
    if (WindowText(control) != text)
        ::SetWindowTextA(control, text.c_str());
}

bool IsClass(HWND control, const char* name) {
    // A longer class name is cut to 31 characters and still differs from the short names asked
    // for; a failed call leaves the empty string, which matches neither.
    char className[32] = "";
    ::GetClassNameA(control, className, sizeof className);
    return ::lstrcmpiA(className, name) == 0;
}

// The control of the next exchange; null when an earlier one failed or the dialog has none.
HWND Target(CDataExchange* dx, int id) {
    return dx->Failed() ? nullptr : dx->PrepareCtrl(id);
}

// Parses against T's own limits, so the cast at the end loses nothing: for a short, 40000 is
// refused with the integer message instead of wrapping to -25536. A refused text leaves value
// untouched.
template <class T> void ExchangeInteger(CDataExchange* dx, int id, T& value) {
    HWND control = Target(dx, id);
    if (!control)
        return;
    if (!dx->m_bSaveAndValidate) {
        SetWindowTextIfChanged(control, std::to_string(value));
        return;
    }
    long long number = 0;
    if (!ddx::ParseInteger(WindowText(control), std::numeric_limits<T>::min(),
                           std::numeric_limits<T>::max(), &number)) {
        dx->Fail(ddx::ParseIntMessage);
        return;
    }
    value = static_cast<T>(number);
}

} // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    LastControl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id) : nullptr;
    return LastControl;
}

void CDataExchange::Fail(const std::string& message) {
    // One pass shows one message at most, that of its first failure.
    if (Failure)
        return;
    Failure = true;
    HWND dialog = m_pDlgWnd ? m_pDlgWnd->GetSafeHwnd() : nullptr;
    CWinApp* app = AfxGetApp();
    LumoMessageBox(dialog, message.c_str(), app ? app->m_pszAppName : "",
                   MB_OK | MB_ICONEXCLAMATION);
    if (!dialog || !LastControl || !::IsWindow(LastControl))
        return;
    // As the dialog's keyboard would move there (the default button follows), the whole text
    // selected so that typing replaces it.
    ::SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(LastControl), TRUE);
    // Controls with a text selection answer DLGC_HASSETSEL, whatever their class is called; the
    // others are not sent an edit message.
    if (::SendMessageA(LastControl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        ::SendMessageA(LastControl, EM_SETSEL, 0, -1);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    ExchangeInteger(dx, id, value);
}

void DDX_Text(CDataExchange* dx, int id, short& value) {
    ExchangeInteger(dx, id, value);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    HWND control = Target(dx, id);
    if (!control)
        return;
    if (dx->m_bSaveAndValidate)
        value = WindowText(control);
    else
        SetWindowTextIfChanged(control, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = Target(dx, id);
    if (!control)
        return;
    if (dx->m_bSaveAndValidate) {
        // The button answers 0, 1 or 2, which is the member's own coding.
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
        return;
    }
    // Any non-zero flag is on; only 2 means the third state.
    WPARAM state = value == 0 ? BST_UNCHECKED : value == 2 ? BST_INDETERMINATE : BST_CHECKED;
    ::SendMessageA(control, BM_SETCHECK, state, 0);
}

// Walks the siblings from the first button to the next control with WS_GROUP, counting only radio
// buttons: in the row radio, label, radio the last one has index 1. While loading, a value that no
// button has, such as -1, unchecks them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = Target(dx, id);
    if (!first)
        return;
    // Doubles as the mark for nothing found yet, so the first checked button wins and -1 remains
    // when there is none.
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND button = first; button; button = ::GetWindow(button, GW_HWNDNEXT)) {
        // The first button carries WS_GROUP itself; without its exemption the walk would end
        // before it began.
        if (button != first && (::GetWindowLongPtrA(button, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls inside the group (a label, an invisible frame) are no choice.
        if (!(::SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (!dx->m_bSaveAndValidate)
            ::SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        else if (value < 0 && ::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
            value = index;
        ++index;
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A wrapper already bound returns before PrepareCtrl, so on later passes the remembered
    // control is still that of the exchange before.
    if (dx->Failed() || control.GetSafeHwnd())
        return;
    if (HWND hWnd = dx->PrepareCtrl(id))
        control.SubclassWindow(hWnd);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
    // A member outside the range is still shown while loading; it is refused only when read back.
    if (dx->Failed() || !dx->m_bSaveAndValidate)
        return;
    if (value < min || value > max)
        dx->Fail(ddx::RangeMessage(min, max));
}

void DDV_MinMaxShort(CDataExchange* dx, short value, short min, short max) {
    DDV_MinMaxInt(dx, value, min, max);
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count) {
    if (dx->Failed())
        return;
    if (dx->m_bSaveAndValidate) {
        // A negative count is taken as 0, because the cast would otherwise turn it into a huge
        // limit.
        if (value.size() > static_cast<size_t>(count < 0 ? 0 : count))
            dx->Fail(ddx::MaxCharsMessage(count));
        return;
    }
    // A limit of 0 would mean none to the control.
    HWND control = count > 0 ? dx->LastPrepared() : nullptr;
    // Each class has a limit message of its own. Controls of other classes get no limit while
    // typing, and only the check on reading applies to them.
    if (control && IsClass(control, "Edit"))
        ::SendMessageA(control, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
    else if (control && IsClass(control, "ComboBox"))
        ::SendMessageA(control, CB_LIMITTEXT, static_cast<WPARAM>(count), 0);
}
