// Recording: the pictures of the cameras that record, written as the cameras sent them into
// Motion-JPEG AVI files by one writer thread, never by the GUI thread or a camera's worker.
// Each recording camera has a channel: the queue its worker fills (camlink/picture_queue.h)
// and the file the writer makes of it, a new one every hour.
#pragma once

#include "app/avi_writer.h"
#include "camlink/picture_queue.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// Where recordings go and how long they stay, as the Recording dialog edits them.
struct RecordingSettings {
    std::string Folder; // empty: Lumo in the user's Videos folder
    int32_t Days = 7;
    int32_t SpaceGB = 20;
};
// The bounds the Recording dialog checks, also the bounds of the values read from the registry.
constexpr int MaxRecordingDays = 3650;
constexpr int MaxRecordingSpaceGB = 100000;

class CRecorder {
public:
    CRecorder();
    ~CRecorder();
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // The folder the setting stands for.
    static std::string FolderOf(const std::string& setting);

    // New settings (from the GUI thread): they apply to the next file, and the retention runs at
    // once (and then every hour) on the writer thread.
    void Configure(const RecordingSettings& settings);
    // Starts the camera's recording and gives the queue its worker is to fill; null when there
    // is no room for another channel. A camera keeps its channel (by name) while Lumo runs.
    PictureQueue* Begin(const std::string& cameraName, int speed);
    // Ends the recording of the queue: what it holds is written, and its file finished.
    void End(PictureQueue* queue);
    // Once for a recording that stopped by itself (its file could not be written): true, with
    // the line for the status bar and the shorter reason for the picture.
    bool TakeProblem(PictureQueue* queue, std::string& line, std::string& reason);
    // Finishes every file and ends the writer thread; recording can begin again afterwards.
    void Shutdown();

    // Files finished, for the tests.
    std::atomic<int> FilesFinished{0};

private:
    struct Channel;
    static constexpr int MaxChannels = 1024;

    static DWORD WINAPI WriterProc(LPVOID self);
    void Run();
    void Pass(bool last);
    void Serve(Channel& channel, uint64_t nowMs, int64_t hour, bool last);
    void WriteQueued(Channel& channel, int64_t hour);
    void WritePicture(Channel& channel, const QueuedPicture& picture, int64_t hour);
    bool OpenFile(Channel& channel, uint64_t firstMs, int width, int height);
    void CloseFile(Channel& channel, uint64_t endMs);
    void Fail(Channel& channel, const std::string& what, DWORD error);
    void RemoveOldFiles();
    Channel* ChannelOf(PictureQueue* queue) const;
    void EnsureWriter();

    std::atomic<Channel*> Channels[MaxChannels] = {};
    std::atomic<int> ChannelCount{0};
    HANDLE Writer = nullptr;
    HANDLE Wake = nullptr;
    std::atomic<bool> Quit{false};
    // The settings are handed over under this lock, looked at by the writer only when
    // SettingsChanged says so: never once a picture.
    std::mutex SettingsLock;
    RecordingSettings Settings;
    std::atomic<bool> SettingsChanged{false};
    // The writer's own copy.
    RecordingSettings InUse;
    std::wstring Folder;
    uint64_t NextRetentionMs = 0;
};
