// CDialog: a window made from a dialog template resource, modal (DoModal) or modeless (Create).
// The dialog manager's own procedure stays the default handling; our object is bound to the
// window from WM_INITDIALOG on, so the dispatch tables see every message after it: commands
// (IDOK, IDCANCEL, clicks), control notifications (dispatch::Control), WM_NOTIFY
// (dispatch::Notify) and the colour requests (OnCtlColor).
#pragma once

#include "framework/ddx.h"
#include "framework/wnd.h"

#include <functional>
#include <string>

// The table key of a message a parent hands back to the control it came from: a control's own
// table lists WM_REFLECT_BASE + WM_CTLCOLORSTATIC to paint itself (a zero brush leaves the
// request to the parent's default).
constexpr UINT WM_REFLECT_BASE = 0xBC00;

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT idTemplate, CWnd* parent = nullptr)
        : TemplateId(idTemplate), ParentWnd(parent) {}

    // Runs the dialog with its owner disabled until EndDialog; its result, or -1 when the
    // template could not be made into a window.
    virtual INT_PTR DoModal();
    // A modeless dialog; it shows itself when its template has WS_VISIBLE.
    BOOL Create(UINT idTemplate, CWnd* parent = nullptr);
    // Modal: ends the loop with the result. Modeless: hides the window, which stays.
    void EndDialog(int result);

    // Moves the data between the members and the controls (DoDataExchange); FALSE when a
    // reading or check failed (its message has been shown).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // The same for some of the controls only: part makes their DDX_ and DDV_ calls.
    BOOL Exchange(BOOL saveAndValidate, const std::function<void(CDataExchange*)>& part);

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void SetDlgItemText(int id, LPCSTR text) const { ::SetDlgItemTextA(m_hWnd, id, text); }
    std::string GetDlgItemText(int id) const;
    void CheckDlgButton(int id, UINT check) const { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    // Focus to the control as the dialog's keyboard would (an edit gets its text selected).
    void GotoDlgCtrl(HWND control) const;

    // Tab, Enter and Escape of the dialog's keyboard.
    BOOL PreTranslateMessage(MSG* msg) override;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    // The base shows the members in the controls; TRUE gives the focus to the first control.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    // Reads and checks the controls; the dialog ends with IDOK only when that succeeds.
    virtual void OnOK();
    virtual void OnCancel();
    // ctlColor is CTLCOLOR_EDIT, CTLCOLOR_STATIC...; the base lets a control of ours paint
    // itself (WM_REFLECT_BASE) and gives the rest the dialog manager's brushes.
    virtual HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    UINT TemplateId = 0;
    CWnd* ParentWnd = nullptr;

private:
    bool InModalLoop = false;
    int ModalResult = -1;
    // While the controls are read, the notifications they send (a focus lost to a message box)
    // reach no handler, so no handler runs a second exchange inside the first.
    bool ExchangingData = false;
    // From the end of a modal run: hiding and destroying the window moves the focus, and the
    // notifications that sends must not read or check the controls of a dialog that is gone.
    bool Ended = false;

    BOOL CreateFromTemplate(HWND owner);
    // A modal dialog opens over the middle of its owner, on the owner's monitor.
    void CenterOver(HWND owner);
    BOOL ReflectCommand(HWND control, UINT code, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    static const MessageEntry Entries[];
};
