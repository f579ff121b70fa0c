// Dialog data exchange: DoDataExchange lists its controls in order, each with a DDX_ call that
// moves a member into the control (m_bSaveAndValidate FALSE) or reads it back (TRUE), and
// DDV_ checks right after the exchange they check. A failed reading or check shows its standard
// message, puts the focus on the control just exchanged and ends the exchange: every later
// DDX_ and DDV_ call of the pass does nothing, so later members keep their values.
#pragma once

#include <windows.h>

#include <string>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);
    CDataExchange(const CDataExchange&) = delete;
    CDataExchange& operator=(const CDataExchange&) = delete;

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control of the next exchange, remembered for a failure; null when the dialog has no
    // such control (the exchange then leaves its member alone).
    HWND PrepareCtrl(int id);
    // Shows the message over the dialog, focuses the last prepared control (its text selected
    // when it is an edit) and ends the exchange.
    void Fail(const std::string& message);
    BOOL Failed() const { return Failure; }
    HWND LastPrepared() const { return LastControl; }

private:
    HWND LastControl = nullptr;
    bool Failure = false;
};

// Text of a control (edit, static, the edit part of a combo box) to or from a member. Numbers
// are decimal; a text that is no number of the member's type fails with "Please enter an
// integer.".
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// A check box: 0 unchecked, 1 checked, 2 indeterminate; other non-zero values show checked.
void DDX_Check(CDataExchange* dx, int id, int& value);
// A group of radio buttons starting at id (which starts the group): the index of the checked
// one, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// Binds the wrapper to the control by subclassing, once; later passes leave it bound.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Checks of the value just read; they do nothing while loading the controls, except that
// DDV_MaxChars limits what can be typed into the control.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
void DDV_MinMaxShort(CDataExchange* dx, short value, short min, short max);
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count);
