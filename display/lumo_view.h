// The content window of one camera: it receives the worker's pictures and status texts.
#pragma once

#include "camlink/buffer_pool.h"
#include "framework/view.h"

struct CameraRecord;

class CLumoView : public CView {
public:
    CLumoView() = default;
    ~CLumoView() override;

    // The camera's frame buffers; the worker takes them, this view gives them back.
    CLumoBufMgr Pool;

    void OnDraw(CDC*) override {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The last report text received; the record's StatusText may point to it.
    const char* OwnedStatus = nullptr;

    LRESULT OnCameraFrame(WPARAM wParam, LPARAM lParam);
    LRESULT OnCameraStatus(WPARAM wParam, LPARAM lParam);
    void ReclaimQueuedMessages();
};
