// CView: the content window of a frame. Its drawing is the one thing every view must give.
#pragma once

#include "framework/wnd.h"

class CView : public CWnd {
public:
    virtual void OnDraw(CDC* dc) = 0;
};
