// The about box and its links in a program whose version resource says 2.0.0.7: the version and
// build texts, the links' colours under a real mouse, their cursor and tooltip, a successful
// open, a failed one with its box, the HTML handler's fallback, and links that fit themselves
// to their text.
#include "framework/msgbox.h"
#include "framework/winapp.h"
#include "dialogs/about_core.h"
#include "dialogs/about_dlg.h"
#include "res/resource.h"
#include "tests/mainwnd/about_test_ids.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/message_pump.h"
#include "tests/support/screen_pixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace dialogtest;

namespace {

// Set in the environment of a program that a link starts: that program is this one, which then
// only writes its command line into the file the variable names.
const char MarkerVariable[] = "LUMO_LINK_MARKER";

std::string ThisProgram() {
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

std::string TempPath(const char* name) {
    char dir[MAX_PATH] = "";
    ::GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

// Lets the messages of this thread arrive for a moment, inside whatever loop runs.
void Settle() {
    testsupport::Pump(150);
}

// The real mouse, as a user moves it: to a point of the window's client area.
void MoveMouse(HWND wnd, int x, int y) {
    POINT at = {x, y};
    ::ClientToScreen(wnd, &at);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = at.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = at.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof input);
    Settle();
}

void ClickMouse() {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, input, sizeof input[0]);
    Settle();
}

void MoveOnto(HWND control) {
    RECT client;
    ::GetClientRect(control, &client);
    MoveMouse(control, client.right / 2, client.bottom / 2);
}

// Off every link: near the dialog's top left corner.
void MoveOff(HWND dialog) {
    MoveMouse(dialog, 4, 4);
}

// Other windows may share the screen: the mouse must find this dialog on top of them.
void BringToTop(HWND dialog) {
    ::SetWindowPos(dialog, HWND_TOPMOST, 1150, 100, 0, 0, SWP_NOSIZE);
    Settle();
}

// A user's click on the link, the mouse then moved away so that the link shows its colour.
void ClickAndLeave(HWND dialog, HWND link) {
    BringToTop(dialog);
    MoveOnto(link);
    ClickMouse();
    MoveOff(dialog);
}

// The colours of a control as it is on the screen, with their pixel counts.
struct Pixels {
    std::map<COLORREF, int> Counts;

    int Of(COLORREF colour) const {
        auto found = Counts.find(colour);
        return found == Counts.end() ? 0 : found->second;
    }
    // The most frequent colours, for a failure's message.
    std::string Summary() const {
        std::vector<std::pair<int, COLORREF>> order;
        for (const auto& [colour, count] : Counts)
            order.emplace_back(count, colour);
        std::sort(order.rbegin(), order.rend());
        std::string text;
        for (size_t i = 0; i < order.size() && i < 4; ++i) {
            char one[48];
            std::snprintf(one, sizeof one, " %d,%d,%d x%d", GetRValue(order[i].second),
                          GetGValue(order[i].second), GetBValue(order[i].second), order[i].first);
            text += one;
        }
        return "seen:" + text;
    }
};

Pixels ReadPixels(HWND control) {
    RECT client;
    ::GetClientRect(control, &client);
    Pixels pixels;
    for (uint32_t pixel : testsupport::WindowPixels(control, client.right, client.bottom))
        ++pixels.Counts[RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF)];
    return pixels;
}

// The control's pixels once the colour shows (a loaded machine paints late), or after 10 s: a
// test that waits four times still ends inside its time-out.
Pixels WaitForColour(HWND control, COLORREF colour) {
    Pixels pixels;
    testsupport::PumpUntil(
        [&] {
            pixels = ReadPixels(control);
            return pixels.Of(colour) > 0;
        },
        10000);
    return pixels;
}

LOGFONTA FontOf(HWND control) {
    LOGFONTA font = {};
    auto handle = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
    ::GetObjectA(handle, sizeof font, &font);
    return font;
}

SIZE TemplateSize(HWND dialog, int width, int height) {
    RECT units = {0, 0, width, height};
    ::MapDialogRect(dialog, &units);
    return {units.right, units.bottom};
}

