// window_texts TITLE UNTIL [BUTTON]: what another program's window says, for the release tests,
// which drive the installer's own pages. Waits (at most 60 s) until a shown top-level window
// whose title begins with TITLE (a page adds its own words) has a control whose text contains
// UNTIL, prints the texts of all its controls, one a line, and then presses the button whose text
// is BUTTON ('&' marks ignored). Exit code 0 when all of it happened; 1 with the texts last seen
// when the window or the text never came or there is no such button.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Control {
    HWND Wnd;
    std::string Class;
    std::string Text;
};

// WM_GETTEXT, which the system carries over to the other process; GetWindowText would only
// read the caption the system keeps.
std::string TextOf(HWND wnd) {
    char text[1024] = "";
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutA(wnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                               SMTO_ABORTIFHUNG, 5000, &copied))
        return "";
    return std::string(text, copied);
}

BOOL CALLBACK AddControl(HWND wnd, LPARAM lParam) {
    char name[64] = "";
    ::GetClassNameA(wnd, name, sizeof name);
    reinterpret_cast<std::vector<Control>*>(lParam)->push_back({wnd, name, TextOf(wnd)});
    return TRUE;
}

struct Search {
    const char* Title;
    std::vector<HWND> Found;
};

BOOL CALLBACK AddTitled(HWND wnd, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    char title[256] = "";
    ::GetWindowTextA(wnd, title, sizeof title);
    if (::IsWindowVisible(wnd) && std::string(title).starts_with(search->Title))
        search->Found.push_back(wnd);
    return TRUE;
}

std::string WithoutMarks(std::string text) {
    std::erase(text, '&');
    return text;
}

// Whether a shown window titled `title` has a control whose text contains `until`; `controls`
// then holds that window's controls, else those of the last window looked at.
bool Showing(const char* title, const std::string& until, std::vector<Control>& controls) {
    Search search{title, {}};
    ::EnumWindows(AddTitled, reinterpret_cast<LPARAM>(&search));
    for (HWND wnd : search.Found) {
        controls.clear();
        ::EnumChildWindows(wnd, AddControl, reinterpret_cast<LPARAM>(&controls));
        for (const Control& control : controls)
            if (control.Text.find(until) != std::string::npos)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: window_texts TITLE UNTIL [BUTTON]\n");
        return 2;
    }
    std::vector<Control> controls;
    const DWORD start = ::GetTickCount();
    bool found = Showing(argv[1], argv[2], controls);
    while (!found && ::GetTickCount() - start < 60000) {
        ::Sleep(100);
        found = Showing(argv[1], argv[2], controls);
    }
    for (const Control& control : controls)
        std::printf("%s: %s\n", control.Class.c_str(), control.Text.c_str());
    if (!found) {
        std::printf("no window \"%s\" showing \"%s\"\n", argv[1], argv[2]);
        return 1;
    }
    if (argc == 4) {
        for (const Control& control : controls)
            if (::lstrcmpiA(control.Class.c_str(), "Button") == 0 &&
                WithoutMarks(control.Text) == WithoutMarks(argv[3])) {
                // As the button's click tells its dialog, which need not be active for it.
                ::PostMessageA(::GetParent(control.Wnd), WM_COMMAND,
                               MAKEWPARAM(::GetDlgCtrlID(control.Wnd), BN_CLICKED),
                               reinterpret_cast<LPARAM>(control.Wnd));
                return 0;
            }
        std::printf("no button \"%s\"\n", argv[3]);
        return 1;
    }
    return 0;
}
