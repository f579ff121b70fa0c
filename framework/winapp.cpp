#include "framework/winapp.h"

#include "framework/framework_ids.h"
#include "framework/handles.h"

#include <shellapi.h>
#include <winsock2.h>

#include <cstring>
#include <utility>

namespace {

CWinApp* TheApp = nullptr;

std::string ProgramBaseName() {
    char path[MAX_PATH] = "";
    DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return "";
    std::string name(path, length);
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// The first read of a value takes this much: a camera's strings fit, so one round trip to the
// registry reads each (a thousand cameras have thousands of them), and only a longer value
// takes a second read of its whole size.
constexpr DWORD FirstReadBytes = 256;

// Reads a value of the wanted type whole, whatever its size. The value may change between one
// read and the next, so a read that finds it grown asks again.
bool QueryValue(HKEY key, LPCSTR entry, DWORD wantedType, std::vector<BYTE>* data) {
    DWORD size = FirstReadBytes;
    for (int attempt = 0; attempt < 8; ++attempt) {
        data->resize(size);
        DWORD type = 0;
        DWORD got = size;
        LONG status = ::RegQueryValueExA(key, entry, nullptr, &type, data->data(), &got);
        if (status == ERROR_MORE_DATA && type == wantedType && got > size) {
            size = got;
            continue;
        }
        if (status != ERROR_SUCCESS || type != wantedType || got > size)
            break;
        data->resize(got);
        return true;
    }
    data->clear();
    return false;
}

} // namespace

CWinApp* AfxGetApp() {
    return TheApp;
}

CWinApp::CWinApp(LPCSTR appName) {
    if (appName) {
        AppName = appName;
    } else {
        char title[256] = "";
        if (::LoadStringA(::GetModuleHandleA(nullptr), AFX_IDS_APP_TITLE, title, sizeof title) > 0)
            AppName = title;
        else
            AppName = ProgramBaseName();
    }
    m_pszAppName = AppName.c_str();
    TheApp = this;
}

std::wstring WideFromAnsi(const std::string& text) {
    int size = static_cast<int>(text.size());
    int length = size ? ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0) : 0;
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string AnsiFromWide(const std::wstring& wide) {
    int size = static_cast<int>(wide.size());
    int length =
        size ? ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)
             : 0;
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

bool SameRegistryName(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    std::wstring wideA = WideFromAnsi(a);
    std::wstring wideB = WideFromAnsi(b);
    return ::CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

BOOL AfxSocketInit() {
    // Started once and never cleaned up: the sockets live as long as the process.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? TRUE : FALSE;
}

CWinApp::~CWinApp() {
    if (TheApp == this)
        TheApp = nullptr;
}

void CWinApp::SetRegistryKey(LPCSTR company) {
    RegistryKey = company ? company : "";
    m_pszRegistryKey = RegistryKey.c_str();
}

bool CWinApp::SectionPath(LPCSTR section, std::string* path) const {
    if (RegistryKey.empty() || AppName.empty())
        return false;
    *path = "Software\\" + RegistryKey + "\\" + AppName;
    if (section && *section) {
        *path += '\\';
        *path += section;
    }
    // Callers name sections with a trailing backslash; the key is the same without it.
    while (path->back() == '\\')
        path->pop_back();
    return true;
}

CWinApp::ReadBatch::ReadBatch(const CWinApp& app) : App(app) {
    ++App.ReadBatches;
}

CWinApp::ReadBatch::~ReadBatch() {
    if (--App.ReadBatches == 0) {
        App.BatchKey.Reset();
        App.BatchPath.clear();
    }
}

HKEY CWinApp::ReadKey(LPCSTR section, RegKey* own) const {
    std::string path;
    if (!SectionPath(section, &path))
        return nullptr;
    if (ReadBatches > 0 && BatchKey && SameRegistryName(path, BatchPath))
        return BatchKey.Get();
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, own->Receive()) !=
        ERROR_SUCCESS)
        return nullptr;
    if (ReadBatches == 0)
        return own->Get();
    BatchKey.Reset(own->Release());
    BatchPath = std::move(path);
    return BatchKey.Get();
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const {
    RegKey own;
    HKEY key = entry ? ReadKey(section, &own) : nullptr;
    if (!key)
        return static_cast<UINT>(defaultValue);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    LONG status =
        ::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return static_cast<UINT>(defaultValue);
    return value;
}

std::string CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) const {
    std::string fallback = defaultValue ? defaultValue : "";
    RegKey own;
    HKEY key = entry ? ReadKey(section, &own) : nullptr;
    if (!key)
        return fallback;
    std::vector<BYTE> data;
    if (!QueryValue(key, entry, REG_SZ, &data))
        return fallback;
    // The stored bytes need not end in a zero byte.
    size_t length = 0;
    while (length < data.size() && data[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(data.data()), length);
}

BOOL CWinApp::GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>* data) const {
    data->clear();
    RegKey own;
    HKEY key = entry ? ReadKey(section, &own) : nullptr;
    if (!key)
        return FALSE;
    return QueryValue(key, entry, REG_BINARY, data) ? TRUE : FALSE;
}

