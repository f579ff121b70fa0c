// Snapshots in the started application: the Ins key, the Camera menu and the camera-area popup
// save the active camera's picture, as camsim sent it, into a Pictures folder of the test's own.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "display/camera_window.h"
#include "display/full_screen.h"
#include "camlink/buffer_pool.h"
#include "camlink/camera_messages.h"
#include "display/frame_counters.h"
#include "display/lumo_view.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mainwndtest {
namespace {

constexpr char ShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr char PicturesValue[] = "My Pictures";

void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "\\" + name;
            ::SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                ::DeleteFileA(child.c_str());
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryA(path.c_str());
}

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The user's Pictures folder moved to a folder of the test's own while it lives: the shell reads
// it from the user's shell folders in the registry.
class OwnPicturesFolder {
public:
    OwnPicturesFolder() {
        char temp[MAX_PATH];
        ::GetTempPathA(sizeof temp, temp);
        Path = std::string(temp) + "lumo-pictures-" + std::to_string(::GetCurrentProcessId());
        RemoveTree(Path);
        ::CreateDirectoryA(Path.c_str(), nullptr);
        HKEY key = nullptr;
        ::RegCreateKeyExA(HKEY_CURRENT_USER, ShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr);
        Key = key;
        char old[1024];
        DWORD size = sizeof old;
        DWORD type = 0;
        if (::RegQueryValueExA(Key, PicturesValue, nullptr, &type, reinterpret_cast<BYTE*>(old),
                               &size) == ERROR_SUCCESS) {
            Old.assign(old, size);
            OldType = type;
            HadOld = true;
        }
        PointAt(Path);
    }
    ~OwnPicturesFolder() {
        if (HadOld)
            ::RegSetValueExA(Key, PicturesValue, 0, OldType,
                             reinterpret_cast<const BYTE*>(Old.data()),
                             static_cast<DWORD>(Old.size()));
        else
            ::RegDeleteValueA(Key, PicturesValue);
        ::RegCloseKey(Key);
        RemoveTree(Path);
    }
    void PointAt(const std::string& path) {
        ::RegSetValueExA(Key, PicturesValue, 0, REG_EXPAND_SZ,
                         reinterpret_cast<const BYTE*>(path.c_str()),
                         static_cast<DWORD>(path.size() + 1));
    }
    OwnPicturesFolder(const OwnPicturesFolder&) = delete;
    OwnPicturesFolder& operator=(const OwnPicturesFolder&) = delete;

    std::string Path;

private:
    HKEY Key = nullptr;
    std::string Old;
    DWORD OldType = REG_EXPAND_SZ;
    bool HadOld = false;
};

class Snapshot : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        std::string error;
        ASSERT_TRUE(Sim.Start("--count 1 --size 160x120 --fps-cap 4 --name Yard", &error)) << error;
        ASSERT_NE(Start(), nullptr);
        Camera = AddSimCamera(1, Sim.Port(0));
        Camera->Name = "Yard";
        theApp.BuildCameraMenus();
    }
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }

    // Handles messages until condition holds; the bytes of every picture the camera's view
    // decodes are noted as they arrive, before the view hands their buffer back.
    bool PumpNotingPictures(const std::function<bool()>& condition) {
        return PumpUntil(condition, 20000, [this](MSG* msg) {
            if (msg->message != WM_CAMERA_FRAME || !CameraView(*Camera) ||
                msg->hwnd != CameraView(*Camera)->m_hWnd)
                return AsTheProgram(msg);
            auto* buffer = reinterpret_cast<FrameBuffer*>(msg->wParam);
            std::vector<uint8_t> bytes(buffer->Data, buffer->Data + buffer->Length);
            int64_t decoded = ViewFrameCounters().Decoded.load();
            std::string before = LocalStamp();
            ::DispatchMessageA(msg);
            if (ViewFrameCounters().Decoded.load() != decoded) {
                Shown = std::move(bytes);
                ++ShownCount;
                ShownAt = {before, LocalStamp()};
                ShownTick = ::GetTickCount64();
            }
            return TRUE;
        });
    }
    std::string StatusLine() { return theApp.MainFrame->StatusBar.GetPaneText(0); }
    // The local time as a snapshot's name gives it.
    static std::string LocalStamp() {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d-%02d-%02d", now.wYear, now.wMonth,
                      now.wDay, now.wHour, now.wMinute, now.wSecond);
        return stamp;
    }
    std::string CameraFolder() const { return Pictures.Path + "\\Lumo\\Yard"; }

    OwnPicturesFolder Pictures;
    camsim::Session Sim;
    CameraRecord* Camera = nullptr;
    std::vector<uint8_t> Shown;
    int ShownCount = 0;
    // The local second just before and just after the last shown picture was handled, and the
    // tick count then.
    std::vector<std::string> ShownAt;
    ULONGLONG ShownTick = 0;
};

