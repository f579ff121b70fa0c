/*
 * Sends message boxes through one decision point, SeamAnswer, before the system is asked to show
 * them. An installed hook answers first, then the record file, and only when neither is set does
 * the real box appear. A record is one line of four tab-separated fields: type and owner in hex,
 * then caption and text, both escaped. ReadMessageBoxLog reverses exactly what AppendRecord
 * writes, so the two must change together.
 */
#include "framework/msgbox.h"

#include "framework/winapp.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// A function-local static is built on first use, so a hook may be set at any point of start-up.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// One line per box; the texts have their line breaks and tabs escaped so a line stays a line.
std::string Escape(const std::string& text) {
    // The backslash is doubled too, or a path such as C:\new would read back with a line feed in
    // it.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Exact inverse of Escape: a lone backslash at the end or an unknown escape fails, and out then
// holds only the part decoded so far.
bool Unescape(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\':
            *out += '\\';
            break;
        case 'n':
            *out += '\n';
            break;
        case 'r':
            *out += '\r';
            break;
        case 't':
            *out += '\t';
            break;
        default:
            return false;
        }
    }
    return true;
}

// Appends the record in one write, so a process that ends right after the box leaves it whole.
void AppendRecord(const char* path, const MessageBoxCall& call) {
    char head[64];
    std::snprintf(head, sizeof head, "%08X\t%llX\t", call.Type,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(call.Owner)));
    std::string line = head + Escape(call.Caption) + "\t" + Escape(call.Text) + "\n";
    // With append access alone each write lands at the end of the file, whatever other processes
    // have added. If the file cannot be opened the record is dropped, but the box is still
    // answered.
    HANDLE file = ::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
}

} // namespace

int DefaultMessageBoxAnswer(UINT type) {
    struct Buttons {
        int Count;
        int Ids[3];
    };
    // Indexed by the button bits of the type, so the rows must stay in the order of the MB_ values
    // 0 to 6.
    static const Buttons kinds[] = {
        {1, {IDOK}},                             // MB_OK
        {2, {IDOK, IDCANCEL}},                   // MB_OKCANCEL
        {3, {IDABORT, IDRETRY, IDIGNORE}},       // MB_ABORTRETRYIGNORE
        {3, {IDYES, IDNO, IDCANCEL}},            // MB_YESNOCANCEL
        {2, {IDYES, IDNO}},                      // MB_YESNO
        {2, {IDRETRY, IDCANCEL}},                // MB_RETRYCANCEL
        {3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}}, // MB_CANCELTRYCONTINUE
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind >= sizeof kinds / sizeof kinds[0])
        return IDOK;
    // A default button the box does not have falls back to the first, as the system does.
    int which = static_cast<int>((type & MB_DEFMASK) >> 8);
    // MB_YESNO | MB_DEFBUTTON3 is 0x204: row 4, button index 2, but the row has only two buttons,
    // so the answer is IDYES. With MB_DEFBUTTON2 the index is 1 and the answer IDNO.
    return kinds[kind].Ids[which < kinds[kind].Count ? which : 0];
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

namespace {

// True when the test seam took the box, with its answer.
bool SeamAnswer(HWND owner, LPCSTR text, LPCSTR caption, UINT type, int* answer) {
    MessageBoxCall call;
    call.Owner = owner;
    call.Text = text ? text : "";
    call.Caption = caption ? caption : "";
    call.Type = type;
    // The hook wins over the record file: a box it answers is not recorded.
    if (Hook()) {
        *answer = Hook()(call);
        return true;
    }
    // Read anew for each box; a variable set to nothing counts as unset.
    if (const char* log = std::getenv("LUMO_MSGBOX_LOG"); log && *log) {
        AppendRecord(log, call);
        // One given number answers every box, whether or not the box has that button.
        const char* given = std::getenv("LUMO_MSGBOX_ANSWER");
        *answer = given && *given ? std::atoi(given) : DefaultMessageBoxAnswer(type);
        return true;
    }
    return false;
}

} // namespace

int LumoMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (int answer = 0; SeamAnswer(owner, text, caption, type, &answer))
        return answer;
    return ::MessageBoxA(owner, text, caption, type);
}

int LumoMessageBoxIndirect(const MSGBOXPARAMSA& params) {
    if (int answer = 0; SeamAnswer(params.hwndOwner, params.lpszText, params.lpszCaption,
                                   static_cast<UINT>(params.dwStyle), &answer))
        return answer;
    return ::MessageBoxIndirectA(&params);
}

int AfxMessageBox(LPCSTR text, UINT type) {
    CWinApp* app = AfxGetApp();
    HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    return LumoMessageBox(owner, text, app ? app->m_pszAppName : "", type);
}

int AfxMessageBox(UINT idPrompt, UINT type) {
    // A text too long for the buffer is cut to fit, and an id without a string gives an empty box.
    char text[1024] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), idPrompt, text, sizeof text);
    return AfxMessageBox(text, type);
}

bool ReadMessageBoxLog(const char* path, std::vector<MessageBoxCall>* calls) {
    calls->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // A missing tab carries npos through the later searches, so the one test of third covers
        // all three separators. An empty line fails here as well.
        size_t first = line.find('\t');
        size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        size_t third = second == std::string::npos ? second : line.find('\t', second + 1);
        if (third == std::string::npos)
            return false;
        MessageBoxCall call;
        char* end = nullptr;
        call.Type = static_cast<UINT>(std::strtoul(line.c_str(), &end, 16));
        call.Owner = reinterpret_cast<HWND>(
            static_cast<uintptr_t>(std::strtoull(line.c_str() + first + 1, &end, 16)));
        // Tabs inside the caption and text were escaped, so the third tab surely ends the caption
        // and the rest of the line is the text. On failure, calls keeps the records read before
        // the bad line.
        if (!Unescape(line.substr(second + 1, third - second - 1), &call.Caption) ||
            !Unescape(line.substr(third + 1), &call.Text))
            return false;
        calls->push_back(std::move(call));
    }
    return true;
}
