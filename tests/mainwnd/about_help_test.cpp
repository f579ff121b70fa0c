// The About and Help commands of the running program: the about box modal over the main window
// with the version of the program's resource, and the one modeless help window, which OK ends,
// Escape hides and Help shows again as it was.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "dialogs/help_window.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/dialog_driver.h"

#include <richedit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace apptest;
using namespace mainwndtest;
using namespace dialogtest;

namespace {

std::string Caption(HWND wnd) {
    char text[128] = "";
    ::GetWindowTextA(wnd, text, sizeof text);
    return text;
}

// "major.minor Build fourth" of this program's product version, read the way Explorer reads it.
std::string ResourceVersion() {
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD handle = 0;
    std::vector<char> data(::GetFileVersionInfoSizeA(path, &handle));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (data.empty() ||
        !::GetFileVersionInfoA(path, 0, static_cast<DWORD>(data.size()), data.data()) ||
        !::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length))
        return "(no version)";
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u Build %u", HIWORD(fixed->dwProductVersionMS),
                  LOWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionLS));
    return text;
}

struct HelpWindows {
    int Count = 0;
    HWND Last = nullptr;
};

BOOL CALLBACK CountHelp(HWND wnd, LPARAM lParam) {
    if (Caption(wnd) == "Lumo Help") {
        auto* found = reinterpret_cast<HelpWindows*>(lParam);
        ++found->Count;
        found->Last = wnd;
    }
    return TRUE;
}

// Every window of this thread captioned "Lumo Help", shown or hidden.
HelpWindows FindHelpWindows() {
    HelpWindows found;
    ::EnumThreadWindows(::GetCurrentThreadId(), CountHelp, reinterpret_cast<LPARAM>(&found));
    return found;
}

class AboutHelp : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        Frame = Start();
        ASSERT_NE(Frame, nullptr);
        Main = Frame->m_hWnd;
    }
    // A command as a menu of the window sends it.
    void Command(HWND to, UINT id) {
        ::SendMessageA(to, WM_COMMAND, id, 0);
        Loop();
    }
    HWND HelpHandle() const { return theApp.HelpWindow ? theApp.HelpWindow->m_hWnd : nullptr; }
    HWND HelpText() const { return ::GetDlgItem(HelpHandle(), IDC_HELP_TEXT); }
    int FirstVisibleLine() const {
        return static_cast<int>(::SendMessageA(HelpText(), EM_GETFIRSTVISIBLELINE, 0, 0));
    }
    void ScrollDown(int pages) {
        for (int i = 0; i < pages; ++i)
            ::SendMessageA(HelpText(), WM_VSCROLL, SB_PAGEDOWN, 0);
        Loop();
    }
    // The program's own loop for a moment: keys reach a modeless dialog through the
    // application first.
    static void Loop() {
        PumpUntil([] { return false; }, 100, AsTheProgram);
    }

    CMainFrame* Frame = nullptr;
    HWND Main = nullptr;
};

TEST_F(AboutHelp, AboutFromTheMenusIsModalOverTheMainWindowWithTheResourceVersion) {
    const std::string version = ResourceVersion();
    ASSERT_EQ(version.rfind("1.0 Build ", 0), 0u) << version;
    // The main menu and the tray menu send to the main window; the camera-area popup to the
    // MDI client, which hands the command on.
    for (HWND to : {Main, Frame->m_hWndMDIClient}) {
        std::string caption, shown;
        HWND owner = nullptr;
        BOOL mainEnabled = TRUE;
        WhenDialogOpens([&](HWND d) {
            caption = Caption(d);
            shown = Text(d, IDC_ABOUT_VERSION);
            owner = ::GetWindow(d, GW_OWNER);
            mainEnabled = ::IsWindowEnabled(Main);
            Press(d, IDCANCEL);
        });
        Command(to, ID_APP_ABOUT);
        EXPECT_EQ(caption, "About Lumo");
        EXPECT_EQ(shown, version);
        EXPECT_EQ(owner, Main);
        EXPECT_FALSE(mainEnabled);
        EXPECT_TRUE(::IsWindowEnabled(Main));
    }
}

TEST_F(AboutHelp, HelpTwiceShowsOneModelessWindowWithTheDocument) {
    Command(Main, ID_HELP_HELP);
    HWND help = HelpHandle();
    ASSERT_NE(help, nullptr);
    Command(Frame->m_hWndMDIClient, ID_HELP_HELP);
    EXPECT_EQ(HelpHandle(), help);
    HelpWindows found = FindHelpWindows();
    EXPECT_EQ(found.Count, 1);
    EXPECT_EQ(found.Last, help);

    EXPECT_TRUE(::IsWindowVisible(help));
    // At the top, nothing selected, the caret in the document.
    EXPECT_EQ(FirstVisibleLine(), 0);
    DWORD from = 1, to = 1;
    ::SendMessageA(HelpText(), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                   reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 0u);
    EXPECT_EQ(::GetFocus(), HelpText());
    EXPECT_EQ(::GetWindow(help, GW_OWNER), Main);
    EXPECT_TRUE(::IsWindowEnabled(Main)) << "the help window is modeless";
    EXPECT_FALSE(::GetWindowLongPtrA(help, GWL_STYLE) & WS_SYSMENU) << "no close box";

    HWND text = HelpText();
    char name[32] = "";
    ::GetClassNameA(text, name, sizeof name);
    EXPECT_STREQ(name, "RichEdit20A");
    EXPECT_TRUE(::GetWindowLongPtrA(text, GWL_STYLE) & ES_READONLY);
    // The pale yellow page: the title line is centred, so its right end is blank.
    RECT client;
    ::GetClientRect(text, &client);
    HDC dc = ::GetDC(text);
    COLORREF corner = ::GetPixel(dc, client.right - 3, 3);
    ::ReleaseDC(text, dc);
    EXPECT_EQ(corner, RGB(255, 255, 204));
}