// Ins as the keyboard gives it to the camera window: the main window's accelerator.
void PressInsert(HWND window) {
    MSG msg = {};
    msg.hwnd = window;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_INSERT;
    msg.lParam = 1 | (::MapVirtualKeyA(VK_INSERT, MAPVK_VK_TO_VSC) << 16) | (1 << 24);
    ASSERT_TRUE(AsTheProgram(&msg)) << "Ins is not the main window's key";
}

TEST_F(Snapshot, SavesTheShownPictureAsTheCameraSentItOnceForEachCommand) {
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpNotingPictures([&] { return ShownCount >= 2; }));

    // The key, the Camera menu's item and the popup's, one after the other without a message in
    // between: the same picture three times, in three files.
    PressInsert(CameraView(*Camera)->m_hWnd);
    std::string first = StatusLine();
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_CAMERA_SNAPSHOT, 0);
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_COMMAND, ID_POPUP_SNAPSHOT, 0);
    std::string last = StatusLine();

    std::vector<std::string> files = FilesIn(CameraFolder());
    ASSERT_EQ(files.size(), 3u) << first;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(file.rfind("Yard 20", 0), 0u);
        EXPECT_TRUE(ReadFile(CameraFolder() + "\\" + file) == Shown)
            << "not the picture last shown";
    }
    // Within one second the names get copy numbers; each file names the second it was made in.
    std::string stamp = files[0].substr(0, files[0].size() - 4);
    if (files[2].rfind(stamp, 0) == 0) {
        EXPECT_EQ(files, (std::vector<std::string>{stamp + ".jpg", stamp + " (2).jpg",
                                                   stamp + " (3).jpg"}));
    }
    EXPECT_EQ(first.rfind("Snapshot saved: " + CameraFolder() + "\\Yard 20", 0), 0u) << first;
    EXPECT_NE(last, first);
    // The camera sent these very bytes: camsim logged a picture of that length.
    std::string length = std::to_string(Shown.size());
    EXPECT_TRUE(Sim.WaitFor(
        [&](const camsim::Event& e) {
            return e.name == "picture" && e.args.size() >= 2 && e.args[1] == length;
        },
        20000));

    // The notice stays a few ticks before the statistics line takes the bar back.
    theApp.StatusbarFormat = "stats";
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_TIMER, 1, 0);
    EXPECT_EQ(StatusLine(), last);
    EXPECT_TRUE(PumpUntil([&] { return StatusLine() == "stats"; }));
}

// A camera that sends one picture and then nothing: a snapshot taken seconds later is named
// with the second the picture came, and the status line says how old it is; a young picture's
// line says nothing of its age.
TEST_F(Snapshot, AnOldPictureIsNamedWhenItCameAndTheLineSaysItsAge) {
    camsim::Session stalling;
    std::string error;
    ASSERT_TRUE(stalling.Start("--size 160x120 --fault half-header --fault-after 1", &error))
        << error;
    Camera->Port = static_cast<int16_t>(stalling.Port(0));
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpNotingPictures([&] { return ShownCount >= 1; }));
    PressInsert(CameraView(*Camera)->m_hWnd);
    std::string young = StatusLine();
    EXPECT_EQ(young.find(" old)"), std::string::npos) << young;
    ASSERT_EQ(FilesIn(CameraFolder()).size(), 1u) << young;
    ::DeleteFileA((CameraFolder() + "\\" + FilesIn(CameraFolder())[0]).c_str());

    // More than five seconds later, the camera still silent (its worker gives up after ten).
    ASSERT_TRUE(PumpNotingPictures([&] { return ::GetTickCount64() - ShownTick > 5500; }));
    ASSERT_EQ(ShownCount, 1);
    PressInsert(CameraView(*Camera)->m_hWnd);
    ULONGLONG age = (::GetTickCount64() - ShownTick) / 1000;
    std::string line = StatusLine();
    std::vector<std::string> files = FilesIn(CameraFolder());
    ASSERT_EQ(files.size(), 1u) << line;
    EXPECT_TRUE(files[0] == "Yard " + ShownAt[0] + ".jpg" ||
                files[0] == "Yard " + ShownAt[1] + ".jpg")
        << files[0] << " for a picture of " << ShownAt[0];
    EXPECT_TRUE(ReadFile(CameraFolder() + "\\" + files[0]) == Shown);
    std::string saved = "Snapshot saved: " + CameraFolder() + "\\" + files[0];
    // The view and the test see the picture come and the key within the same moments, give or
    // take the rounding of a second.
    bool ageSaid = false;
    for (ULONGLONG said : {age - 1, age, age + 1})
        ageSaid |= line == saved + " (picture " + std::to_string(said) + " s old)";
    EXPECT_TRUE(ageSaid) << line << " for a picture " << age << " s old";
}

