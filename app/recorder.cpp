#include "app/recorder.h"

#include "app/recording_files.h"
#include "display/snapshot.h"
#include "display/snapshot_name.h"
#include "framework/system_error.h"
#include "framework/winapp.h"

#include <knownfolders.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The writer looks at its queues this often, and at once when a recording begins or ends.
constexpr DWORD PassMs = 100;
// The headers follow the file this often, and what is gathered is written: a killed Lumo leaves
// files readable up to then.
constexpr uint64_t SyncMs = 5000;
constexpr uint64_t RetentionMs = 60 * 60 * 1000;
// A file holds an hour and a little more: it ends with the first picture of the next hour.
constexpr uint32_t TicksPerFps = 3600 + 120;
constexpr int MaxCopies = 100;

// Appends gather in a buffer made once and go to the file in writes of up to 256 KB, which
// under Wine cost the same as a write of a few bytes; a write over bytes already appended (the
// headers) sends what is gathered first.
class FileSink final : public lumo::AviSink {
public:
    static constexpr uint32_t BufferBytes = 256 * 1024;
    HANDLE File = INVALID_HANDLE_VALUE;
    uint64_t End = 0; // what has been appended, written or still in the buffer
    DWORD Error = 0;

    FileSink() : Buffer(new uint8_t[BufferBytes]) {}

    void Open(HANDLE file) {
        File = file;
        End = 0;
        Used = 0;
    }
    bool Append(const void* bytes, uint32_t count) override {
        if (Used + count > BufferBytes && !Flush())
            return false;
        if (count > BufferBytes) {
            if (!Write(End, bytes, count))
                return false;
        } else {
            std::memcpy(Buffer.get() + Used, bytes, count);
            Used += count;
        }
        End += count;
        return true;
    }
    bool WriteAt(uint64_t offset, const void* bytes, uint32_t count) override {
        return Flush() && Write(offset, bytes, count);
    }
    bool Flush() {
        if (Used == 0)
            return true;
        uint32_t used = Used;
        Used = 0;
        return Write(End - used, Buffer.get(), used);
    }

private:
    bool Write(uint64_t offset, const void* bytes, uint32_t count) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD written = 0;
        if (!::WriteFile(File, bytes, count, &written, &at)) {
            Error = ::GetLastError();
            return false;
        }
        if (written != count) {
            Error = ERROR_DISK_FULL;
            return false;
        }
        return true;
    }

    std::unique_ptr<uint8_t[]> Buffer;
    uint32_t Used = 0;
};

int64_t HourOf(const SYSTEMTIME& t) {
    return ((int64_t{t.wYear} * 100 + t.wMonth) * 100 + t.wDay) * 100 + t.wHour;
}

SnapshotTime TimeOf(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

} // namespace

struct CRecorder::Channel {
    std::string Name;
    std::string SafeName;
    PictureQueue Queue;
    // Set by the GUI thread: whether the camera records, counted up at each Begin and End so
    // the writer sees every end, also one followed at once by a new beginning.
    std::atomic<int> Wanted{0};
    std::atomic<uint32_t> Session{0};
    std::atomic<uint32_t> Fps{25};
    std::atomic<uint64_t> EndedMs{0};
    // Set by the writer once the recording stopped by itself; the GUI thread takes it back.
    std::atomic<int> Failed{0};
    std::string ProblemLine;
    std::string ProblemReason;

    // The writer's own.
    uint32_t SeenSession = 0;
    bool Broken = false;
    std::unique_ptr<lumo::AviWriter> Avi;
    FileSink Sink;
    std::wstring Path;
    lumo::AviTimeline Timeline;
    int64_t FileHour = 0;
    int Width = 0;
    int Height = 0;
    uint64_t SyncedMs = 0;
    uint32_t SyncedTicks = 0;
};

CRecorder::CRecorder() = default;

CRecorder::~CRecorder() {
    Shutdown();
    for (auto& slot : Channels)
        delete slot.load();
}

