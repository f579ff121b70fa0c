// CView: the content window of a frame, showing one document. Its drawing is the one thing
// every view must give.
#pragma once

#include "framework/wnd.h"

class CDocument;

class CView : public CWnd {
public:
    virtual void OnDraw(CDC* dc) = 0;

    CDocument* GetDocument() const { return m_pDocument; }
    CDocument* m_pDocument = nullptr;

    // Own commands first, then the document's.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
};
