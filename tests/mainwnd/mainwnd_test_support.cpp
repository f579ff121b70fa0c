#include "mainwnd_test_support.h"

#include "app/lumo_app.h"
#include "mainwnd/main_frame.h"

namespace mainwndtest {

void Pump(DWORD ms) {
    DWORD end = ::GetTickCount() + ms;
    do {
        MSG msg;
        // A camera without a rate limit keeps the queue from ever running dry: the time is the
        // bound, not an empty queue.
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
            if (static_cast<LONG>(::GetTickCount() - end) > 0)
                break;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (static_cast<LONG>(::GetTickCount() - end) < 0);
}

void StartedApp::SetUp() {
    AppTest::SetUp();
    // Other test programs of the run hold the mutex too; here this process is the first copy.
    theApp.MutexError = 0;
    theApp.m_nCmdShow = SW_SHOWNORMAL;
}

void StartedApp::TearDown() {
    if (theApp.MainFrame) {
        delete theApp.MainFrame;
        theApp.MainFrame = nullptr;
    }
    theApp.m_pMainWnd = nullptr;
    Pump(10);
    AppTest::TearDown();
}

CMainFrame* StartedApp::Start() {
    EXPECT_TRUE(theApp.InitInstance());
    Pump(100);
    return theApp.MainFrame;
}

std::string LumoExePath() {
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path = exe;
    // tests/mainwnd/<test>.exe -> the tree's top
    for (int up = 0; up < 3; ++up)
        path.erase(path.find_last_of("\\/"));
    return path + "\\lumo.exe";
}

Child StartChild(const std::string& name, const std::string& program) {
    Child child;
    apptest::StartRecorded(program, program.empty() ? "--child=" + name : "", &child.Process,
                           &child.BoxLog);
    return child;
}

HWND FindChildWindow(const Child& child, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < timeoutMs) {
        for (const apptest::ProcessWindow& window :
             apptest::ProcessWindows(child.Process.dwProcessId)) {
            // Visible: start-up has shown it, so InitInstance is through.
            if (window.Title == MainWindowTitle && ::IsWindowVisible(window.Window))
                return window.Window;
        }
        if (::WaitForSingleObject(child.Process.hProcess, 50) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

DWORD WaitChild(Child& child, DWORD timeoutMs) {
    if (!child.Process.hProcess)
        return ~0u;
    DWORD start = ::GetTickCount();
    DWORD code = ~0u;
    for (;;) {
        DWORD wait =
            ::MsgWaitForMultipleObjects(1, &child.Process.hProcess, FALSE, 50, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) {
            ::GetExitCodeProcess(child.Process.hProcess, &code);
            break;
        }
        Pump(0);
        if (::GetTickCount() - start > timeoutMs) {
            ::TerminateProcess(child.Process.hProcess, 99);
            ADD_FAILURE() << "child did not end";
            break;
        }
    }
    ::CloseHandle(child.Process.hThread);
    ::CloseHandle(child.Process.hProcess);
    child.Process = {};
    return code;
}

std::vector<MessageBoxCall> ChildBoxes(const Child& child) {
    std::vector<MessageBoxCall> boxes;
    if (::GetFileAttributesA(child.BoxLog.c_str()) != INVALID_FILE_ATTRIBUTES) {
        EXPECT_TRUE(ReadMessageBoxLog(child.BoxLog.c_str(), &boxes));
    }
    ::DeleteFileA(child.BoxLog.c_str());
    return boxes;
}

} // namespace mainwndtest
