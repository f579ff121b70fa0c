#include "framework/controls.h"

#include "framework/system_library.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>

int CComboBox::GetLBText(int index, std::string& text) const {
    text.clear();
    int length = GetLBTextLen(index);
    if (length < 0)
        return CB_ERR;
    // CB_GETLBTEXT also writes the terminating null, so the buffer is one longer than the text: an
    // entry of 5 characters gets 6 bytes and is cut back to the 5 the control reports.
    text.resize(static_cast<size_t>(length) + 1);
    int got =
        static_cast<int>(SendMessage(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data())));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return got < 0 ? CB_ERR : got;
}

BOOL AfxInitRichEdit2() {
    // Kept loaded: every rich edit window of the process needs its window class.
    static const HMODULE library = LoadSystemLibrary(L"RICHED20.DLL");
    return library ? TRUE : FALSE;
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL useSystemColor, COLORREF color) {
    return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, useSystemColor, color));
}

namespace {

struct RtfSource {
    std::string_view Text;
    size_t Offset = 0;
};

// Hands over the next piece of the source, at most the wanted bytes: 10000 bytes asked for in
// pieces of 4096 go out as 4096, 4096 and 1808. A count of 0 then tells the control that the
// stream has ended; the return value 0 means no error.
DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got) noexcept {
    auto* source = reinterpret_cast<RtfSource*>(cookie);
    size_t left = source->Text.size() - source->Offset;
    size_t count = wanted > 0 ? std::min(left, static_cast<size_t>(wanted)) : 0;
    std::memcpy(buffer, source->Text.data() + source->Offset, count);
    source->Offset += count;
    *got = static_cast<LONG>(count);
    return 0;
}

} // namespace

BOOL CRichEditCtrl::LoadRtf(std::string_view rtf) {
    RtfSource source{rtf};
    EDITSTREAM stream = {};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = &ReadRtf;
    // The control calls ReadRtf from inside this call, so the local source outlives every read.
    // dwError is tested as well, since text taken before an error would still count as read.
    LRESULT read = SendMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    return read > 0 && stream.dwError == 0 ? TRUE : FALSE;
}

std::string CRichEditCtrl::GetText() const {
    return WindowText(m_hWnd);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    static const BOOL registered = [] {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
        return ::InitCommonControlsEx(&controls);
    }();
    (void)registered;
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | style,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

void CToolTipCtrl::FillToolInfo(TTTOOLINFOA& info, HWND tool, UINT_PTR id) {
    // The size every comctl32 version takes, with or without a manifest.
    info = {};
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    // With id 0 the window handle itself is the tool's id and the parent is its owner. With
    // another id the control owns the tool, so one control can have several rectangles.
    if (id == 0) {
        info.uFlags = TTF_IDISHWND;
        info.hwnd = ::GetParent(tool);
        info.uId = reinterpret_cast<UINT_PTR>(tool);
    } else {
        info.hwnd = tool;
        info.uId = id;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, LPCSTR text, const RECT* rect, UINT_PTR id) {
    return tool ? AddTool(tool->GetSafeHwnd(), text, rect, id) : FALSE;
}

BOOL CToolTipCtrl::AddTool(HWND tool, LPCSTR text, const RECT* rect, UINT_PTR id) {
    if (!m_hWnd || !tool)
        return FALSE;
    TTTOOLINFOA info;
    FillToolInfo(info, tool, id);
    info.uFlags |= TTF_SUBCLASS;
    // A TTF_IDISHWND tool covers its whole window and the tip ignores rect, so only a tool with an
    // id needs one.
    if (id != 0) {
        if (rect)
            info.rect = *rect;
        else
            ::GetClientRect(tool, &info.rect);
    }
    info.lpszText = const_cast<LPSTR>(text ? text : "");
    return SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) ? TRUE : FALSE;
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, HWND tool, UINT_PTR id) {
    TTTOOLINFOA info;
    FillToolInfo(info, tool, id);
    info.lpszText = const_cast<LPSTR>(text ? text : "");
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

std::string CToolTipCtrl::GetText(HWND tool, UINT_PTR id) const {
    // Starts as an empty string, which is the result when the tip writes nothing.
    char text[1024] = "";
    TTTOOLINFOA info;
    FillToolInfo(info, tool, id);
    info.lpszText = text;
    SendMessage(TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    return text;
}
