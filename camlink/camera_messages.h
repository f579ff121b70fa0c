// What a camera's worker posts to its view.
#pragma once

#include <windows.h>

constexpr UINT WM_CAMERA_FRAME = WM_USER;      // wParam FrameBuffer*, lParam CameraRecord*
constexpr UINT WM_CAMERA_STATUS = WM_USER + 4; // wParam const char*, lParam CameraRecord*
