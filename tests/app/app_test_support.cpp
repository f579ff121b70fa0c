#include "app_test_support.h"

#include "shell/lumo_app.h"

namespace apptest {

std::string AppKey(const std::string& subkey) {
    std::string path = "Software\\Orvanta\\Lumo";
    if (!subkey.empty())
        path += "\\" + subkey;
    return path;
}

// Creates the key when it is missing and stores the bytes unchecked, so a test can plant a value
// of the wrong type or size. A failed ASSERT leaves only this function; the calling test goes on.
void SetRaw(const std::string& subkey, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, AppKey(subkey).c_str(), 0, nullptr, 0, KEY_WRITE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << subkey;
    EXPECT_EQ(::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS)
        << subkey << " " << name;
    ::RegCloseKey(key);
}

void SetRawDword(const std::string& subkey, const char* name, DWORD value) {
    SetRaw(subkey, name, REG_DWORD, &value, sizeof value);
}

void SetRawDwords(const std::string& subkey, const std::vector<NamedDword>& values) {
    for (const NamedDword& value : values)
        SetRawDword(subkey, value.Name, value.Value);
}

void SetRawString(const std::string& subkey, const char* name, const std::string& value) {
    // A REG_SZ size counts the terminating null, so "ab" is stored as 3 bytes.
    SetRaw(subkey, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// A missing key or value gives false and empty data, since the vector is cleared before anything
// is opened.
bool GetRaw(const std::string& subkey, const char* name, DWORD* type, std::vector<BYTE>* data) {
    data->clear();
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, AppKey(subkey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // The first query passes no buffer and only learns the size; the second fetches the bytes and
    // reports how many it wrote.
    LONG status = ::RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        data->resize(size);
        status = ::RegQueryValueExA(key, name, nullptr, type, data->data(), &size);
        data->resize(size);
    }
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

DWORD GetRawDword(const std::string& subkey, const char* name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_TRUE(GetRaw(subkey, name, &type, &data)) << subkey << " " << name;
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
    // This stays the result when the stored data is not exactly four bytes, so a missing value
    // does not pass for a stored 0.
    DWORD value = 0xDEADBEEF;
    if (data.size() == sizeof value)
        memcpy(&value, data.data(), sizeof value);
    return value;
}

std::vector<std::string> BoxTexts(const std::vector<MessageBoxCall>& boxes) {
    std::vector<std::string> texts;
    for (const MessageBoxCall& box : boxes)
        texts.push_back(box.Text);
    return texts;
}

bool KeyExists(const std::string& subkey) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, AppKey(subkey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

void CreateNestedKey(const std::string& subkey, const std::vector<std::string>& levels) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, AppKey(subkey).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Each level is created relative to the one before, and the parent is closed as soon as the
    // child has been tried. Only one handle is open between steps, and the assertion comes after
    // the close so that a failure leaks none.
    for (const std::string& level : levels) {
        HKEY child = nullptr;
        LONG status = ::RegCreateKeyExA(key, level.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        &child, nullptr);
        ::RegCloseKey(key);
        ASSERT_EQ(status, ERROR_SUCCESS) << level;
        key = child;
    }
    ::RegCloseKey(key);
}

bool CountKey(const std::string& subkey, DWORD* values, DWORD* subkeys) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, AppKey(subkey).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    bool ok = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, subkeys, nullptr, nullptr, values,
                                 nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return ok;
}

void RemoveOrvantaKey() {
    LONG status = ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvanta");
    // A key that was never there is as good as a deleted one. The open below then proves that the
    // whole tree is gone.
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << status;
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvanta", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

// Takes the focus away from the window that has it and gives it back, so that its focus handlers
// run as they would around a real box. Does nothing when no window of this thread has the focus.
void MoveFocusAsABoxDoes(HWND owner) {
    HWND had = ::GetFocus();
    if (!had)
        return;
    HWND box =
        ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
    if (!box)
        return;
    ::SetFocus(box);
    ::DestroyWindow(box);
    // A handler that ran on losing the focus may have destroyed the window.
    if (::IsWindow(had))
        ::SetFocus(had);
}

void AppTest::SetUp() {
    RemoveOrvantaKey();
    theApp.SetRegistryKey("Orvanta");
    // Loaded from the empty registry: no camera of an earlier test counts as loaded.
    theApp.Store.LoadCameras();
    SetMessageBoxHook([this](const MessageBoxCall& call) {
        Boxes.push_back(call);
        MoveFocusAsABoxDoes(call.Owner);
        return DefaultMessageBoxAnswer(call.Type);
    });
}

void AppTest::TearDown() {
    SetMessageBoxHook({});
    theApp.ApplyMainFrameModeHook = nullptr;
    theApp.FailProfileWrite(0);
    // The next test must not find a pointer to a window of this one.
    theApp.m_pMainWnd = nullptr;
    FreeCameras(theApp.CameraList);
}

// Starts image, or this executable when image is empty, with the path of a fresh box log in its
// environment. On success the caller has to close both handles in process; deleting the log is the
// caller's task too.
bool StartRecorded(std::string image, const std::string& arguments, PROCESS_INFORMATION* process,
                   std::string* boxLog) {
    if (image.empty()) {
        char exe[MAX_PATH] = "";
        ::GetModuleFileNameA(nullptr, exe, sizeof exe);
        image = exe;
    }
    char dir[MAX_PATH] = "";
    char log[MAX_PATH] = "";
    ::GetTempPathA(sizeof dir, dir);
    // With 0 as its number the call also creates the file. It is deleted again so that a log found
    // later was written after this point.
    EXPECT_NE(::GetTempFileNameA(dir, "box", 0, log), 0u);
    ::DeleteFileA(log);
    *boxLog = log;

    std::string command = "\"" + image + "\"";
    if (!arguments.empty())
        command += " " + arguments;
    // CreateProcess wants a writable, null-terminated command line, which c_str() does not give.
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    ::SetEnvironmentVariableA("LUMO_MSGBOX_LOG", log);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    BOOL started = ::CreateProcessA(image.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, process);
    ::SetEnvironmentVariableA("LUMO_MSGBOX_LOG", nullptr);
    EXPECT_TRUE(started) << image << " " << ::GetLastError();
    return started;
}

namespace {
// What the enumeration callback needs, passed through its LPARAM. It can live on the caller's
// stack because EnumWindows returns only after the last callback.
struct WindowList {
    DWORD Pid;
    std::vector<ProcessWindow>* Windows;
};
BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam) {
    auto* list = reinterpret_cast<WindowList*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    if (pid == list->Pid) {
        char title[256] = "";
        ::GetWindowTextA(hWnd, title, sizeof title);
        list->Windows->push_back({hWnd, title});
    }
    // Returning FALSE would end the enumeration at this window.
    return TRUE;
}
} // namespace

std::vector<ProcessWindow> ProcessWindows(DWORD pid) {
    std::vector<ProcessWindow> windows;
    WindowList list = {pid, &windows};
    // EnumWindows walks the top-level windows from the top of the z-order down.
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&list));
    return windows;
}

CameraRecord* SaveTurnCamera(int turn, int number) {
    auto* c = new CameraRecord;
    std::string n = std::to_string(number) + "." + std::to_string(turn);
    c->Name = "Cam" + std::to_string(number);
    c->Description = "Description " + n;
    c->IpAddr = "10." + std::to_string(turn) + ".0." + std::to_string(number);
    c->Port = static_cast<int16_t>(8000 + 100 * turn + number);
    c->Username = "user" + n;
    c->Password = "pw" + n;
    c->FlipH = 1;
    c->FlipV = 1;
    c->Speed = turn == 1 ? 5 : 10;
    c->Active = 1;
    c->EmbedStatistics = 1;
    c->StatisticsTransparent = 1;
    c->StatisticsFormat = "%n " + n;
    c->StatisticsBgColor = static_cast<uint32_t>(0x100000 * turn + number);
    c->StatisticsTextColor = static_cast<uint32_t>(0x200000 * turn + number);
    c->X = 10 * turn + number;
    c->Y = 20 * turn + number;
    c->Cx = 300 + 10 * turn + number;
    c->Cy = 200 + 10 * turn + number;
    c->Maximized = 1;
    return c;
}

void MakeSaveTurn(int turn, CameraRecord** list) {
    FreeCameras(*list);
    // Numbering starts at the turn, so turn 1 begins with Cam1 and turn 2 with Cam2: the lists
    // differ in their names as well as their values.
    for (int i = 0; i < SaveTurnCameras; ++i)
        AppendCamera(*list, SaveTurnCamera(turn, turn + i));
}

ChildResult RunChild(const std::string& name, const std::string& arg) {
    ChildResult result;
    PROCESS_INFORMATION process = {};
    std::string log;
    if (!StartRecorded("", "--child=" + name + (arg.empty() ? "" : " " + arg), &process, &log))
        return result;
    // A child that hangs fails the test after 60 seconds instead of blocking the run; the
    // expectation is not fatal, so the handles are still closed.
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0) << name;
    ::GetExitCodeProcess(process.hProcess, &result.ExitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // No log file counts as no box shown, and Boxes stays as it was constructed.
    if (::GetFileAttributesA(log.c_str()) != INVALID_FILE_ATTRIBUTES) {
        EXPECT_TRUE(ReadMessageBoxLog(log.c_str(), &result.Boxes));
    }
    ::DeleteFileA(log.c_str());
    return result;
}

} // namespace apptest
