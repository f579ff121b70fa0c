// What a camera's worker posts to its view: each message with the one way to post it and the one
// way to read it, so what it carries and who owns that after the post is said once, here.
#pragma once

#include "camlink/buffer_pool.h"
#include "camlink/status_text.h"

#include <windows.h>

struct CameraRecord;

// One picture that passed every check. The buffer passes to the view, which puts it back into
// its pool once it has shown the picture (or could not).
constexpr UINT WM_CAMERA_FRAME = WM_USER;
// A text to show in place of the picture: a constant, or a report that the view then owns.
constexpr UINT WM_CAMERA_STATUS = WM_USER + 4;

struct CameraFrame {
    FrameBuffer* Buffer;
    CameraRecord* Camera;
};

struct CameraStatus {
    const char* Text; // a report is the receiver's to free
    CameraRecord* Camera;
};

// Posts the picture to the pool's window. False when there is none or the post failed: the
// buffer then still belongs to the caller.
inline bool PostCameraFrame(CLumoBufMgr& pool, FrameBuffer* buffer, CameraRecord* camera) {
    return pool.PostToTarget(WM_CAMERA_FRAME, reinterpret_cast<WPARAM>(buffer),
                             reinterpret_cast<LPARAM>(camera));
}

inline CameraFrame UnpackCameraFrame(WPARAM wParam, LPARAM lParam) {
    return {reinterpret_cast<FrameBuffer*>(wParam), reinterpret_cast<CameraRecord*>(lParam)};
}

// Posts the text to the pool's window, which owns it from then on; a failed post leaves it with
// text (false).
inline bool PostCameraStatus(CLumoBufMgr& pool, OwnedStatusText& text, CameraRecord* camera) {
    const char* posted = text.release();
    if (pool.PostToTarget(WM_CAMERA_STATUS, reinterpret_cast<WPARAM>(posted),
                          reinterpret_cast<LPARAM>(camera)))
        return true;
    text.reset(posted);
    return false;
}

// Shows a constant text in the view at once, on the view's own thread.
inline void SendCameraStatus(HWND view, const char* constant, CameraRecord* camera) {
    ::SendMessageA(view, WM_CAMERA_STATUS, reinterpret_cast<WPARAM>(constant),
                   reinterpret_cast<LPARAM>(camera));
}

inline CameraStatus UnpackCameraStatus(WPARAM wParam, LPARAM lParam) {
    return {reinterpret_cast<const char*>(wParam), reinterpret_cast<CameraRecord*>(lParam)};
}
