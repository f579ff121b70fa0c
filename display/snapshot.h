// Snapshots: a camera's picture saved exactly as the camera sent it, without decoding it again,
// into the user's Pictures folder.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Saves the picture as Pictures\Lumo\<name>\<name> yyyy-mm-dd hh-mm-ss.jpg, named with the
// local time of arrived (a FILETIME in UTC: when the picture came, not when it is saved), with a
// copy number for more in one second, making the folders it needs. message gets the status bar's
// line about it: where the file went, or why there is none. False when nothing was saved; a
// file begun and not written whole is removed again.
bool SaveSnapshot(const std::string& cameraName, const uint8_t* data, size_t length,
                  uint64_t arrived, std::string& message);

// The helpers of the files Lumo writes into the user's folders (snapshots, recordings).
// A path component in the program's code page; a byte the code page has no character for comes
// back as a question mark, which no file name may hold.
std::wstring WideComponent(const std::string& name);
// 0 when the folder is there now, else the error that kept it from being made.
DWORD MakeFolder(const std::wstring& path);
// One of the user's known folders (Pictures, Videos), made when missing (flags as the shell
// takes them); empty, with the shell's result in error, when there is none.
std::wstring UserFolder(const KNOWNFOLDERID& id, DWORD* error, DWORD flags = KF_FLAG_CREATE);
