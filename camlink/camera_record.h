// One camera's configuration, window geometry and run-time state, shared by its worker thread
// and the GUI thread. No OS types here: the list code is compiled natively too.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CLumoBufMgr;
class PictureQueue;

// Running's value while the controller has given up on a hung worker: the record is no longer
// in the list and belongs to the worker, which frees it when it finally ends.
constexpr int32_t RUNNING_ABANDONED = 2;

// A camera's settings as the setup dialog edits them, shared by the record and the dialog's
// working copy, so that copies between the two are assignments. The frame-rate limit (the
// record's Speed) stays out: the dialog holds it as the choice of its buttons, and a stored limit
// they do not offer comes back as another. No setting changes while a worker runs, so the fields
// the worker reads need no atomics.
struct CameraSettings {
    std::string Name;
    std::string Description;
    std::string IpAddr;
    std::string Username;
    std::string Password;
    int16_t Port = 0;
    // The Port value as the settings held it, a DWORD of which Port keeps the low 16 bits. It
    // stands for the port while Port is still its low 16 bits, so that a stored port out of
    // range is reported and saved back as it is instead of becoming another port.
    uint32_t StoredPort = 0;
    int32_t FlipV = 0;
    int32_t FlipH = 0;
    int32_t Active = 0;
    int32_t EmbedStatistics = 0;
    int32_t StatisticsTransparent = 0;
    std::string StatisticsFormat;
    uint32_t StatisticsBgColor = 0;
    uint32_t StatisticsTextColor = 0;
};

struct CameraRecord : CameraSettings {
    CameraRecord* Next = nullptr;
    int32_t Number = 0;
    int32_t Speed = 0; // frames per second at most; 0 for no limit
    // The user's choice to record this camera while it runs (Camera > Record).
    int32_t Record = 0;

    // Run-time state. Fields both threads touch are atomics; each has one writer at a time.
    void* Thread = nullptr; // the worker's thread handle while one exists
    std::atomic<int32_t> Running{0};
    std::atomic<int32_t> StopRequest{0};
    std::atomic<int32_t> WindowOpen{0};
    std::atomic<int32_t> Connecting{0};
    std::atomic<int32_t> Suspended{0};
    int32_t RestartCountdown = 0;
    // The camera view's window (an HWND, opaque to the list code) while its camera window is
    // open; the window holds the record, not the other way round.
    void* Window = nullptr;
    // Handed to the worker before it runs, so it needs nothing of the windows above it: the
    // pool of its view (with a reference of the worker's own) and the main window's hidden flag.
    CLumoBufMgr* WorkerPool = nullptr;
    const std::atomic<int32_t>* MainWindowHidden = nullptr;
    // While the camera records: the queue its worker copies each picture into, set and cleared
    // by the GUI thread. The queue outlives every worker that may still see it.
    std::atomic<PictureQueue*> Recording{nullptr};
    // Why the last recording stopped by itself, shown in the picture until the user chooses
    // Record again or the camera starts anew (GUI thread only).
    std::string RecordingProblem;

    int32_t X = 0;
    int32_t Y = 0;
    int32_t Cx = 0;
    int32_t Cy = 0;
    int32_t BorderLeft = 0;
    int32_t BorderRight = 0;
    int32_t BorderTop = 0;
    int32_t BorderBottom = 0;
    int32_t Maximized = 0;
    // A window brought into the camera area's reach was not moved by the user: the settings keep
    // the place it was stored at (StoredX, StoredY) until the user moves it.
    int32_t KeepStoredPlace = 0;
    int32_t StoredX = 0;
    int32_t StoredY = 0;
    std::atomic<int32_t> Minimized{0};
    const char* StatusText = nullptr; // not owned: the camera view keeps the text alive
    int32_t FrameRate = 0;
    std::atomic<int32_t> FrameCount{0};
    int32_t PrevFrameCount = 0;
    int32_t KByteRate = 0;
    std::atomic<int64_t> BytesReceived{0};
    int64_t PrevBytesReceived = 0;
};

static_assert(std::atomic<int64_t>::is_always_lock_free, "the byte total must be one atomic word");
static_assert(std::atomic<int32_t>::is_always_lock_free);

// Why the camera's address cannot be connected to, as its report gives the reason: none at all
// (which would reach this computer), or a port outside 1 to 32767, shown as the settings hold
// it. False, leaving reason alone, when it can be.
bool AddressProblem(const CameraRecord& record, char* reason, size_t size);

// The Port value for the settings: the DWORD it was loaded from while that still stands, else
// Port sign-extended (a port above 32767 is stored negative and comes back by its low 16 bits).
uint32_t PortToStore(const CameraSettings& camera);

// The first record with this number, or null.
CameraRecord* FindCamera(CameraRecord* list, int number);
// The first record with exactly this name, or null.
CameraRecord* FindCameraByName(CameraRecord* list, const std::string& name);
// Deletes every record and leaves the list empty.
void FreeCameras(CameraRecord*& list);
// Links the record behind the last one (or makes it the head of an empty list).
void AppendCamera(CameraRecord*& list, CameraRecord* record);
// Unlinks and deletes the record with this name; false when there is none.
bool RemoveCamera(CameraRecord*& list, const std::string& name);
// Puts a copy of the record (settings, geometry and counters; no run-time links) in its place
// in the list and returns the copy; the original is unlinked and left to its worker.
CameraRecord* ReplaceCamera(CameraRecord*& list, CameraRecord* record);
// The worker's last act on its record: Running goes to 0. Returns true when the controller had
// abandoned the record, which is then the caller's to delete.
bool ReleaseCameraRecord(CameraRecord* record);
// The controller's side of the same hand-over for a worker it gives up on: true when the worker
// ended in the meantime, so the record is the caller's to delete after all.
bool AbandonCameraRecord(CameraRecord* record);
