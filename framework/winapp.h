// CWinApp: the application object's base. It knows the application's name and keeps its profile
// in the registry of the current user, under Software\<company>\<application name>\<section>.
// The profile functions report failure by their result, never by an exception.
#pragma once

#include "framework/handles.h"
#include "framework/wnd.h"

#include <string>
#include <vector>

// What the command line asks the application to do at start-up.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
};

class CWinApp : public CCmdTarget {
public:
    // Without a name the application is named by its title string (AFX_IDS_APP_TITLE), or by
    // its program file when it has none.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    // The message loop, with an idle pass whenever the queue runs empty. Its result is the
    // exit code the WM_QUIT carried.
    virtual int Run();
    // count counts the idle calls since the last message; TRUE asks for another call.
    virtual BOOL OnIdle(long count);
    // FALSE for a message after which no idle pass is needed: it changes nothing the bars show.
    virtual BOOL IsIdleMessage(const MSG* msg);
    // TRUE when the message was dealt with and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // A file name on the command line asks to open it, no argument for a new document.
    void ParseCommandLine(CCommandLineInfo& info) const;
    // FALSE when the command cannot be carried out.
    BOOL ProcessShellCommand(const CCommandLineInfo& info);

    // How the main window is first shown.
    int m_nCmdShow = SW_SHOWNORMAL;

    LPCSTR m_pszAppName = "";
    // The company key after SetRegistryKey; empty before, when there is no profile.
    LPCSTR m_pszRegistryKey = "";
    CWnd* m_pMainWnd = nullptr;

    void SetRegistryKey(LPCSTR company);

    // Section names may end in a backslash ("Settings\"); a missing value, a missing key or a
    // value of another type or size gives the default.
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const;
    // A REG_SZ value up to its first zero byte, or its whole length when it has none.
    std::string GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = "") const;
    // A REG_BINARY value; false (and data empty) when there is none.
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>* data) const;

    // The section's key is created when missing. FALSE when the registry refused the write.
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    // A null value writes the empty string.
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const void* data, UINT bytes);

    // While one lives, the profile reads keep the key of the section they read open for the next
    // read of the same section, so a loader that reads many values of one section after another
    // opens its key once. For loading only: a key deleted meanwhile would still be read through
    // the key kept open.
    class ReadBatch {
    public:
        explicit ReadBatch(const CWinApp& app);
        ~ReadBatch();
        ReadBatch(const ReadBatch&) = delete;
        ReadBatch& operator=(const ReadBatch&) = delete;

    private:
        const CWinApp& App;
    };

    // Test seam: the count-th profile write from now on fails, as a write the registry refuses
    // would (count 0 cancels).
    void FailProfileWrite(int count) { WritesBeforeFailure = count; }

private:
    std::string AppName;
    std::string RegistryKey;
    int WritesBeforeFailure = 0;

    mutable int ReadBatches = 0;
    // The last section a batch read, and its key.
    mutable std::string BatchPath;
    mutable RegKey BatchKey;

    // The key path below HKEY_CURRENT_USER; false when there is no profile.
    bool SectionPath(LPCSTR section, std::string* path) const;
    // The section's key for reading, the batch's or one opened into own; null when there is
    // none.
    HKEY ReadKey(LPCSTR section, RegKey* own) const;
    bool WriteValue(LPCSTR section, LPCSTR entry, DWORD type, const void* data, DWORD bytes);
};

// The application object, or null before it is constructed.
CWinApp* AfxGetApp();

// GetMessage for the program's message loops, the main one and the modal dialogs': under a steady
// stream of posted messages, input, paints and timers still get their turn every few
// milliseconds. Each loop keeps its own turn, made when the loop starts.
struct MessageTurn {
    // When the held-back kinds last had their turn, or the queue was last seen empty.
    DWORD LastTurn = ::GetTickCount();
    // The last message came to an empty queue: the next is waited for without a look first.
    bool QueueWasEmpty = false;
};
BOOL GetMessageInTurn(MSG* msg, MessageTurn* turn);

// Text of the system ANSI code page as UTF-16 and back; a character the code page lacks comes
// back as a question mark.
std::wstring WideFromAnsi(const std::string& text);
std::string AnsiFromWide(const std::wstring& wide);

// Whether the registry takes the two key names (system ANSI code page) for one: it compares
// them letter by letter ignoring case, on their UTF-16 form, whatever the user's language.
bool SameRegistryName(const std::string& a, const std::string& b);

// Windows Sockets 2 for the whole process; FALSE when it is not available.
BOOL AfxSocketInit();
