// Shared pieces of the main window tests: a fixture that starts the application in this process
// from a removed Orvanta key, and child processes that run the whole program (its message loop
// and its ways of ending) while a test drives it from outside.
#pragma once

#include "../app/app_test_support.h"
#include "tests/support/message_pump.h"

#include <windows.h>

#include <string>
#include <vector>

class CMainFrame;
struct CameraRecord;

namespace mainwndtest {

using testsupport::Pump;
using testsupport::PumpUntil;

// Offers a message to the application as the program's own loop does (accelerators, the MDI
// keys such as Ctrl+F4, a modeless dialog's keys): the pre-translation for PumpUntil.
BOOL AsTheProgram(MSG* msg);

// The application started here; the frame is destroyed again after the test.
class StartedApp : public apptest::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // InitInstance as lumo.exe runs it, with the registry as the test left it.
    CMainFrame* Start();
};

// Notes, while it lives, every moment a top-level window of this thread is on the screen, and
// whether it had its frame (a caption) then.
class ShowWatch {
public:
    ShowWatch();
    ~ShowWatch();
    ShowWatch(const ShowWatch&) = delete;
    ShowWatch& operator=(const ShowWatch&) = delete;
    bool Shown(HWND window) const;
    bool ShownFramed(HWND window) const;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK Handle = nullptr;
    std::vector<HWND> SeenShown;
    std::vector<HWND> SeenFramed;
};

struct Child {
    PROCESS_INFORMATION Process = {};
    std::string BoxLog;
};

// This test program again as "--child=NAME"; program is another exe to run instead.
Child StartChild(const std::string& name, const std::string& program = "");
// The child's window titled "Lumo - orvanta", waiting up to timeout.
HWND FindChildWindow(const Child& child, DWORD timeoutMs = 20000);
// Waits for the end (pumping our own messages meanwhile); the exit code, or ~0 on timeout
// (the child is then ended).
DWORD WaitChild(Child& child, DWORD timeoutMs = 30000);
std::vector<MessageBoxCall> ChildBoxes(const Child& child);
// Whether window has its tray icon (the shell knows an icon of that window and id).
bool TrayIconPresent(HWND window);
// A camera of a camsim camera on port, appended to the application's list: named "cam<number>",
// logging in as admin/admin, active, its 160x120 window at x = (number - 1) * 200.
CameraRecord* AddSimCamera(int number, int port);
// lumo.exe in the top of the build tree.
std::string LumoExePath();

} // namespace mainwndtest
