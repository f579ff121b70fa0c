#include "display/snapshot.h"

#include "display/snapshot_name.h"
#include "framework/system_error.h"
#include "framework/winapp.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>

namespace {

// Snapshots in one second beyond this many are refused rather than searched for a free name.
constexpr int MaxCopies = 1000;

bool Failed(std::string& message, const std::string& what, DWORD error) {
    message = "Snapshot not saved: " + what + ": " + SystemErrorLine(error);
    return false;
}

// The local time of a FILETIME in UTC, by the time zone's rules for that date.
SnapshotTime LocalTimeOf(uint64_t utc) {
    FILETIME file = {static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    SYSTEMTIME universal = {};
    SYSTEMTIME local = {};
    if (!::FileTimeToSystemTime(&file, &universal) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        ::GetLocalTime(&local);
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

} // namespace

// A path component in the program's code page; a byte the code page has no character for comes
// back as a question mark, which no file name may hold.
std::wstring WideComponent(const std::string& name) {
    std::wstring wide = WideFromAnsi(name);
    std::replace(wide.begin(), wide.end(), L'?', L'_');
    return wide;
}

// 0 when the folder is there now, else the error that kept it from being made.
DWORD MakeFolder(const std::wstring& path) {
    if (::CreateDirectoryW(path.c_str(), nullptr))
        return 0;
    DWORD error = ::GetLastError();
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return error;
}

std::wstring UserFolder(const KNOWNFOLDERID& id, DWORD* error, DWORD flags) {
    PWSTR path = nullptr;
    HRESULT found = ::SHGetKnownFolderPath(id, flags, nullptr, &path);
    std::wstring folder = SUCCEEDED(found) && path ? path : L"";
    ::CoTaskMemFree(path);
    *error = static_cast<DWORD>(found);
    return folder;
}

bool SaveSnapshot(const std::string& cameraName, const uint8_t* data, size_t length,
                  uint64_t arrived, std::string& message) {
    if (!data || length == 0) {
        message = "Snapshot of \"" + cameraName + "\": no picture yet";
        return false;
    }
    DWORD found = 0;
    std::wstring folder = UserFolder(FOLDERID_Pictures, &found);
    if (folder.empty())
        return Failed(message, "no Pictures folder", found);

    std::string safeName = SnapshotSafeName(cameraName);
    for (const std::wstring& part : {std::wstring(L"Lumo"), WideComponent(safeName)}) {
        folder += L'\\';
        folder += part;
        if (DWORD error = MakeFolder(folder))
            return Failed(message, "cannot make the folder " + AnsiFromWide(folder), error);
    }

    SnapshotTime time = LocalTimeOf(arrived);
    for (int copy = 1; copy <= MaxCopies; ++copy) {
        std::wstring path = folder + L'\\' + WideComponent(SnapshotFileName(safeName, time, copy));
        // CREATE_NEW: a snapshot never replaces another, even one made at the same moment.
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return Failed(message, AnsiFromWide(path), error);
        }
        DWORD written = 0;
        DWORD error = 0;
        if (!::WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr))
            error = ::GetLastError();
        else if (written != length)
            error = ERROR_DISK_FULL;
        if (!::CloseHandle(file) && error == 0)
            error = ::GetLastError();
        if (error != 0) {
            ::DeleteFileW(path.c_str());
            return Failed(message, AnsiFromWide(path), error);
        }
        message = "Snapshot saved: " + AnsiFromWide(path);
        return true;
    }
    return Failed(message,
                  AnsiFromWide(folder + L'\\' + WideComponent(SnapshotFileName(safeName, time, 1))),
                  ERROR_FILE_EXISTS);
}
