// Camera control: starting and stopping the cameras' workers and windows, and the one-second
// tick that turns their counters into rates and restarts cameras that failed.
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

void CLumoServices::StartCameras(int number) {
    if (StopRunning())
        return;
    bool started = false;
    CFrameWnd* lastOpened = nullptr;
    for (CameraRecord* camera = CameraList; camera; camera = camera->Next) {
        if (!camera->Active || camera->Running || !Selected(camera, number))
            continue;
        camera->RestartCountdown = 0;
        camera->FrameRate = 0;
        camera->KByteRate = 0;
        if (!camera->WindowOpen) {
            // Shown without activation: the last one opened is activated below.
            CLumoView* opened = OpenCameraWindow(*camera, *this, false);
            if (!opened)
                FatalError(WindowFailedCode, "Failed to create camera window", TRUE);
            started = true;
            lastOpened = opened->GetParentFrame();
        }
        // The previous worker of a failed camera has ended: its handle is no longer needed.
        CloseThreadHandle(camera);
        CLumoView* view = CameraView(*camera);
        if (!view)
            continue;
        BeginRecording(*camera);
        if (!StartCameraWorker(camera, &view->FramePool(), &MainWindowHidden))
            continue;
        started = true;
    }
    // The last one opened is active, as if each had been activated in turn. (A maximised one
    // was activated when it was made.)
    if (lastOpened)
        lastOpened->ActivateFrame(-1);
    if (CWnd* frame = MainFrameWindow(); CameraFrameLess && frame)
        frame->SendMessageToDescendants(WM_CAMERA_APPLY_STYLE, 0, 0, TRUE, TRUE);
    if (started)
        StartTimer();
    UpdateHealth();
}

void CLumoServices::StopCameras(int number) {
    struct UnderWay {
        int& Count;
        explicit UnderWay(int& count) : Count(count) { ++Count; }
        ~UnderWay() { --Count; }
    } underWay(StopsUnderWay);
    // Ask every worker first, so that they end side by side.
    for (CameraRecord* camera = CameraList; camera; camera = camera->Next) {
        if (!camera->Active || !camera->Running || !Selected(camera, number))
            continue;
        RequestCameraStop(camera);
        camera->Connecting = 1;
        if (CLumoView* view = camera->WindowOpen ? CameraView(*camera) : nullptr)
            SendCameraStatus(view->m_hWnd, StatusStopping, camera);
    }
    for (CameraRecord* camera = CameraList; camera; camera = camera->Next) {
        if (!camera->Active || !Selected(camera, number))
            continue;
        WaitResult waited =
            camera->Running ? WaitForWorker(camera, StopPollLimit) : WaitResult::Ended;
        EndRecording(*camera);
        if (waited == WaitResult::Ended) {
            CloseCameraWindow(*camera);
            CloseThreadHandle(camera);
            continue;
        }
        // A worker that may still run keeps its record: the list gets a copy in its place, so a
        // later start or a removal never shares or frees what the worker still reads.
        CameraRecord* abandoned = camera;
        camera = ReplaceCamera(CameraList, abandoned);
        if (waited == WaitResult::Hung)
            FatalError(ThreadHangsCode, "Thread hangs", FALSE);
        else
            FatalError(ExitCodeFailedCode, "GetExitCodeThread error", FALSE);
        CloseCameraWindow(*abandoned);
        CloseThreadHandle(abandoned);
        if (AbandonCameraRecord(abandoned))
            delete abandoned; // the worker ended after all, before it could see the hand-over
    }
    UpdateHealth();
    // A failed camera (its window still open) needs the timer for its restart.
    for (CameraRecord* camera = CameraList; camera; camera = camera->Next)
        if (camera->Active && (camera->Running || camera->WindowOpen))
            return;
    StopTimer();
}