std::string CRecorder::FolderOf(const std::string& setting) {
    if (!setting.empty())
        return setting;
    DWORD error = 0;
    // Only its path: the start touches no folder, and the first file makes what is missing.
    std::wstring videos = UserFolder(FOLDERID_Videos, &error, KF_FLAG_DONT_VERIFY);
    return videos.empty() ? std::string() : AnsiFromWide(videos + L"\\Lumo");
}

void CRecorder::EnsureWriter() {
    if (Writer)
        return;
    Quit = false;
    if (!Wake)
        Wake = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    Writer = ::CreateThread(nullptr, 0, WriterProc, this, 0, nullptr);
}

void CRecorder::Configure(const RecordingSettings& settings) {
    // The shell's folder is looked up here, so the writer thread makes no shell calls.
    std::string folder = FolderOf(settings.Folder);
    {
        std::lock_guard<std::mutex> hold(SettingsLock);
        Settings = settings;
        Settings.Folder = folder;
    }
    SettingsChanged = true;
    EnsureWriter();
    if (Wake)
        ::SetEvent(Wake);
}

PictureQueue* CRecorder::Begin(const std::string& cameraName, int speed) {
    Channel* channel = nullptr;
    int count = ChannelCount.load();
    for (int i = 0; i < count && !channel; ++i)
        if (Channels[i].load()->Name == cameraName)
            channel = Channels[i].load();
    if (!channel) {
        if (count == MaxChannels)
            return nullptr;
        channel = new Channel;
        channel->Name = cameraName;
        channel->SafeName = SnapshotSafeName(cameraName);
        Channels[count].store(channel);
        ChannelCount.store(count + 1);
    }
    if (channel->Wanted.load())
        return &channel->Queue;
    channel->Fps = lumo::RecordingFps(speed);
    channel->Failed = 0;
    channel->Wanted = 1;
    channel->Session.fetch_add(1);
    EnsureWriter();
    if (Wake)
        ::SetEvent(Wake);
    return &channel->Queue;
}

CRecorder::Channel* CRecorder::ChannelOf(PictureQueue* queue) const {
    int count = ChannelCount.load();
    for (int i = 0; i < count; ++i)
        if (&Channels[i].load()->Queue == queue)
            return Channels[i].load();
    return nullptr;
}

void CRecorder::End(PictureQueue* queue) {
    Channel* channel = ChannelOf(queue);
    if (!channel || !channel->Wanted.load())
        return;
    channel->EndedMs = ::GetTickCount64();
    channel->Wanted = 0;
    channel->Session.fetch_add(1);
    if (Wake)
        ::SetEvent(Wake);
}

bool CRecorder::TakeProblem(PictureQueue* queue, std::string& line, std::string& reason) {
    Channel* channel = ChannelOf(queue);
    if (!channel || !channel->Failed.load(std::memory_order_acquire))
        return false;
    line = channel->ProblemLine;
    reason = channel->ProblemReason;
    channel->Failed.store(0);
    return true;
}

void CRecorder::Shutdown() {
    if (!Writer)
        return;
    Quit = true;
    ::SetEvent(Wake);
    ::WaitForSingleObject(Writer, 30000);
    ::CloseHandle(Writer);
    Writer = nullptr;
}

DWORD WINAPI CRecorder::WriterProc(LPVOID self) {
    static_cast<CRecorder*>(self)->Run();
    return 0;
}

void CRecorder::Run() {
    // Below the workers and the GUI thread: the disk can wait, a picture cannot.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    while (!Quit.load()) {
        ::WaitForSingleObject(Wake, PassMs);
        Pass(false);
    }
    Pass(true);
}

void CRecorder::Pass(bool last) {
    uint64_t nowMs = ::GetTickCount64();
    if (SettingsChanged.exchange(false)) {
        std::lock_guard<std::mutex> hold(SettingsLock);
        InUse = Settings;
        Folder = WideFromAnsi(InUse.Folder);
        NextRetentionMs = nowMs;
    }
    SYSTEMTIME local;
    ::GetLocalTime(&local);
    int64_t hour = HourOf(local);
    int count = ChannelCount.load();
    for (int i = 0; i < count; ++i)
        Serve(*Channels[i].load(), nowMs, hour, last);
    if (!last && !Folder.empty() && nowMs >= NextRetentionMs) {
        NextRetentionMs = nowMs + RetentionMs;
        RemoveOldFiles();
    }
}