bool CWinApp::WriteValue(LPCSTR section, LPCSTR entry, DWORD type, const void* data, DWORD bytes) {
    if (WritesBeforeFailure > 0 && --WritesBeforeFailure == 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string path;
    if (!entry || !SectionPath(section, &path)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    RegKey key;
    LONG status =
        ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_WRITE, nullptr, key.Receive(), nullptr);
    if (status == ERROR_SUCCESS)
        status = ::RegSetValueExA(key.Get(), entry, 0, type, static_cast<const BYTE*>(data), bytes);
    if (status != ERROR_SUCCESS) {
        ::SetLastError(static_cast<DWORD>(status));
        return false;
    }
    return true;
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    DWORD stored = static_cast<DWORD>(value);
    return WriteValue(section, entry, REG_DWORD, &stored, sizeof stored) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    if (!value)
        value = "";
    size_t bytes = std::strlen(value) + 1;
    if (bytes > MAXDWORD) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WriteValue(section, entry, REG_SZ, value, static_cast<DWORD>(bytes)) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR section, LPCSTR entry, const void* data, UINT bytes) {
    return WriteValue(section, entry, REG_BINARY, data, bytes) ? TRUE : FALSE;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    info.m_strFileName.clear();
    if (argv && argc > 1) {
        char name[MAX_PATH * 2] = "";
        if (::WideCharToMultiByte(CP_ACP, 0, argv[1], -1, name, sizeof name, nullptr, nullptr) > 0)
            info.m_strFileName = name;
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
    }
    if (argv)
        ::LocalFree(argv);
}

BOOL CWinApp::ProcessShellCommand(const CCommandLineInfo& info) {
    // The windows are made for cameras, never for files: only "nothing" can be done.
    return info.m_nShellCommand == CCommandLineInfo::FileNothing ? TRUE : FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // Keys and mouse go to the objects of their window and those above it first (a modeless
    // dialog's Tab, Enter and Escape); the main window sees every other message too.
    if (CWnd::WalkPreTranslateTree(main, msg))
        return TRUE;
    if (!main || (CWnd::IsInputMessage(msg->message) && msg->hwnd &&
                  ::GetAncestor(msg->hwnd, GA_ROOT) == main))
        return FALSE;
    return m_pMainWnd->PreTranslateMessage(msg);
}

BOOL CWinApp::OnIdle(long count) {
    if (count > 0)
        return FALSE;
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI);
    return FALSE;
}

BOOL CWinApp::IsIdleMessage(const MSG* msg) {
    return msg->message != WM_PAINT && msg->message != WM_MOUSEMOVE &&
           msg->message != WM_NCMOUSEMOVE;
}

namespace {

// Posted messages always come before input, paints and timers, so a steady stream of them (the
// pictures of many cameras, or of one without a rate limit) would hold those back for good: no
// key, no click, no status line. When the queue has not run empty for a few milliseconds, the
// held-back kinds go first until none is left.
constexpr DWORD HeldBackTurnMs = 20;

bool TakeHeldBack(MSG* msg) {
    return ::PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT) ||
           ::PeekMessageA(msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE) ||
           ::PeekMessageA(msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
}

} // namespace

// Each look at the queue is a round trip to the window server under Wine. A message that came to
// an empty queue (a camera's picture at its rate) leaves nothing behind it, so the next one is
// waited for with GetMessage alone: no look first, and no turn for the held-back kinds, which had
// theirs when the queue was empty.
BOOL GetMessageInTurn(MSG* msg, MessageTurn* turn) {
    bool cameToEmptyQueue = false;
    if (!turn->QueueWasEmpty) {
        if (::GetTickCount() - turn->LastTurn >= HeldBackTurnMs) {
            if (TakeHeldBack(msg))
                return msg->message == WM_QUIT ? FALSE : TRUE; // a filtered peek returns it too
            turn->LastTurn = ::GetTickCount();
        }
        if (::PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        cameToEmptyQueue = true;
    }
    DWORD asked = ::GetTickCount();
    BOOL got = ::GetMessageA(msg, nullptr, 0, 0);
    // A message is stamped when it is posted, and the first one queued comes first: one stamped
    // after the ask was not waiting then, so nothing was. One stamped in the same tick may have
    // been, and counts as waiting.
    if (cameToEmptyQueue || static_cast<LONG>(msg->time - asked) > 0) {
        turn->QueueWasEmpty = true;
        turn->LastTurn = ::GetTickCount();
    } else {
        turn->QueueWasEmpty = false;
    }
    return got;
}

int CWinApp::Run() {
    MSG msg;
    bool idle = true;
    long idleCount = 0;
    MessageTurn turn;
    for (;;) {
        while (idle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        BOOL got = GetMessageInTurn(&msg, &turn);
        if (got == 0)
            return static_cast<int>(msg.wParam);
        if (got == -1)
            return -1;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (IsIdleMessage(&msg)) {
            idle = true;
            idleCount = 0;
        }
    }
}
