// What the main window and the camera area ask of the camera windows, and what they ask of it.
#pragma once

#include <windows.h>

// To every descendant of the main window: take the frame style the settings now ask for.
constexpr UINT WM_CAMERA_APPLY_STYLE = WM_USER + 1;
// To every descendant of the main window: wParam the new picture width.
constexpr UINT WM_CAMERA_FIX_SIZE = WM_USER + 2;
// To the topmost camera view: wParam the camera-area popup's command, lParam its CameraRecord*.
constexpr UINT WM_CAMERA_ARRANGE = WM_USER + 5;

// What the camera windows ask of their main window, sent to it (so a text passed along lives
// through the call).
//
// The camera's window was closed by the user: wParam the camera's number, to be stopped.
constexpr UINT WM_CAMERA_CLOSED = WM_USER + 7;
// A double click in a camera's picture: the camera windows' frames off, or on again.
constexpr UINT WM_CAMERA_TOGGLE_FRAMELESS = WM_USER + 8;
// The camera area's popup menu: lParam the screen point, as WM_CONTEXTMENU gives it.
constexpr UINT WM_CAMERA_AREA_MENU = WM_USER + 9;
// A line for the status bar: lParam the text; wParam StatusLine::Notice for one that the next
// statistics lines must not overwrite at once.
constexpr UINT WM_CAMERA_STATUS_LINE = WM_USER + 10;
enum class StatusLine : WPARAM { Plain, Notice };
// One of the Window commands on all camera windows: wParam an Arrangement.
constexpr UINT WM_CAMERA_ARRANGE_ALL = WM_USER + 11;
// Camera > Record for a camera: lParam its CameraRecord*, whose recording goes on or off.
constexpr UINT WM_CAMERA_TOGGLE_RECORDING = WM_USER + 12;