SIZE WindowSize(HWND wnd) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Sets the default value of HKEY_CLASSES_ROOT\<key> for the life of the object; the key is
// removed again, or its former value put back.
class ClassesRootValue {
public:
    ClassesRootValue(const std::string& key, const std::string& value, DWORD type = REG_SZ)
        : Key(key) {
        char old[MAX_PATH] = "";
        DWORD size = sizeof old;
        Existed = ::RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                                 old, &size) == ERROR_SUCCESS;
        Old = old;
        HKEY created = nullptr;
        KeyExisted =
            ::RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &created) == ERROR_SUCCESS;
        if (created)
            ::RegCloseKey(created);
        Set(value, type);
    }
    ~ClassesRootValue() {
        if (Existed)
            Set(Old, REG_SZ);
        else if (!KeyExisted)
            ::RegDeleteTreeA(HKEY_CLASSES_ROOT, Key.c_str());
    }

private:
    void Set(const std::string& value, DWORD type) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CLASSES_ROOT, Key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << Key;
        ::RegSetValueExA(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
        ::RegCloseKey(key);
    }
    std::string Key;
    std::string Old;
    bool Existed = false;
    bool KeyExisted = false;
};

// Waits for the file that this program, started by a link, writes, and then for that copy to
// end, so that it outlives no test (it holds the test run's output); the copy's command line.
std::string WaitForMarker(const std::string& path, DWORD timeoutMs = 20000) {
    std::string text;
    testsupport::PumpUntil(
        [&] {
            std::ifstream in(path, std::ios::binary);
            std::stringstream read;
            read << in.rdbuf();
            text = read.str();
            return !text.empty();
        },
        timeoutMs);
    size_t end = text.find('\n');
    if (end == std::string::npos)
        return "";
    DWORD id = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
    if (HANDLE copy = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id)) {
        if (::WaitForSingleObject(copy, timeoutMs) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the started copy did not end";
            ::TerminateProcess(copy, 99);
        }
        ::CloseHandle(copy);
    }
    return text.substr(end + 1);
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            Boxes.push_back(call);
            return IDOK;
        });
        Marker = TempPath("lumo-link-marker.txt");
        ::DeleteFileA(Marker.c_str());
    }
    void TearDown() override {
        SetMessageBoxHook({});
        ::SetEnvironmentVariableA(MarkerVariable, nullptr);
        ::DeleteFileA(Marker.c_str());
    }
    // The about box runs modally with the script acting on it; its result.
    INT_PTR Run(const std::function<void(HWND)>& script) {
        WhenDialogOpens(script);
        return about.DoModal();
    }
    HWND Link(HWND dialog, int id) const { return ::GetDlgItem(dialog, id); }
    // The program that a link starts writes its command line into Marker.
    void ExpectLinkStartsThisProgram() {
        ::SetEnvironmentVariableA(MarkerVariable, Marker.c_str());
    }

    CWinApp app{"AboutTest"};
    CAboutDlg about;
    std::vector<MessageBoxCall> Boxes;
    std::string Marker;
};