void CLumoServices::StartTimer() {
    if (TimerId != 0)
        return;
    HWND window = MainWindow();
    TimerId = ::SetTimer(window, CameraTimerId, TimerPeriodMs, nullptr);
    if (TimerId == 0)
        FatalError(StartTimerCode, "Start timer error", FALSE);
}

void CLumoServices::StopTimer() {
    if (TimerId == 0)
        return;
    HWND window = MainWindow();
    if (!::KillTimer(window, TimerId))
        FatalError(StopTimerCode, "Stop timer error", FALSE);
    TimerId = 0;
}

void CLumoServices::TimerTick() {
    StatusBarText.clear();
    bool lineFinished = false;
    for (CameraRecord* camera = CameraList; camera; camera = camera->Next) {
        if (!camera->Active)
            continue;
        if (CLumoView* view = camera->WindowOpen ? CameraView(*camera) : nullptr)
            view->WatchPicture(*camera);
        WatchRecording(*camera);
        if (camera->Running) {
            int64_t bytes = camera->BytesReceived;
            int32_t frames = camera->FrameCount;
            camera->KByteRate = static_cast<int32_t>((bytes - camera->PrevBytesReceived) / 1000);
            camera->FrameRate = frames - camera->PrevFrameCount;
            camera->PrevBytesReceived = bytes;
            camera->PrevFrameCount = frames;
            if (lineFinished)
                continue;
            if (!StatusBarText.empty())
                StatusBarText += "\r\n";
            lineFinished = FormatStatistics(camera, StatusbarFormat.c_str(), StatusBarText) == 1;
        } else if (camera->WindowOpen && !StopRunning()) {
            if (camera->RestartCountdown == 0) {
                camera->RestartCountdown = RestartTicks;
            } else if (--camera->RestartCountdown == 0 && AutoStart) {
                StartCameras(camera->Number);
            }
        }
    }
    if (NoticeTicks > 0)
        --NoticeTicks;
    else if (!StatusBarText.empty())
        SetStatusText(StatusBarText.c_str());
    UpdateHealth();
    RefreshTrayTip();
}

int CLumoServices::FormatStatistics(const CameraRecord* camera, const char* format,
                                    std::string& out) const {
    return ::FormatStatistics(*camera, format, out);
}

void CLumoServices::BeginRecording(CameraRecord& camera) {
    if (!camera.Record || camera.Recording.load())
        return;
    camera.RecordingProblem.clear();
    camera.Recording.store(Recorder.Begin(camera.Name, camera.Speed));
}

void CLumoServices::EndRecording(CameraRecord& camera) {
    if (PictureQueue* queue = camera.Recording.exchange(nullptr))
        Recorder.End(queue);
}

void CLumoServices::WatchRecording(CameraRecord& camera) {
    PictureQueue* queue = camera.Recording.load();
    std::string line;
    std::string reason;
    if (!queue || !Recorder.TakeProblem(queue, line, reason))
        return;
    EndRecording(camera);
    camera.RecordingProblem = "Not recording: " + reason;
    ShowNotice(line.c_str());
    if (CLumoView* view = camera.WindowOpen ? CameraView(camera) : nullptr)
        view->Invalidate(FALSE);
}

void CLumoServices::ToggleRecording(CameraRecord& camera) {
    camera.Record = camera.Record ? 0 : 1;
    camera.RecordingProblem.clear();
    if (!camera.Record)
        EndRecording(camera);
    else if (camera.Running == 1)
        BeginRecording(camera);
    if (CLumoView* view = camera.WindowOpen ? CameraView(camera) : nullptr)
        view->Invalidate(FALSE);
}

void CLumoServices::ApplyRecordingSettings() {
    if (RecordingDays < 1 || RecordingDays > MaxRecordingDays)
        RecordingDays = 7;
    if (RecordingSpaceGB < 1 || RecordingSpaceGB > MaxRecordingSpaceGB)
        RecordingSpaceGB = 20;
    Recorder.Configure({RecordingFolder, RecordingDays, RecordingSpaceGB});
}