TEST_F(AboutHelp, OkEndsTheHelpWindowAndTheNextHelpMakesANewOneAtTheTop) {
    Command(Main, ID_HELP_HELP);
    HWND first = HelpHandle();
    ASSERT_NE(first, nullptr);
    ScrollDown(3);
    EXPECT_GT(FirstVisibleLine(), 0);
    Click(first, IDOK);
    Loop();
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_EQ(theApp.HelpWindow, nullptr);
    EXPECT_EQ(FindHelpWindows().Count, 0);

    Command(Main, ID_HELP_HELP);
    ASSERT_NE(HelpHandle(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(HelpHandle()));
    EXPECT_EQ(FirstVisibleLine(), 0);
    EXPECT_EQ(FindHelpWindows().Count, 1);
}

TEST_F(AboutHelp, EscapeHidesTheHelpWindowAndHelpShowsItAgainAsItWas) {
    Command(Main, ID_HELP_HELP);
    HWND help = HelpHandle();
    ASSERT_NE(help, nullptr);
    ScrollDown(2);
    const int line = FirstVisibleLine();
    EXPECT_GT(line, 0);
    // Escape pressed in the document, through the program's message loop.
    ::SetFocus(HelpText());
    ::PostMessageA(HelpText(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::PostMessageA(HelpText(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(help); }, 20000, AsTheProgram));
    EXPECT_TRUE(::IsWindow(help));
    EXPECT_EQ(HelpHandle(), help);

    Command(Main, ID_HELP_HELP);
    EXPECT_EQ(HelpHandle(), help);
    EXPECT_TRUE(::IsWindowVisible(help));
    EXPECT_EQ(FirstVisibleLine(), line);
    EXPECT_EQ(FindHelpWindows().Count, 1);
}

TEST_F(AboutHelp, TheHelpDocumentIsRenderedAndCoversEveryTopic) {
    Command(Main, ID_HELP_HELP);
    ASSERT_NE(HelpHandle(), nullptr);
    std::string text = theApp.HelpWindow->HelpText.GetText();
    EXPECT_EQ(text.rfind("Lumo Help\r\n", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(text.find("\\rtf"), std::string::npos) << "shown as RTF source";
    EXPECT_EQ(text.find("\\par"), std::string::npos);

    const char* const topics[] = {
        "Intellinet 550710",
        // the camera setup, field by field
        "Setup...", "Name", "Description", "title of the camera window", "Ip address", "DNS name",
        "Port", "Username", "Password", "15 characters", "10 characters", "Flip Image", "Vertical",
        "Horizontal", "Active", "Frames/Sec", "Unlimited", "high resolutions", "Format", "Embed",
        "Transparent", "Text Color", "Background Color", "Apply", "Cancel", "Remove",
        // every statistics directive
        "%n", "%d", "%a", "%p", "%f", "%x", "%r", "%i", "%t", "%s", "%h", "%%", "(Suspended)",
        "Door: Rate: 3 Received: 1MB",
        // the preferences
        "Frame Color", "Frame Width", "Frameless", "double-click", "Overlap Frames",
        "Statusbar Format", "Error Window", "Main Window", "Taskbar only",
        "Tray only (Needs restart)", "Taskbar and Tray",
        // the remaining settings
        "Autostart", "five seconds", "Camera \"Door\" stopped:", "Ctrl", "Save all",
        "Exit and save", "Quit",
        // full screen, snapshots, the marker of a stale picture and the mark of a stopped camera
        "Full screen", "F11", "Alt+Enter", "arrow keys", "Escape", "Snapshot", "press Ins",
        "Pictures\\Lumo\\<camera>\\<camera> yyyy-mm-dd hh-mm-ss.jpg", "(2)",
        "no new picture for 7 s", "no picture yet for 7 s", "red mark", "1 camera stopped: Garage",
        "Cycle cameras", "press C", "CycleSeconds", "Alerts", "Alert sound", "flashing",
        // recording: where its files go, how long they stay, how to stop it
        "Videos\\Lumo\\<camera>\\<camera> yyyy-mm-dd hh-mm.avi", "Recording...", "days to keep",
        "Choose Record again to stop recording it"};
    for (const char* topic : topics)
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    // Snapshots are files too.
    EXPECT_EQ(text.find("writes no other files"), std::string::npos);

    // Formatted: a bold title above plain text.
    HWND rich = HelpText();
    auto bold = [&](int from, int to) {
        ::SendMessageA(rich, EM_SETSEL, from, to);
        CHARFORMATA format = {};
        format.cbSize = sizeof format;
        format.dwMask = CFM_BOLD;
        ::SendMessageA(rich, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        return (format.dwEffects & CFE_BOLD) != 0;
    };
    size_t body = text.find("Lumo shows");
    ASSERT_NE(body, std::string::npos);
    // The control counts a paragraph's end as one character, the text as two.
    int at = static_cast<int>(body);
    for (size_t i = text.find("\r\n"); i < body; i = text.find("\r\n", i + 2))
        --at;
    EXPECT_TRUE(bold(0, 4));
    EXPECT_FALSE(bold(at, at + 10));
}

} // namespace
