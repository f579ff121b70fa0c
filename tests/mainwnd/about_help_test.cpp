// The about dialog with its links, and the help window, in the started application: the version
// from the version resource, the links' colours, cursor, tooltip and opening through the shell
// or the registered HTML handler, and the one help window shown, hidden and made anew.
#include "mainwnd_test_support.h"

#include "app/lumo_app.h"
#include "mainwnd/about_dlg.h"
#include "mainwnd/help.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/dialog_driver.h"

#include <richedit.h>

#include <gtest/gtest.h>

#include <regex>
#include <vector>

using namespace dialogtest;

namespace mainwndtest {
namespace {

const char Harmless[] = "C:\\windows\\system32\\hostname.exe";
const char Missing[] = "C:\\no\\such\\page.htm";

// Pixels of exactly this colour in the control.
int CountColour(HWND control, COLORREF color) {
    RECT area;
    ::GetClientRect(control, &area);
    HDC dc = ::GetDC(control);
    int count = 0;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            count += ::GetPixel(dc, x, y) == color;
    ::ReleaseDC(control, dc);
    return count;
}

// A mouse click on a link.
void ClickLink(HWND control) {
    ::SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

// The fourth number of the product version, read from the program's file.
int BuildNumber() {
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD handle = 0;
    std::vector<char> data(::GetFileVersionInfoSizeA(path, &handle));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (data.empty() ||
        !::GetFileVersionInfoA(path, 0, static_cast<DWORD>(data.size()), data.data()) ||
        !::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length))
        return -1;
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u); // 1.0
    return LOWORD(fixed->dwProductVersionLS);
}

// A key below HKEY_CLASSES_ROOT (which this Wine keeps for the whole machine only) with this
// default value, for the test's time; what was there before comes back.
class ClassesKey {
public:
    ClassesKey(const std::string& key, const std::string& value) : Key(key) {
        char old[MAX_PATH] = "";
        LONG size = sizeof old;
        Existed = ::RegQueryValueA(HKEY_CLASSES_ROOT, Key.c_str(), old, &size) == ERROR_SUCCESS;
        Old = old;
        Set(value);
    }
    ~ClassesKey() {
        if (Existed)
            Set(Old);
        else
            ::RegDeleteTreeA(HKEY_CLASSES_ROOT, Key.substr(0, Key.find('\\')).c_str());
    }
    ClassesKey(const ClassesKey&) = delete;
    ClassesKey& operator=(const ClassesKey&) = delete;

private:
    void Set(const std::string& value) const {
        EXPECT_EQ(::RegSetValueA(HKEY_CLASSES_ROOT, Key.c_str(), REG_SZ, value.c_str(),
                                 static_cast<DWORD>(value.size())),
                  ERROR_SUCCESS);
    }
    std::string Key;
    std::string Old;
    bool Existed = false;
};

class AboutAndHelp : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        ASSERT_NE(Start(), nullptr);
    }
};