TEST_F(AboutBox, ShowsItsOwnVersionResourceAndTheBuildTime) {
    std::string caption, version, build;
    EXPECT_EQ(Run([&](HWND d) {
                  char text[64] = "";
                  ::GetWindowTextA(d, text, sizeof text);
                  caption = text;
                  version = Text(d, IDC_ABOUT_VERSION);
                  build = Text(d, IDC_ABOUT_BUILD);
                  Press(d, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(caption, "About Lumo");
    EXPECT_EQ(version, "2.0 Build 7");
    // The compiler's date and time: "Mar  5 2024 14:07:09", not later than now.
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(
        build, parts,
        std::regex(R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([ 1-3]\d) (\d{4}) )"
                   R"(([0-2]\d):([0-5]\d):([0-5]\d))")))
        << build;
    std::time_t now = std::time(nullptr);
    EXPECT_LE(std::stoi(parts[3]), std::localtime(&now)->tm_year + 1900);

    CAboutDlg again;
    WhenDialogOpens([](HWND d) { Click(d, IDOK); });
    EXPECT_EQ(again.DoModal(), IDOK);
}

TEST_F(AboutBox, LinksAreBoundWithTheirTargetsNeitherUnderlinedNorFitted) {
    struct Seen {
        CWnd* Object;
        DWORD Style;
        std::string Text, Tip;
        LOGFONTA Font;
        SIZE Size, Template;
    } web = {}, mail = {};
    LOGFONTA DialogFont = {};
    Run([&](HWND d) {
        DialogFont = FontOf(d);
        auto look = [&](int id, CHyperLink& link, int width, Seen& seen) {
            HWND control = Link(d, id);
            seen = {CWnd::FromHandlePermanent(control),
                    static_cast<DWORD>(::GetWindowLongPtrA(control, GWL_STYLE)),
                    Text(d, id),
                    link.Tip.GetText(control, 1),
                    FontOf(control),
                    WindowSize(control),
                    TemplateSize(d, width, 8)};
        };
        look(IDC_ABOUT_WEB_LINK, about.WebLink, 52, web);
        look(IDC_ABOUT_MAIL_LINK, about.MailLink, 49, mail);
        Press(d, IDOK);
    });
    EXPECT_EQ(web.Object, &about.WebLink);
    EXPECT_EQ(mail.Object, &about.MailLink);
    EXPECT_EQ(about.WebLink.Target, AuthorWebAddress);
    EXPECT_EQ(about.MailLink.Target, AuthorMailAddress);
    EXPECT_EQ(std::string(AuthorMailAddress).rfind("mailto:", 0), 0u);
    for (const Seen* seen : {&web, &mail}) {
        EXPECT_TRUE(seen->Style & SS_NOTIFY);
        EXPECT_FALSE(seen->Font.lfUnderline);
        EXPECT_STREQ(seen->Font.lfFaceName, DialogFont.lfFaceName);
        EXPECT_EQ(seen->Font.lfHeight, DialogFont.lfHeight);
        EXPECT_EQ(seen->Size.cx, seen->Template.cx);
        EXPECT_EQ(seen->Size.cy, seen->Template.cy);
    }
    // The controls keep the texts of the template; the tips name the targets.
    EXPECT_EQ(web.Text, "lumo.example");
    EXPECT_EQ(mail.Text, "Mail the author");
    EXPECT_EQ(web.Tip, AuthorWebAddress);
    EXPECT_EQ(mail.Tip, AuthorMailAddress);
}

TEST_F(AboutBox, HoverTurnsTheLinkToTheHighlightColourWithItsCursor) {
    char user32[MAX_PATH] = "";
    ::GetSystemDirectoryA(user32, sizeof user32);
    // The system's hand, where the help program's is missing (only the cursor's handling is
    // under test here).
    about.WebLink.LinkCursor =
        CHyperLink::CopyModuleCursor((std::string(user32) + "\\user32.dll").c_str(), 32649);
    ASSERT_NE(about.WebLink.LinkCursor, nullptr);
    const COLORREF link = about.WebLink.LinkColour, hover = about.WebLink.HoverColour;
    ASSERT_EQ(hover, ::GetSysColor(COLOR_HIGHLIGHT));
    ASSERT_NE(hover, link);

    struct State {
        Pixels Seen;
        int Hovering;
        HWND Capture;
        HCURSOR Cursor;
    };
    std::vector<State> states;
    HWND control = nullptr, mailControl = nullptr;
    Run([&](HWND d) {
        control = Link(d, IDC_ABOUT_WEB_LINK);
        mailControl = Link(d, IDC_ABOUT_MAIL_LINK);
        BringToTop(d);
        auto note = [&](HWND c, CHyperLink& l, COLORREF expected) {
            states.push_back(
                {WaitForColour(c, expected), l.Hovering, ::GetCapture(), ::GetCursor()});
        };
        MoveOff(d);
        note(control, about.WebLink, link);
        MoveOnto(control);
        note(control, about.WebLink, hover);
        MoveOff(d);
        note(control, about.WebLink, link);
        // Without a cursor of its own a link keeps the ordinary one.
        MoveOnto(mailControl);
        note(mailControl, about.MailLink, hover);
        MoveOff(d);
        Press(d, IDCANCEL);
    });
    ASSERT_EQ(states.size(), 4u);
    EXPECT_GT(states[0].Seen.Of(link), 0) << states[0].Seen.Summary();
    EXPECT_EQ(states[0].Seen.Of(hover), 0) << states[0].Seen.Summary();
    EXPECT_EQ(states[0].Hovering, 0);

    EXPECT_EQ(states[1].Seen.Of(link), 0) << states[1].Seen.Summary();
    EXPECT_GT(states[1].Seen.Of(hover), 0) << states[1].Seen.Summary();
    EXPECT_EQ(states[1].Hovering, 1);
    EXPECT_EQ(states[1].Capture, control);
    EXPECT_EQ(states[1].Cursor, about.WebLink.LinkCursor);

    EXPECT_GT(states[2].Seen.Of(link), 0) << states[2].Seen.Summary();
    EXPECT_EQ(states[2].Seen.Of(hover), 0) << states[2].Seen.Summary();
    EXPECT_EQ(states[2].Hovering, 0);
    EXPECT_EQ(states[2].Capture, nullptr);

    EXPECT_EQ(states[3].Hovering, 1);
    EXPECT_GT(states[3].Seen.Of(hover), 0) << states[3].Seen.Summary();
    EXPECT_EQ(states[3].Capture, mailControl);
    if (!about.MailLink.LinkCursor) {
        EXPECT_EQ(states[3].Cursor, ::LoadCursorA(nullptr, IDC_ARROW));
    }
}

TEST_F(AboutBox, ASuccessfulOpenDrawsTheLinkVisited) {
    const std::string target = ThisProgram();
    about.WebLink.SetLink(target.c_str());
    ExpectLinkStartsThisProgram();
    int visited = -1;
    Pixels seen;
    Run([&](HWND d) {
        HWND control = Link(d, IDC_ABOUT_WEB_LINK);
        ClickAndLeave(d, control);
        visited = about.WebLink.Visited;
        seen = WaitForColour(control, about.WebLink.VisitedColour);
        Press(d, IDOK);
    });
    EXPECT_EQ(visited, 1);
    EXPECT_GT(seen.Of(about.WebLink.VisitedColour), 0) << seen.Summary();
    EXPECT_EQ(seen.Of(about.WebLink.LinkColour), 0) << seen.Summary();
    EXPECT_TRUE(Boxes.empty());
    std::string started = WaitForMarker(Marker);
    EXPECT_NE(started.find("about_test"), std::string::npos) << started;
}

TEST_F(AboutBox, AFailedOpenShowsTheShellsReasonAndDrawsTheLinkUnvisited) {
    // .htm names a file type that has no open command: no fallback either.
    ClassesRootValue htm(".htm", "LumoTest.NoHandler");
    const std::string target = TempPath("lumo-no-such-page.lumo");
    ::DeleteFileA(target.c_str());
    about.WebLink.SetLink(target.c_str());
    about.WebLink.Visited = 1;
    HWND dialog = nullptr;
    int visited = -1;
    Pixels seen;
    Run([&](HWND d) {
        dialog = d;
        HWND control = Link(d, IDC_ABOUT_WEB_LINK);
        ClickAndLeave(d, control);
        visited = about.WebLink.Visited;
        seen = WaitForColour(control, about.WebLink.LinkColour);
        Press(d, IDOK);
    });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_EQ(Boxes[0].Type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
    EXPECT_EQ(Boxes[0].Owner, dialog);
    EXPECT_EQ(Boxes[0].Caption, "AboutTest");
    EXPECT_EQ(visited, 0);
    EXPECT_GT(seen.Of(about.WebLink.LinkColour), 0) << seen.Summary();
    EXPECT_EQ(seen.Of(about.WebLink.VisitedColour), 0) << seen.Summary();
}

TEST_F(AboutBox, WhatTheShellCannotOpenGoesToTheHtmlProgram) {
    // Open commands are often stored with the system's variables in them, to be expanded.
    const std::string program = ThisProgram();
    const size_t slash = program.find_last_of('\\');
    ::SetEnvironmentVariableA("LUMO_LINK_PROGRAM_DIR", program.substr(0, slash).c_str());
    struct Way {
        const char* Name;
        DWORD Type;
        std::string Program;
    };
    const Way ways[] = {
        {"REG_SZ", REG_SZ, program},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, "%LUMO_LINK_PROGRAM_DIR%" + program.substr(slash)},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        ::DeleteFileA(Marker.c_str());
        ClassesRootValue htm(".htm", "LumoTest.Html");
        ClassesRootValue command("LumoTest.Html\\shell\\open\\command",
                                 "\"" + way.Program + "\" \"%1\"", way.Type);
        const std::string target = TempPath("lumo-no-such-page.lumo");
        ::DeleteFileA(target.c_str());
        ExpectLinkStartsThisProgram();
        EXPECT_GT(CHyperLink::OpenLink(target.c_str(), SW_SHOW), 32);
        std::string started = WaitForMarker(Marker);
        // The placeholder and its quotes gave way to a blank and the target.
        EXPECT_NE(started.find("\"  " + target), std::string::npos) << started;
        EXPECT_EQ(started.find("%1"), std::string::npos) << started;
    }
    ::SetEnvironmentVariableA("LUMO_LINK_PROGRAM_DIR", nullptr);
}

class LinkTestDialog : public CDialog {
public:
    LinkTestDialog() : CDialog(IDD_LINK_TEST) {}
    ~LinkTestDialog() override { DestroyWindow(); }
    CHyperLink Empty, Centred, TextOnly;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, IDC_LINK_EMPTY, Empty);
        DDX_Control(dx, IDC_LINK_CENTRED, Centred);
        DDX_Control(dx, IDC_LINK_TEXT_ONLY, TextOnly);
    }
};

