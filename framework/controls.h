// Wrappers of the system controls a dialog binds (DDX_Control) or creates. They own nothing but
// their binding; each call is the control's own message.
#pragma once

#include "framework/wnd.h"

#include <commctrl.h>

#include <string>
#include <string_view>

class CStatic : public CWnd {};

class CComboBox : public CWnd {
public:
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // -1 clears the selection (and the edit text of a drop-down box).
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, index)); }
    // Index of the new entry; CB_ERR or CB_ERRSPACE on failure.
    int AddString(LPCSTR text) {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // The number of entries left, CB_ERR for an index out of range.
    int DeleteString(int index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // The first entry after start (-1: from the top) equal to text. The system compares
    // without regard to letter case.
    int FindStringExact(int start, LPCSTR text) const {
        return static_cast<int>(
            SendMessage(CB_FINDSTRINGEXACT, start, reinterpret_cast<LPARAM>(text)));
    }
    // The entry's text into text; its length, or CB_ERR (text emptied) for a bad index.
    int GetLBText(int index, std::string& text) const;
    int GetLBTextLen(int index) const {
        return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, index));
    }
    int SetItemData(int index, DWORD_PTR data) {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, index, static_cast<LPARAM>(data)));
    }
    DWORD_PTR GetItemData(int index) const {
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, index));
    }
};

class CSpinButtonCtrl : public CWnd {
public:
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, lower, upper); }
    void GetRange32(int& lower, int& upper) const {
        SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                    reinterpret_cast<LPARAM>(&upper));
    }
    // The position before; the control keeps it within its range.
    int SetPos32(int position) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, position)); }
    // error, when given, is set when the buddy's text is no position of the range.
    int GetPos32(BOOL* error = nullptr) const {
        return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
    }
    // The buddy before.
    HWND SetBuddy(HWND buddy) {
        return reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy)));
    }
    HWND GetBuddy() const { return reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)); }
};

// A rich edit control of class "RichEdit20A" (the 2.0 library, loaded by AfxInitRichEdit2).
class CRichEditCtrl : public CWnd {
public:
    // The colour before; with useSystemColor the window colour of the system instead.
    COLORREF SetBackgroundColor(BOOL useSystemColor, COLORREF color);
    // Replaces the text with the RTF document, which the control renders. FALSE when the
    // control took nothing of it.
    BOOL LoadRtf(std::string_view rtf);
    // The plain text the control shows, line breaks as "\r\n".
    std::string GetText() const;
};

// Loads the rich edit 2.0 library once, for the life of the process; FALSE when it is missing.
BOOL AfxInitRichEdit2();

class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool for the control (the whole control with id 0, else the rectangle of its client
    // area with that id). The tip watches the control's mouse messages itself, so no message
    // loop has to relay them (RelayEvent is for tools added without TTF_SUBCLASS).
    BOOL AddTool(CWnd* tool, LPCSTR text, const RECT* rect = nullptr, UINT_PTR id = 0);
    BOOL AddTool(HWND tool, LPCSTR text, const RECT* rect = nullptr, UINT_PTR id = 0);
    void UpdateTipText(LPCSTR text, HWND tool, UINT_PTR id = 0);
    // The tool's text; empty for a tool the tip does not have.
    std::string GetText(HWND tool, UINT_PTR id = 0) const;
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
    void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }

private:
    static void FillToolInfo(TTTOOLINFOA& info, HWND tool, UINT_PTR id);
};