void CRecorder::Serve(Channel& channel, uint64_t nowMs, int64_t hour, bool last) {
    uint32_t session = channel.Session.load();
    if (session != channel.SeenSession) {
        // What the ended recording queued belongs to its file.
        if (!channel.Broken)
            WriteQueued(channel, hour);
        CloseFile(channel, channel.EndedMs.load());
        channel.Broken = false;
        channel.SeenSession = session;
    }
    if (!channel.Wanted.load() || channel.Broken) {
        while (channel.Queue.Front())
            channel.Queue.Pop();
        return;
    }
    WriteQueued(channel, hour);
    if (last) {
        CloseFile(channel, nowMs);
    } else if (channel.Avi && channel.Sink.File != INVALID_HANDLE_VALUE &&
               nowMs - channel.SyncedMs >= SyncMs && channel.Avi->Ticks() != channel.SyncedTicks) {
        channel.SyncedMs = nowMs;
        channel.SyncedTicks = channel.Avi->Ticks();
        if (!channel.Avi->Sync())
            Fail(channel, AnsiFromWide(channel.Path), channel.Sink.Error);
    }
}

void CRecorder::WriteQueued(Channel& channel, int64_t hour) {
    while (const QueuedPicture* picture = channel.Queue.Front()) {
        if (!channel.Broken)
            WritePicture(channel, *picture, hour);
        channel.Queue.Pop();
    }
}

void CRecorder::WritePicture(Channel& channel, const QueuedPicture& picture, int64_t hour) {
    int width = 0;
    int height = 0;
    if (!lumo::JpegPictureSize(picture.Data, static_cast<size_t>(picture.Length), &width, &height))
        return; // the view drops it too
    auto length = static_cast<uint32_t>(picture.Length);
    bool open = channel.Sink.File != INVALID_HANDLE_VALUE;
    if (open && (hour != channel.FileHour || width != channel.Width || height != channel.Height))
        CloseFile(channel, picture.ArrivedMs);
    if (channel.Sink.File == INVALID_HANDLE_VALUE) {
        if (!OpenFile(channel, picture.ArrivedMs, width, height))
            return;
        channel.FileHour = hour;
    }
    int64_t holds = channel.Timeline.Place(picture.ArrivedMs);
    if (holds < 0)
        return; // faster than the file's rate: this picture is not needed
    if (!channel.Avi->Fits(length, static_cast<uint32_t>(holds))) {
        CloseFile(channel, picture.ArrivedMs);
        if (!OpenFile(channel, picture.ArrivedMs, width, height))
            return;
        channel.FileHour = hour;
        holds = channel.Timeline.Place(picture.ArrivedMs);
    }
    for (int64_t i = 0; i < holds; ++i)
        if (!channel.Avi->AddHold())
            return Fail(channel, AnsiFromWide(channel.Path), channel.Sink.Error);
    if (!channel.Avi->AddPicture(picture.Data, length))
        Fail(channel, AnsiFromWide(channel.Path), channel.Sink.Error);
}

