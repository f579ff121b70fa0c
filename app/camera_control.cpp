// Camera control: starting and stopping the cameras' workers and windows, and the one-second
// tick that turns their counters into rates and restarts cameras that failed.
#include "app/camera_control.h"

#include "app/lumo_services.h"

#include "camlink/buffer_pool.h"
#include "camlink/cam_handle.h"
#include "camlink/camera_messages.h"
#include "camlink/status_text.h"
#include "display/camera_window.h"
#include "display/lumo_view.h"
#include "display/statistics.h"
#include "display/window_messages.h"
#include "framework/frame.h"

namespace {

constexpr int WindowFailedCode = 583;
constexpr int ExitCodeFailedCode = 659;
constexpr int ThreadHangsCode = 676;
constexpr int StartTimerCode = 717;
constexpr int StopTimerCode = 732;
constexpr UINT_PTR CameraTimerId = 1;
constexpr UINT TimerPeriodMs = 1000;
constexpr DWORD StopPollMs = 100;
constexpr int RestartTicks = 4;

bool Selected(const CameraRecord* camera, int number) {
    return number == 0 || camera->Number == number;
}

enum class WaitResult { Ended, Hung, Unknown };

// Polls the worker's exit code until it has one or Running has gone to 0.
WaitResult WaitForWorker(const CameraRecord* camera, int pollLimit) {
    for (int polls = 0;;) {
        DWORD code = 0;
        if (!::GetExitCodeThread(static_cast<HANDLE>(camera->Thread), &code))
            return WaitResult::Unknown;
        if (code != STILL_ACTIVE)
            return WaitResult::Ended;
        if (++polls >= pollLimit)
            return WaitResult::Hung;
        ::Sleep(StopPollMs);
        if (camera->Running != 1)
            return WaitResult::Ended;
    }
}

void CloseThreadHandle(CameraRecord* camera) {
    if (camera->Thread)
        ::CloseHandle(static_cast<HANDLE>(camera->Thread));
    camera->Thread = nullptr;
}

} // namespace

void CCameraControl::StartCameras(int number) {
    if (StopRunning())
        return;
    bool started = false;
    CFrameWnd* lastOpened = nullptr;
    for (CameraRecord* camera = Services.CameraList; camera; camera = camera->Next) {
        if (!camera->Active || camera->Running || !Selected(camera, number))
            continue;
        camera->RestartCountdown = 0;
        camera->FrameRate = 0;
        camera->KByteRate = 0;
        if (!camera->WindowOpen) {
            // Shown without activation: the last one opened is activated below.
            CLumoView* opened = OpenCameraWindow(*camera, Services.MainFrameWindow(), false);
            if (!opened)
                CLumoServices::FatalError(WindowFailedCode, "Failed to create camera window", TRUE);
            started = true;
            lastOpened = opened->GetParentFrame();
        }
        // The previous worker of a failed camera has ended: its handle is no longer needed.
        CloseThreadHandle(camera);
        CLumoView* view = CameraView(*camera);
        if (!view)
            continue;
        Services.BeginRecording(*camera);
        if (!StartCameraWorker(camera, &view->FramePool(), &Services.MainWindowHidden))
            continue;
        started = true;
    }
    // The last one opened is active, as if each had been activated in turn. (A maximised one
    // was activated when it was made.)
    if (lastOpened)
        lastOpened->ActivateFrame(-1);
    if (CWnd* frame = Services.MainFrameWindow(); Services.CameraFrameLess && frame)
        frame->SendMessageToDescendants(WM_CAMERA_APPLY_STYLE, 0, 0, TRUE, TRUE);
    if (started)
        StartTimer();
    Services.UpdateHealth();
}

