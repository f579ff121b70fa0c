#include "camera_rig.h"

#include "camlink/cam_handle.h"
#include "camlink/camera_messages.h"
#include "tests/support/message_pump.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

// The one static object keeps Winsock started for the whole test process.
struct Winsock {
    Winsock() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { ::WSACleanup(); }
} winsock;

// The rigs alive now, so that a pump of every message finds the rig of a view's message.
std::vector<CameraRig*>& Rigs() {
    // Created on first use, so it does not depend on the order of static initialisation.
    static std::vector<CameraRig*> rigs;
    return rigs;
}

// Thread messages have a null window, so a rig without a window must be skipped or it would match
// them. The result is FALSE for every message, as this only takes notes.
BOOL NoteForItsRig(MSG* msg) {
    for (CameraRig* rig : Rigs())
        if (rig->View.m_hWnd && msg->hwnd == rig->View.m_hWnd)
            rig->Note(*msg);
    return FALSE;
}

} // namespace

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Report(const std::string& name, const std::string& reason) {
    return "Camera \"" + name + "\" stopped:\n" + reason + "\n";
}

CameraRig::CameraRig(const std::string& name) {
    Record.Name = name;
    View.CreateEx(0, nullptr, name.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr);
    Rigs().push_back(this);
}

// The worker must end before the members go, since it holds pointers to them. What it posted is
// then handled while the view still exists.
CameraRig::~CameraRig() {
    if (Thread) {
        if (!Ended())
            Stop();
        ::CloseHandle(Thread);
    }
    Pump();
    Rigs().erase(std::find(Rigs().begin(), Rigs().end(), this));
}

void CameraRig::Configure(int port, const std::string& user, const std::string& password,
                          const std::string& host) {
    // Ports above 32767 wrap to negative: 65535 becomes -1.
    Record.Port = static_cast<int16_t>(port);
    Record.Username = user;
    Record.Password = password;
    Record.IpAddr = host;
}

void CameraRig::Start(bool windowOpen) {
    if (Thread)
        ::CloseHandle(Thread);
    Record.Window = View.m_hWnd;
    Record.WindowOpen = windowOpen && View.m_hWnd != nullptr;
    Thread = StartCameraWorker(&Record, &View.FramePool(), &MainWindowHidden)
                 ? static_cast<HANDLE>(Record.Thread)
                 : nullptr;
    ASSERT_NE(Thread, nullptr) << "no worker thread";
}

void CameraRig::Note(const MSG& msg) {
    if (msg.message == WM_CAMERA_FRAME) {
        FrameBuffer* buffer = UnpackCameraFrame(msg.wParam, msg.lParam).Buffer;
        FrameLengths.push_back(buffer->Length);
        FrameBuffers.push_back(buffer);
    } else if (msg.message == WM_CAMERA_STATUS) {
        Statuses.push_back(UnpackCameraStatus(msg.wParam, msg.lParam).Text);
    }
}

int CameraRig::Pump() {
    int handled = 0;
    MSG msg;
    // The window is checked each round because a handled message may destroy it, and a null handle
    // would make PeekMessageA take messages of the whole thread.
    while (View.m_hWnd && ::PeekMessageA(&msg, View.m_hWnd, 0, 0, PM_REMOVE)) {
        Note(msg);
        ::DispatchMessageA(&msg);
        ++handled;
    }
    return handled;
}

bool PumpRigsUntil(const std::function<bool()>& condition, int timeoutMs) {
    return testsupport::PumpUntil(condition, static_cast<DWORD>(timeoutMs), NoteForItsRig);
}

bool CameraRig::Ended() const {
    // A zero timeout only polls. A rig that was never started does not count as ended.
    return Thread && ::WaitForSingleObject(Thread, 0) == WAIT_OBJECT_0;
}

bool CameraRig::WaitEnd(int timeoutMs, DWORD* exitCode) {
    bool ended = WaitAllEnded({this}, timeoutMs);
    if (ended && exitCode)
        ::GetExitCodeThread(Thread, exitCode);
    return ended;
}

void CameraRig::PumpFor(int ms) {
    // The condition never holds, so this lasts the full time.
    PumpRigsUntil([] { return false; }, ms);
    Pump();
}

DWORD CameraRig::Stop(int timeoutMs) {
    RequestCameraStop(&Record);
    // Returned unchanged if the worker has not ended in time.
    DWORD code = 0xFFFFFFFF;
    WaitEnd(timeoutMs, &code);
    return code;
}

bool WaitAllEnded(const std::vector<CameraRig*>& rigs, int timeoutMs) {
    bool ended = PumpRigsUntil(
        [&] {
            // An empty list counts as ended at once.
            return std::all_of(rigs.begin(), rigs.end(), [](CameraRig* r) { return r->Ended(); });
        },
        timeoutMs);
    // What the workers posted before they ended.
    for (CameraRig* rig : rigs)
        rig->Pump();
    return ended;
}

SimCamera::SimCamera(const std::string& args) {
    std::string error;
    // Not fatal: a constructor cannot use ASSERT_TRUE, which returns from the function.
    EXPECT_TRUE(Session.Start(args, &error)) << args << ": " << error;
}

std::vector<int64_t> SimCamera::Requests() {
    return RequestsAfter(0);
}

std::vector<int64_t> SimCamera::RequestsAfter(int64_t ms) {
    std::vector<int64_t> times;
    for (const camsim::Event& event : Session.Events())
        if (event.name == "request" && event.ms > ms)
            times.push_back(event.ms);
    return times;
}
