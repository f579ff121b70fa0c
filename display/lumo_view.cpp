#include "display/lumo_view.h"

#include "camlink/camera_messages.h"
#include "camlink/camera_record.h"
#include "camlink/status_text.h"

CLumoView::~CLumoView() {
    FreeStatusText(OwnedStatus);
}

LRESULT CLumoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CAMERA_FRAME:
        return OnCameraFrame(wParam, lParam);
    case WM_CAMERA_STATUS:
        return OnCameraStatus(wParam, lParam);
    case WM_DESTROY:
        ReclaimQueuedMessages();
        break;
    }
    return CView::WindowProc(message, wParam, lParam);
}

LRESULT CLumoView::OnCameraFrame(WPARAM wParam, LPARAM) {
    Pool.Put(reinterpret_cast<FrameBuffer*>(wParam));
    return 0;
}

LRESULT CLumoView::OnCameraStatus(WPARAM wParam, LPARAM lParam) {
    const char* text = reinterpret_cast<const char*>(wParam);
    reinterpret_cast<CameraRecord*>(lParam)->StatusText = text;
    // Only the newest status can be shown, so an older report is no longer referenced.
    if (text != OwnedStatus) {
        FreeStatusText(OwnedStatus);
        OwnedStatus = IsReportText(text) ? text : nullptr;
    }
    Invalidate(FALSE);
    return 0;
}

// Messages still queued for a window are dropped with it; their buffers and texts are not.
void CLumoView::ReclaimQueuedMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, m_hWnd, WM_CAMERA_FRAME, WM_CAMERA_FRAME, PM_REMOVE))
        Pool.Put(reinterpret_cast<FrameBuffer*>(msg.wParam));
    while (::PeekMessageA(&msg, m_hWnd, WM_CAMERA_STATUS, WM_CAMERA_STATUS, PM_REMOVE))
        FreeStatusText(reinterpret_cast<const char*>(msg.wParam));
}