TEST_F(Snapshot, WithoutAPictureNothingIsSavedAndTheBarSaysWhy) {
    // A camera whose window is open and that has sent nothing: its port refuses.
    Camera->Port = static_cast<int16_t>(Sim.Port(0));
    Sim.Stop();
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpUntil([&] { return Camera->Running == 0; }));
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_CAMERA_SNAPSHOT, 0);
    EXPECT_EQ(StatusLine(), "Snapshot of \"Yard\": no picture yet");
    EXPECT_EQ(::GetFileAttributesA((Pictures.Path + "\\Lumo").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Snapshot, AFolderThatCannotBeMadeOrWrittenLosesNothingElse) {
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpNotingPictures([&] { return ShownCount >= 1; }));

    // A file where the program's folder would be.
    std::string lumo = Pictures.Path + "\\Lumo";
    { std::ofstream(lumo) << "not a folder"; }
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_CAMERA_SNAPSHOT, 0);
    std::string line = StatusLine();
    EXPECT_EQ(line.rfind("Snapshot not saved: cannot make the folder " + lumo + ": ", 0), 0u)
        << line;
    EXPECT_GT(line.size(), ("Snapshot not saved: cannot make the folder " + lumo + ": ").size());
    ::DeleteFileA(lumo.c_str());

    // A Pictures folder that even this user cannot write to: the kernel's own, through the
    // drive that Wine gives the whole file system (the read-only attribute of a folder stops
    // nobody, on Windows as under Wine).
    Pictures.PointAt("Z:\\sys\\kernel");
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_CAMERA_SNAPSHOT, 0);
    line = StatusLine();
    std::string reason = "Snapshot not saved: cannot make the folder Z:\\sys\\kernel\\Lumo: ";
    EXPECT_EQ(line.rfind(reason, 0), 0u) << line;
    EXPECT_GT(line.size(), reason.size()) << "no reason given";
    EXPECT_EQ(::GetFileAttributesA("Z:\\sys\\kernel\\Lumo"), INVALID_FILE_ATTRIBUTES);

    // The camera goes on as before, and the next snapshot where there is room is whole.
    int shown = ShownCount;
    EXPECT_TRUE(PumpNotingPictures([&] { return ShownCount > shown + 1; }));
    EXPECT_EQ(Camera->Running, 1);
    EXPECT_EQ(Camera->WindowOpen, 1);
    Pictures.PointAt(Pictures.Path);
    ::SendMessageA(theApp.MainFrame->m_hWnd, WM_COMMAND, ID_CAMERA_SNAPSHOT, 0);
    std::vector<std::string> files = FilesIn(CameraFolder());
    ASSERT_EQ(files.size(), 1u) << StatusLine();
    EXPECT_TRUE(ReadFile(CameraFolder() + "\\" + files[0]) == Shown);
}

// Full screen hides the status bar: a line in the picture says what became of the snapshot, of
// the camera shown there, which the arrows chose without activating its window.
TEST_F(Snapshot, InFullScreenALineInThePictureSaysWhatBecameOfIt) {
    CameraRecord* door = AddSimCamera(2, Sim.Port(0));
    door->Name = "Door";
    theApp.BuildCameraMenus();
    theApp.Control.StartCameras(0);
    ASSERT_TRUE(PumpNotingPictures([&] { return ShownCount >= 1 && door->FrameCount > 0; }));
    // Yard's window is the active one, Door the one shown.
    ::SendMessageA(theApp.MainFrame->m_hWndMDIClient, WM_MDIACTIVATE,
                   reinterpret_cast<WPARAM>(CameraView(*Camera)->GetParentFrame()->m_hWnd), 0);
    ASSERT_TRUE(BeginFullScreen(*CameraView(*Camera)));
    HWND full = CameraView(*Camera)->FullScreen;
    ::PostMessageA(full, WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_TRUE(
        PumpUntil([&] { return FullScreenView() == CameraView(*door); }, 20000, AsTheProgram));

    PressInsert(full);
    std::string line = FullScreenNotice();
    std::string doorFolder = Pictures.Path + "\\Lumo\\Door";
    EXPECT_EQ(line.rfind("Snapshot saved: " + doorFolder + "\\Door 20", 0), 0u) << line;
    EXPECT_EQ(FilesIn(doorFolder).size(), 1u);
    EXPECT_TRUE(FilesIn(CameraFolder()).empty());

    Pictures.PointAt("Z:\\sys\\kernel");
    PressInsert(full);
    line = FullScreenNotice();
    EXPECT_EQ(line.rfind("Snapshot not saved: ", 0), 0u) << line;
    EndFullScreen();
}

} // namespace
} // namespace mainwndtest