void CCameraControl::StopCameras(int number) {
    struct UnderWay {
        int& Count;
        explicit UnderWay(int& count) : Count(count) { ++Count; }
        ~UnderWay() { --Count; }
    } underWay(StopsUnderWay);
    // Ask every worker first, so that they end side by side.
    for (CameraRecord* camera = Services.CameraList; camera; camera = camera->Next) {
        if (!camera->Active || !camera->Running || !Selected(camera, number))
            continue;
        RequestCameraStop(camera);
        camera->Connecting = 1;
        if (CLumoView* view = camera->WindowOpen ? CameraView(*camera) : nullptr)
            SendCameraStatus(view->m_hWnd, StatusStopping, camera);
    }
    for (CameraRecord* camera = Services.CameraList; camera; camera = camera->Next) {
        if (!camera->Active || !Selected(camera, number))
            continue;
        WaitResult waited =
            camera->Running ? WaitForWorker(camera, StopPollLimit) : WaitResult::Ended;
        Services.EndRecording(*camera);
        if (waited == WaitResult::Ended) {
            CloseCameraWindow(*camera);
            CloseThreadHandle(camera);
            continue;
        }
        // A worker that may still run keeps its record: the list gets a copy in its place, so a
        // later start or a removal never shares or frees what the worker still reads.
        CameraRecord* abandoned = camera;
        camera = ReplaceCamera(Services.CameraList, abandoned);
        if (waited == WaitResult::Hung)
            CLumoServices::FatalError(ThreadHangsCode, "Thread hangs", FALSE);
        else
            CLumoServices::FatalError(ExitCodeFailedCode, "GetExitCodeThread error", FALSE);
        CloseCameraWindow(*abandoned);
        CloseThreadHandle(abandoned);
        if (AbandonCameraRecord(abandoned))
            delete abandoned; // the worker ended after all, before it could see the hand-over
    }
    Services.UpdateHealth();
    // A failed camera (its window still open) needs the timer for its restart.
    for (CameraRecord* camera = Services.CameraList; camera; camera = camera->Next)
        if (camera->Active && (camera->Running || camera->WindowOpen))
            return;
    StopTimer();
}

void CCameraControl::StartTimer() {
    if (TimerId != 0)
        return;
    HWND window = Services.MainWindow();
    TimerId = ::SetTimer(window, CameraTimerId, TimerPeriodMs, nullptr);
    if (TimerId == 0)
        CLumoServices::FatalError(StartTimerCode, "Start timer error", FALSE);
}

void CCameraControl::StopTimer() {
    if (TimerId == 0)
        return;
    HWND window = Services.MainWindow();
    if (!::KillTimer(window, TimerId))
        CLumoServices::FatalError(StopTimerCode, "Stop timer error", FALSE);
    TimerId = 0;
}

void CCameraControl::TimerTick() {
    std::string& line = Services.StatusBarText;
    line.clear();
    bool lineFinished = false;
    for (CameraRecord* camera = Services.CameraList; camera; camera = camera->Next) {
        if (!camera->Active)
            continue;
        if (CLumoView* view = camera->WindowOpen ? CameraView(*camera) : nullptr)
            view->WatchPicture(*camera);
        Services.WatchRecording(*camera);
        if (camera->Running) {
            int64_t bytes = camera->BytesReceived;
            int32_t frames = camera->FrameCount;
            camera->KByteRate = static_cast<int32_t>((bytes - camera->PrevBytesReceived) / 1000);
            camera->FrameRate = frames - camera->PrevFrameCount;
            camera->PrevBytesReceived = bytes;
            camera->PrevFrameCount = frames;
            if (lineFinished)
                continue;
            if (!line.empty())
                line += "\r\n";
            lineFinished = ::FormatStatistics(*camera, Services.StatusbarFormat.c_str(), line) == 1;
        } else if (camera->WindowOpen && !StopRunning()) {
            if (camera->RestartCountdown == 0) {
                camera->RestartCountdown = RestartTicks;
            } else if (--camera->RestartCountdown == 0 && Services.AutoStart) {
                StartCameras(camera->Number);
            }
        }
    }
    if (NoticeTicks > 0)
        --NoticeTicks;
    else if (!line.empty())
        SetStatusText(line.c_str());
    Services.UpdateHealth();
    Services.RefreshTrayTip();
}

void CCameraControl::ShowNotice(const char* text) {
    constexpr int NoticeHoldTicks = 5;
    SetStatusText(text);
    NoticeTicks = NoticeHoldTicks;
}

void CCameraControl::SetStatusText(const char* text) {
    if (HWND main = Services.MainWindow())
        ::SendMessageA(main, WM_CAMERA_STATUS_LINE, static_cast<WPARAM>(StatusLine::Plain),
                       reinterpret_cast<LPARAM>(text));
}
