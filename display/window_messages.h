// What the main window and the camera area ask of the camera windows.
#pragma once

#include <windows.h>

// To every descendant of the main window: take the frame style the settings now ask for.
constexpr UINT WM_CAMERA_APPLY_STYLE = WM_USER + 1;
// To every descendant of the main window: wParam the new picture width.
constexpr UINT WM_CAMERA_FIX_SIZE = WM_USER + 2;
// To the topmost camera view: wParam the camera-area popup's command, lParam its CameraRecord*.
constexpr UINT WM_CAMERA_ARRANGE = WM_USER + 5;