SIZE TextExtent(HWND control, HFONT font) {
    char text[256] = "";
    int length = ::GetWindowTextA(control, text, sizeof text);
    SIZE extent = {};
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, font);
    ::GetTextExtentPoint32A(dc, text, length, &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return extent;
}

RECT RectInParent(HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(HyperLink, AnEmptyLinkShowsItsTargetUnderlinedAndFitsItsText) {
    LinkTestDialog dialog;
    dialog.Empty.SetLink("https://example.org/lumo");
    ASSERT_TRUE(dialog.Create(IDD_LINK_TEST));
    HWND empty = dialog.GetDlgItem(IDC_LINK_EMPTY);
    HWND centred = dialog.GetDlgItem(IDC_LINK_CENTRED);

    EXPECT_EQ(dialog.GetDlgItemText(IDC_LINK_EMPTY), "https://example.org/lumo");
    EXPECT_EQ(dialog.TextOnly.Target, "www.text-only.example");
    EXPECT_EQ(dialog.Empty.Tip.GetText(empty, 1), "https://example.org/lumo");
    EXPECT_TRUE(FontOf(empty).lfUnderline);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(empty, WM_GETFONT, 0, 0)),
              dialog.Empty.LinkFont.GetSafeHandle());

    // Left-aligned: sized to the text from the template's top left corner.
    RECT placed = {10, 10, 0, 0};
    ::MapDialogRect(dialog.m_hWnd, &placed);
    SIZE text = TextExtent(empty, dialog.Empty.LinkFont);
    RECT r = RectInParent(empty);
    EXPECT_EQ(r.left, placed.left);
    EXPECT_EQ(r.top, placed.top);
    EXPECT_EQ(r.right - r.left, text.cx);
    EXPECT_EQ(r.bottom - r.top, text.cy);

    // Centred both ways: shrunk evenly around the template's middle. The dialog manager maps
    // the template's place and size one by one, so the size is mapped, not the far corner.
    RECT box = {10, 30, 150, 20};
    ::MapDialogRect(dialog.m_hWnd, &box);
    text = TextExtent(centred, dialog.Centred.LinkFont);
    r = RectInParent(centred);
    EXPECT_EQ(r.left, box.left + (box.right - text.cx) / 2);
    EXPECT_EQ(r.top, box.top + (box.bottom - text.cy) / 2);
    EXPECT_LE(std::abs(r.right - r.left - text.cx), 1);
    EXPECT_LE(std::abs(r.bottom - r.top - text.cy), 1);

    // Later changes reach the window: the font loses its underline, the tip its old target.
    dialog.Empty.SetUnderlined(0);
    EXPECT_FALSE(FontOf(empty).lfUnderline);
    EXPECT_EQ(dialog.Empty.Underlined, 0);
    dialog.Empty.SetLink("https://example.org/other");
    EXPECT_EQ(dialog.Empty.Tip.GetText(empty, 1), "https://example.org/other");
}

} // namespace

int main(int argc, char** argv) {
    if (const char* marker = std::getenv(MarkerVariable); marker && *marker) {
        // Whole or not at all: written aside, then renamed into place.
        const std::string aside = std::string(marker) + ".part";
        std::ofstream(aside, std::ios::binary) << ::GetCurrentProcessId() << "\n"
                                               << ::GetCommandLineA();
        ::MoveFileExA(aside.c_str(), marker, MOVEFILE_REPLACE_EXISTING);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