bool CRecorder::OpenFile(Channel& channel, uint64_t firstMs, int width, int height) {
    if (Folder.empty()) {
        Fail(channel, "no Videos folder", ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::wstring folder = Folder + L'\\' + WideComponent(channel.SafeName);
    for (const std::wstring& path : {Folder, folder})
        if (DWORD error = MakeFolder(path)) {
            Fail(channel, "cannot make the folder " + AnsiFromWide(path), error);
            return false;
        }
    uint32_t fps = channel.Fps.load();
    if (!channel.Avi || channel.Avi->Capacity() < fps * TicksPerFps)
        channel.Avi = std::make_unique<lumo::AviWriter>(fps * TicksPerFps);
    SYSTEMTIME local;
    ::GetLocalTime(&local);
    for (int copy = 1; copy <= MaxCopies; ++copy) {
        std::wstring path =
            folder + L'\\' +
            WideComponent(lumo::RecordingFileName(channel.SafeName, TimeOf(local), copy));
        // Others may read it while it grows (a player), but the retention cannot remove it.
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            Fail(channel, AnsiFromWide(path), error);
            return false;
        }
        channel.Sink.Open(file);
        channel.Path = path;
        channel.Width = width;
        channel.Height = height;
        channel.SyncedMs = ::GetTickCount64();
        channel.SyncedTicks = 0;
        channel.Timeline.Start(firstMs, fps);
        if (!channel.Avi->Begin(channel.Sink, width, height, fps)) {
            Fail(channel, AnsiFromWide(path), channel.Sink.Error);
            return false;
        }
        return true;
    }
    Fail(channel, AnsiFromWide(folder), ERROR_FILE_EXISTS);
    return false;
}

void CRecorder::CloseFile(Channel& channel, uint64_t endMs) {
    if (channel.Sink.File == INVALID_HANDLE_VALUE)
        return;
    int64_t holds = channel.Timeline.HoldUntil(endMs);
    for (int64_t i = 0; i < holds && channel.Avi->Fits(0); ++i)
        if (!channel.Avi->AddHold())
            return Fail(channel, AnsiFromWide(channel.Path), channel.Sink.Error);
    if (!channel.Avi->Finish())
        return Fail(channel, AnsiFromWide(channel.Path), channel.Sink.Error);
    ::CloseHandle(channel.Sink.File);
    channel.Sink.File = INVALID_HANDLE_VALUE;
    FilesFinished.fetch_add(1);
}

void CRecorder::Fail(Channel& channel, const std::string& what, DWORD error) {
    if (channel.Sink.File != INVALID_HANDLE_VALUE) {
        // What the last sync described stays readable.
        ::CloseHandle(channel.Sink.File);
        channel.Sink.File = INVALID_HANDLE_VALUE;
    }
    channel.Broken = true;
    if (channel.Failed.load(std::memory_order_acquire))
        return; // the GUI thread has not taken the one before
    channel.ProblemReason = SystemErrorLine(error);
    channel.ProblemLine =
        "Recording of \"" + channel.Name + "\" stopped: " + what + ": " + channel.ProblemReason;
    channel.Failed.store(1, std::memory_order_release);
}

// Only files named as recordings are named, inside the folder of a camera (named as a camera's
// folder is): nothing else in the folder is ever touched.
void CRecorder::RemoveOldFiles() {
    struct Found {
        std::wstring Path;
    };
    std::vector<lumo::RecordingFile> files;
    std::vector<Found> paths;
    WIN32_FIND_DATAW folderData;
    HANDLE folders = ::FindFirstFileW((Folder + L"\\*").c_str(), &folderData);
    if (folders == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = folderData.cFileName;
        if (!(folderData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." ||
            name == L"..")
            continue;
        std::string safeName = AnsiFromWide(name);
        if (SnapshotSafeName(safeName) != safeName)
            continue;
        std::wstring folder = Folder + L'\\' + name;
        WIN32_FIND_DATAW fileData;
        HANDLE found = ::FindFirstFileW((folder + L"\\*.avi").c_str(), &fileData);
        if (found == INVALID_HANDLE_VALUE)
            continue;
        do {
            SnapshotTime time;
            if ((fileData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                !lumo::ParseRecordingFileName(safeName, AnsiFromWide(fileData.cFileName), &time))
                continue;
            uint64_t bytes = (uint64_t{fileData.nFileSizeHigh} << 32) | fileData.nFileSizeLow;
            files.push_back({lumo::MinutesOf(time), bytes});
            paths.push_back({folder + L'\\' + fileData.cFileName});
        } while (::FindNextFileW(found, &fileData));
        ::FindClose(found);
    } while (::FindNextFileW(folders, &folderData));
    ::FindClose(folders);

    SYSTEMTIME local;
    ::GetLocalTime(&local);
    uint64_t space = static_cast<uint64_t>(InUse.SpaceGB) * 1000 * 1000 * 1000;
    // A file being written cannot be removed (it is not shared for that) and stays.
    for (size_t i : lumo::FilesToRemove(files, lumo::MinutesOf(TimeOf(local)), InUse.Days, space))
        ::DeleteFileW(paths[i].Path.c_str());
}
