// Shared pieces of the application tests: raw registry access below the profile's key, a
// fixture that starts from a removed Orvanta key, and child runs for paths that end the process.
#pragma once

#include "framework/msgbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

struct CameraRecord;

namespace apptest {

// Paths are below HKCU\Software\Orvanta\Lumo.
std::string AppKey(const std::string& subkey);
void SetRaw(const std::string& subkey, const char* name, DWORD type, const void* data, DWORD size);
void SetRawDword(const std::string& subkey, const char* name, DWORD value);
struct NamedDword {
    const char* Name;
    DWORD Value;
};
void SetRawDwords(const std::string& subkey, const std::vector<NamedDword>& values);
void SetRawString(const std::string& subkey, const char* name, const std::string& value);
// False when the value is missing.
bool GetRaw(const std::string& subkey, const char* name, DWORD* type, std::vector<BYTE>* data);
DWORD GetRawDword(const std::string& subkey, const char* name);
bool KeyExists(const std::string& subkey);
// Keys below subkey, one level per name, each opened from its parent: the ANSI registry calls
// take paths of at most MAX_PATH characters, and a deep tree is longer than that.
void CreateNestedKey(const std::string& subkey, const std::vector<std::string>& levels);
// Counts of the key's values and subkeys; false when the key is missing.
bool CountKey(const std::string& subkey, DWORD* values, DWORD* subkeys);
void RemoveOrvantaKey();

// The texts of the boxes, in the order they were shown.
std::vector<std::string> BoxTexts(const std::vector<MessageBoxCall>& boxes);

// What a shown box does to the focus: it takes it while it is up, so the control that had it
// loses it (its kill-focus handling runs), and gives it back when it closes.
void MoveFocusAsABoxDoes(HWND owner);

// The boxes shown in this process while a fixture runs (none reaches the screen); each moves
// the focus as a shown box would.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<MessageBoxCall> Boxes;
};

// How every fatal report's box is shown: error icon, and top-most, so that no window (an
// always-on-top main window) can cover it.
constexpr UINT FatalBoxType = MB_OK | MB_ICONERROR | MB_SYSTEMMODAL;

struct ChildResult {
    DWORD ExitCode = 0xFFFFFFFF;
    std::vector<MessageBoxCall> Boxes;
};

// Starts image (this test program when empty) with the arguments; its boxes are recorded into a
// new temporary file, boxLog, instead of shown.
bool StartRecorded(std::string image, const std::string& arguments, PROCESS_INFORMATION* process,
                   std::string* boxLog);

// Another process's top-level windows with their titles, in z-order from the top.
struct ProcessWindow {
    HWND Window;
    std::string Title;
};
std::vector<ProcessWindow> ProcessWindows(DWORD pid);

// The two lists that a save is killed in the middle of: turn 1 holds Cam1 to Cam50, turn 2 Cam2
// to Cam51, each field of each camera with a value of its turn that is no default.
constexpr int SaveTurnCameras = 50;
void MakeSaveTurn(int turn, CameraRecord** list);
// Camera number's values in that turn.
CameraRecord* SaveTurnCamera(int turn, int number);

// Runs this test program again as "--child=NAME ARG"; its boxes are recorded, not shown.
ChildResult RunChild(const std::string& name, const std::string& arg = "");

} // namespace apptest
