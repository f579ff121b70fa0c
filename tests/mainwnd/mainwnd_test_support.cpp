#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"

#include <algorithm>

namespace mainwndtest {

void StartedApp::SetUp() {
    AppTest::SetUp();
    // Other test programs of the run hold the mutex too; here this process is the first copy.
    theApp.MutexError = 0;
    theApp.m_nCmdShow = SW_SHOWNORMAL;
}

// Also works when no frame was made, and may be followed by SetUp within one test to start over.
void StartedApp::TearDown() {
    if (theApp.MainFrame) {
        delete theApp.MainFrame;
        theApp.MainFrame = nullptr;
    }
    // Cleared because it could still point to the frame just deleted, and messages are pumped
    // next.
    theApp.m_pMainWnd = nullptr;
    Pump(10);
    AppTest::TearDown();
}

CMainFrame* StartedApp::Start() {
    std::string boxes;
    const size_t before = Boxes.size();
    bool started = theApp.InitInstance();
    for (size_t i = before; i < Boxes.size(); ++i)
        boxes += "\n  box: " + Boxes[i].Text;
    EXPECT_TRUE(started) << "the start failed" << boxes;
    Pump(100);
    return theApp.MainFrame;
}

BOOL AsTheProgram(MSG* msg) {
    return theApp.PreTranslateMessage(msg);
}

// The application's list takes the record, and the test frees it through FreeCameras. Numbers
// count from 1.
CameraRecord* AddSimCamera(int number, int port) {
    auto* camera = new CameraRecord;
    camera->Number = number;
    camera->Name = "cam" + std::to_string(number);
    camera->IpAddr = "127.0.0.1";
    // Ports above 32767 turn negative in the 16-bit field: 50000 is stored as -15536.
    camera->Port = static_cast<int16_t>(port);
    camera->Username = camera->Password = "admin";
    camera->Active = 1;
    // Camera 1 sits at 0 and camera 2 at 200; at a width of 160 that leaves 40 pixels between
    // them.
    camera->X = (number - 1) * 200;
    camera->Cx = 160;
    camera->Cy = 120;
    AppendCamera(theApp.CameraList, camera);
    return camera;
}

std::string LumoExePath() {
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path = exe;
    // tests/mainwnd/<test>.exe -> the tree's top, where checked/ holds lumo.exe on the
    // checking heap
    for (int up = 0; up < 3; ++up)
        path.erase(path.find_last_of("\\/"));
    return path + "\\checked\\lumo.exe";
}

namespace {
// The hook procedure is static and gets no object, so it finds its watch here; hence only one
// watch can exist at a time.
ShowWatch* ActiveWatch = nullptr;

void Note(std::vector<HWND>& seen, HWND window) {
    if (std::find(seen.begin(), seen.end(), window) == seen.end())
        seen.push_back(window);
}
} // namespace

ShowWatch::ShowWatch() {
    EXPECT_EQ(ActiveWatch, nullptr);
    ActiveWatch = this;
    // Covers this thread's windows only, and is called after the window procedure has returned,
    // when the new style and visibility are in place.
    Handle = ::SetWindowsHookExA(WH_CALLWNDPROCRET, Hook, nullptr, ::GetCurrentThreadId());
    EXPECT_NE(Handle, nullptr);
}

ShowWatch::~ShowWatch() {
    if (Handle)
        ::UnhookWindowsHookEx(Handle);
    ActiveWatch = nullptr;
}

bool ShowWatch::Shown(HWND window) const {
    return std::find(SeenShown.begin(), SeenShown.end(), window) != SeenShown.end();
}

// Stays true once the window was seen with a caption, even if it lost it later.
bool ShowWatch::ShownFramed(HWND window) const {
    return std::find(SeenFramed.begin(), SeenFramed.end(), window) != SeenFramed.end();
}

LRESULT CALLBACK ShowWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // Every change of a window's visibility, style or place ends with one of these.
    bool change = call->message == WM_SHOWWINDOW || call->message == WM_WINDOWPOSCHANGED ||
                  call->message == WM_STYLECHANGED;
    // Visibility is read from the window itself, so a style change on a hidden window, or the
    // message that hides one, is not noted.
    if (code == HC_ACTION && ActiveWatch && change &&
        !(::GetWindowLongPtrA(call->hwnd, GWL_STYLE) & WS_CHILD) && ::IsWindowVisible(call->hwnd)) {
        Note(ActiveWatch->SeenShown, call->hwnd);
        if (::GetWindowLongPtrA(call->hwnd, GWL_STYLE) & WS_CAPTION)
            Note(ActiveWatch->SeenFramed, call->hwnd);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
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
        // Serves as the pause between looks and ends the search early if the child exits.
        if (::WaitForSingleObject(child.Process.hProcess, 50) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

// Returns ~0u when there is no process and also on a timeout; the 99 is only what the killed
// process itself ends with.
DWORD WaitChild(Child& child, DWORD timeoutMs) {
    if (!child.Process.hProcess)
        return ~0u;
    DWORD start = ::GetTickCount();
    DWORD code = ~0u;
    for (;;) {
        // Waiting for messages too keeps this thread's windows answering while the child runs; the
        // 50 ms limit lets the deadline be checked.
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
    // Makes a second call return at once instead of closing the handles twice.
    child.Process = {};
    return code;
}

bool TrayIconPresent(HWND window) {
    NOTIFYICONDATAA icon = {};
    icon.cbSize = NOTIFYICONDATAA_V2_SIZE;
    icon.hWnd = window;
    icon.uID = ID_TRAY_ICON;
    icon.uFlags = NIF_TIP;
    char tip[sizeof icon.szTip] = "";
    ::lstrcpynA(icon.szTip, tip, sizeof icon.szTip);
    // NIM_MODIFY fails for an icon that does not exist, so its result is the answer; the probe
    // also writes the tip of an icon that does.
    return ::Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
}

std::vector<MessageBoxCall> ChildBoxes(const Child& child) {
    std::vector<MessageBoxCall> boxes;
    // A missing log counts as no boxes. The log is deleted after reading, so call this once, after
    // the child has ended.
    if (::GetFileAttributesA(child.BoxLog.c_str()) != INVALID_FILE_ATTRIBUTES) {
        EXPECT_TRUE(ReadMessageBoxLog(child.BoxLog.c_str(), &boxes));
    }
    ::DeleteFileA(child.BoxLog.c_str());
    return boxes;
}

} // namespace mainwndtest
