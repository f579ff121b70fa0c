/*
 * Queues test scripts, each with its own 20 ms thread timer, and runs one from the timer callback
 * once the thread has a visible dialog box no other script is using. The dialog's own message loop
 * dispatches that timer, so the script works while the call that opened the dialog is still
 * blocked. The key functions post their messages and then drain the queue themselves.
 */
#include "tests/support/dialog_driver.h"

#include <cstdio>
#include <set>
#include <vector>

namespace dialogtest {

namespace {

struct Pending {
    std::function<void(HWND)> Script;
    UINT_PTR Timer = 0;
    DWORD Deadline = 0;
};

// No lock guards this list: queueing and the timer callbacks must stay on one thread.
std::vector<Pending>& Scripts() {
    static std::vector<Pending> scripts;
    return scripts;
}

// Dialogs a script is running on: a nested script waits for another one.
std::set<HWND>& Busy() {
    static std::set<HWND> busy;
    return busy;
}

struct Search {
    HWND Found = nullptr;
};

BOOL CALLBACK FindDialog(HWND hWnd, LPARAM lParam) {
    char name[16] = "";
    ::GetClassNameA(hWnd, name, sizeof name);
    if (std::string(name) != "#32770" || !::IsWindowVisible(hWnd) || Busy().count(hWnd))
        return TRUE;
    reinterpret_cast<Search*>(lParam)->Found = hWnd;
    return FALSE;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    std::vector<Pending>& scripts = Scripts();
    size_t index = 0;
    while (index < scripts.size() && scripts[index].Timer != timer)
        ++index;
    // A WM_TIMER already queued can still arrive after its timer was killed and its entry erased.
    if (index == scripts.size()) {
        ::KillTimer(nullptr, timer);
        return;
    }
    Search search;
    // Top-level windows in z-order: the first free dialog is the newest one on top.
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.Found) {
        // The signed difference stays right when the tick count wraps: now 5 against a deadline of
        // 0xFFFFFFFB gives 10, so the time is up.
        if (static_cast<LONG>(::GetTickCount() - scripts[index].Deadline) >= 0) {
            std::fprintf(stderr, "dialog driver: no dialog opened for a script\n");
            ::KillTimer(nullptr, timer);
            scripts.erase(scripts.begin() + static_cast<long>(index));
        }
        return;
    }
    ::KillTimer(nullptr, timer);
    // Taken out of the list before it runs, because the script may queue another one and so
    // reallocate the vector.
    std::function<void(HWND)> script = std::move(scripts[index].Script);
    scripts.erase(scripts.begin() + static_cast<long>(index));
    Busy().insert(search.Found);
    script(search.Found);
    Busy().erase(search.Found);
}

} // namespace

void WhenDialogOpens(std::function<void(HWND dialog)> script) {
    Pending pending;
    pending.Script = std::move(script);
    pending.Timer = ::SetTimer(nullptr, 0, 20, OnTimer);
    // Generous: a loaded machine may take seconds to open a system dialog.
    pending.Deadline = ::GetTickCount() + 30000;
    Scripts().push_back(std::move(pending));
}

void Type(HWND dialog, int id, const std::string& text) {
    ::SetWindowTextA(::GetDlgItem(dialog, id), text.c_str());
}

std::string Text(HWND dialog, int id) {
    char text[512] = "";
    ::GetWindowTextA(::GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

void Focus(HWND dialog, int id) {
    ::SetFocus(::GetDlgItem(dialog, id));
}

// SendMessage returns only after the click is handled, so a script for a modal dialog that the
// click opens must be queued first.
void Click(HWND dialog, int id) {
    ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void Press(HWND dialog, int id) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

namespace {

// What the dialog's loop would take of the messages posted so far.
void DeliverQueued(HWND dialog) {
    MSG msg;
    // Takes messages for every window of the thread, timers included, so another queued script can
    // run from here.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (::IsDialogMessageA(dialog, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

HWND KeyTarget(HWND dialog) {
    HWND focus = ::GetFocus();
    return focus ? focus : dialog;
}

} // namespace

void PressKey(HWND dialog, UINT key) {
    HWND target = KeyTarget(dialog);
    // Bits 16 to 23 carry the scan code; bits 30 and 31 mark the release. Enter, scan code 0x1C,
    // gives 0x001C0001 down and 0xC01C0001 up.
    UINT scan = ::MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    ::PostMessageA(target, WM_KEYDOWN, key, static_cast<LPARAM>(1 | scan << 16));
    ::PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(1 | scan << 16 | 3u << 30));
    DeliverQueued(dialog);
}

void PressAlt(HWND dialog, char letter) {
    // The keyboard's translation of Alt+letter: the system key with the Alt bit (29) set.
    ::PostMessageA(KeyTarget(dialog), WM_SYSCHAR, static_cast<WPARAM>(letter),
                   static_cast<LPARAM>(1 | 1u << 29));
    DeliverQueued(dialog);
}

void ClickSpin(HWND dialog, int id, bool up) {
    HWND spin = ::GetDlgItem(dialog, id);
    RECT area;
    ::GetClientRect(spin, &area);
    // With a client height of 20, up clicks at y 5 and down at y 15.
    LPARAM at = MAKELPARAM(area.right / 2, up ? area.bottom / 4 : area.bottom * 3 / 4);
    ::SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(spin, WM_LBUTTONUP, 0, at);
}

bool Checked(HWND dialog, int id) {
    return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

} // namespace dialogtest
