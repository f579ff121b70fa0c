// CView: the content window of a frame. Its drawing is the one thing every view must give.
#pragma once

#include "framework/wnd.h"

class CView : public CWnd {
public:
    virtual void OnDraw(CDC* dc) = 0;
    // Once the view's frame is complete, before the frame is first shown.
    virtual void OnInitialUpdate() {}

    // Set for a view its frame made: it deletes itself with its window.
    BOOL AutoDelete = FALSE;

protected:
    void PostNcDestroy() override {
        if (AutoDelete)
            delete this;
    }
};
