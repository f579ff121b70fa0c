// The program's own window messages.
#pragma once

#include <windows.h>

constexpr UINT WM_CAMERA_FRAME = WM_USER;           // wParam FrameBuffer*, lParam CameraRecord*
constexpr UINT WM_CAMERA_APPLY_STYLE = WM_USER + 1; // to every descendant of the main window
constexpr UINT WM_CAMERA_FIX_SIZE = WM_USER + 2;    // wParam the new picture width
constexpr UINT WM_CAMERA_STATUS = WM_USER + 4;      // wParam const char*, lParam CameraRecord*
constexpr UINT WM_CAMERA_ARRANGE = WM_USER + 5;     // wParam popup command, lParam CameraRecord*
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 6;        // wParam icon id, lParam mouse message