TEST_F(AboutAndHelp, AboutShowsTheVersionResourceAndTheBuildTime) {
    std::string caption, version, built, web, mail;
    WhenDialogOpens([&](HWND d) {
        char text[64] = "";
        ::GetWindowTextA(d, text, sizeof text);
        caption = text;
        version = Text(d, IDC_ABOUT_VERSION);
        built = Text(d, IDC_ABOUT_BUILT);
        web = Text(d, IDC_ABOUT_WEB);
        mail = Text(d, IDC_ABOUT_MAIL);
        Press(d, IDCANCEL);
    });
    theApp.MainFrame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    EXPECT_EQ(caption, "About Lumo");
    EXPECT_EQ(version, "1.0 Build " + std::to_string(BuildNumber()));
    EXPECT_TRUE(std::regex_match(built, std::regex("[A-Z][a-z]{2} [ 1-3][0-9] 20[0-9]{2} "
                                                   "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << built;
    EXPECT_EQ(web, "orvanta.example");
    EXPECT_EQ(mail, "Mail the author");
    EXPECT_TRUE(Boxes.empty());

    // The camera-area popup and the tray menu take the same command.
    bool opened = false;
    WhenDialogOpens([&](HWND d) {
        opened = true;
        Click(d, IDOK);
    });
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_APP_ABOUT, 0);
    EXPECT_TRUE(opened);
}

TEST_F(AboutAndHelp, LinksChangeColourOnHoverAndAfterASuccessfulOpen) {
    CAboutDlg dialog(theApp.MainFrame);
    const COLORREF link = RGB(0, 0, 238), visited = RGB(85, 26, 139);
    const COLORREF hover = ::GetSysColor(COLOR_HIGHLIGHT);
    int plain = 0, hovered = 0, left = 0, afterOpen = 0;
    LONG width = 0, height = 0;
    bool notify = false, handCursor = false, underlined = true;
    std::string tip;
    WhenDialogOpens([&](HWND d) {
        HWND web = ::GetDlgItem(d, IDC_ABOUT_WEB);
        ::UpdateWindow(d);
        plain = CountColour(web, link);
        // Its size stays the template's: fitting to the text is off for the about links.
        RECT area = {0, 0, 52, 8};
        ::MapDialogRect(d, &area);
        RECT client;
        ::GetClientRect(web, &client);
        width = client.right - area.right;
        height = client.bottom - area.bottom;
        notify = (::GetWindowLongA(web, GWL_STYLE) & SS_NOTIFY) != 0;
        LOGFONTA font = {};
        ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(web, WM_GETFONT, 0, 0)), sizeof font,
                     &font);
        underlined = font.lfUnderline != 0;
        handCursor = dialog.WebLink.LinkCursor != nullptr &&
                     ::SendMessageA(web, WM_SETCURSOR, reinterpret_cast<WPARAM>(web),
                                    MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)) == TRUE;
        tip = dialog.WebLink.Tip.GetText(web, 1);

        ::SendMessageA(web, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        hovered = CountColour(web, hover);
        // The mouse is captured: a move outside the link ends the hover.
        ::SendMessageA(web, WM_MOUSEMOVE, 0, MAKELPARAM(-20, 3));
        left = CountColour(web, link);

        dialog.WebLink.SetLink(Harmless);
        ClickLink(web);
        afterOpen = CountColour(web, visited);
        Click(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_GT(plain, 0);
    EXPECT_GT(hovered, 0);
    EXPECT_EQ(left, plain);
    EXPECT_GT(afterOpen, 0);
    EXPECT_EQ(dialog.WebLink.Visited, 1);
    EXPECT_EQ(dialog.WebLink.Hovering, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_TRUE(notify);
    EXPECT_TRUE(handCursor);
    EXPECT_FALSE(underlined);
    EXPECT_EQ(tip, CAboutDlg::WebAddress);
    EXPECT_EQ(dialog.MailLink.Target, CAboutDlg::MailAddress);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(AboutAndHelp, AFailedOpenSaysWhyAndTheHtmlHandlerIsTheFallback) {
    CAboutDlg dialog(theApp.MainFrame);
    int visitedAfterFailure = -1, visitedThroughHandler = -1;
    WhenDialogOpens([&](HWND d) {
        HWND mail = ::GetDlgItem(d, IDC_ABOUT_MAIL);
        dialog.MailLink.SetLink(Missing);
        {
            // A type for .htm files without a command: the shell's own result stands.
            ClassesKey type(".htm", "LumoTestNoHandler");
            ClickLink(mail);
            visitedAfterFailure = dialog.MailLink.Visited;
        }
        {
            ClassesKey type(".htm", "LumoTestPage");
            ClassesKey command("LumoTestPage\\shell\\open\\command",
                               std::string("\"") + Harmless + "\" \"%1\"");
            ClickLink(mail);
            visitedThroughHandler = dialog.MailLink.Visited;
        }
        dialog.MailLink.SetLink("nosuchscheme:page");
        {
            ClassesKey type(".htm", "LumoTestNoHandler");
            ClickLink(mail);
        }
        Click(d, IDOK);
    });
    dialog.DoModal();
    EXPECT_EQ(visitedAfterFailure, 0);
    EXPECT_EQ(visitedThroughHandler, 1);
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Text, "Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
    EXPECT_EQ(Boxes[1].Text, "Unable to open hyperlink:\n\nThere is no application associated\n"
                             "with the given filename extension.");
    EXPECT_EQ(dialog.MailLink.Visited, 0);
}

TEST_F(AboutAndHelp, OneHelpWindowHiddenByEscapeAndMadeAnewAfterOk) {
    auto help = [] { theApp.MainFrame->SendMessage(WM_COMMAND, ID_HELP_HELP); };
    auto firstLine = [] {
        return ::SendMessageA(theApp.HelpWindow->Text.m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0);
    };
    help();
    ASSERT_NE(theApp.HelpWindow, nullptr);
    CHelp* first = theApp.HelpWindow;
    HWND window = first->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(window));
    char caption[32] = "";
    ::GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Lumo Help");
    EXPECT_FALSE(::GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU); // no close box
    help();
    EXPECT_EQ(theApp.HelpWindow, first);
    EXPECT_EQ(::FindWindowA("#32770", "Lumo Help"), window);

    // Escape hides it; Help shows it again as it was, scrolled where it was.
    ::SendMessageA(first->Text.m_hWnd, EM_LINESCROLL, 0, 12);
    LRESULT scrolled = firstLine();
    ASSERT_GT(scrolled, 0);
    ::SetFocus(first->Text.m_hWnd);
    MSG escape = {first->Text.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}};
    ASSERT_TRUE(theApp.PreTranslateMessage(&escape)); // the dialog's keyboard, in the main loop
    Pump(100);
    EXPECT_FALSE(::IsWindowVisible(window));
    help();
    EXPECT_EQ(theApp.HelpWindow, first);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(firstLine(), scrolled);

    // OK ends it; the next Help makes a new one at the top.
    ::SendMessageA(window, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(theApp.HelpWindow, nullptr);
    help();
    ASSERT_NE(theApp.HelpWindow, nullptr);
    EXPECT_EQ(firstLine(), 0);
    // From the camera-area popup: the same window.
    CHelp* second = theApp.HelpWindow;
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_HELP_HELP, 0);
    EXPECT_EQ(theApp.HelpWindow, second);
    ::SendMessageA(second->m_hWnd, WM_COMMAND, IDOK, 0);
}

TEST_F(AboutAndHelp, HelpDocumentCoversEveryTopic) {
    theApp.MainFrame->SendMessage(WM_COMMAND, ID_HELP_HELP);
    ASSERT_NE(theApp.HelpWindow, nullptr);
    HWND rich = theApp.HelpWindow->Text.m_hWnd;
    std::string text = theApp.HelpWindow->Text.GetText();
    EXPECT_GT(text.size(), 8000u);
    EXPECT_EQ(text.find("{\\"), std::string::npos); // rendered, not shown as RTF
    const char* topics[] = {
        "Intellinet 550710",
        "Camera > Setup",
        "Name",
        "Description",
        "Ip address",
        "DNS name",
        "Port",
        "Username",
        "Password",
        "15 characters",
        "10 characters",
        "Flip Image",
        "Vertical",
        "Horizontal",
        "Active",
        "Frames/Sec",
        "highest resolutions",
        "Embed",
        "Transparent",
        "Text Color",
        "Background Color",
        "Apply",
        "Cancel",
        "Remove",
        "%n",
        "%d",
        "%a",
        "%p",
        "%f",
        "%x",
        "%r",
        "%i",
        "%t",
        "%s",
        "%h",
        "%%",
        "Frame Color",
        "Frame Width",
        "Frameless",
        "Double-click",
        "Overlap Frames",
        "Statusbar Format",
        "Error Window",
        "Taskbar only",
        "Tray only",
        "Taskbar and Tray",
        "Autostart",
        "five seconds",
        "Ctrl",
        "Save all",
    };
    for (const char* topic : topics)
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    // The rich edit's own background.
    RECT area;
    ::GetClientRect(rich, &area);
    ::UpdateWindow(rich);
    HDC dc = ::GetDC(rich);
    EXPECT_EQ(::GetPixel(dc, area.right - 4, 3), RGB(255, 255, 204));
    ::ReleaseDC(rich, dc);
    ::SendMessageA(theApp.HelpWindow->m_hWnd, WM_COMMAND, IDOK, 0);
}

} // namespace
} // namespace mainwndtest
