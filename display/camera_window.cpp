#include "display/camera_window.h"

#include "camlink/camera_record.h"
#include "display/child_frame.h"
#include "display/lumo_view.h"
#include "res/resource.h"

CLumoView* OpenCameraWindow(CameraRecord& camera, CWnd* mainFrame, bool activate) {
    auto* frame = new CChildFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, mainFrame,
                          &camera)) {
        // Not yet self-deleting: a window that came and went left the object to us.
        delete frame;
        return nullptr;
    }
    frame->AutoDelete = TRUE;
    auto* view = dynamic_cast<CLumoView*>(frame->GetActiveView());
    if (!view) {
        frame->DestroyWindow();
        return nullptr;
    }
    camera.Window = view->m_hWnd;
    frame->InitialUpdateFrame(FALSE);
    frame->ShowOpened(activate);
    camera.WindowOpen = 1;
    return view;
}

void CloseCameraWindow(CameraRecord& camera) {
    if (!camera.WindowOpen)
        return;
    camera.WindowOpen = 0;
    if (CLumoView* view = CameraView(camera)) {
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->DestroyWindow();
        else
            view->DestroyWindow();
    }
    camera.Window = nullptr;
    // It pointed into the view, or at a text of the worker's that the view has given back.
    camera.StatusText = nullptr;
}

CLumoView* CameraView(const CameraRecord& camera) {
    return dynamic_cast<CLumoView*>(CWnd::FromHandlePermanent(static_cast<HWND>(camera.Window)));
}

CameraRecord* CameraOfWindow(HWND view) {
    auto* cameraView = dynamic_cast<CLumoView*>(CWnd::FromHandlePermanent(view));
    return cameraView ? cameraView->Camera() : nullptr;
}
