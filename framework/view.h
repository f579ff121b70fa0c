// CView: the content window of a frame, showing one document. Its drawing is the one thing
// every view must give.
#pragma once

#include "framework/wnd.h"

class CDocument;

class CView : public CWnd {
public:
    ~CView() override;

    virtual void OnDraw(CDC* dc) = 0;
    // Once the view's frame and document are complete, before the frame is first shown.
    virtual void OnInitialUpdate() {}

    CDocument* GetDocument() const { return m_pDocument; }
    CDocument* m_pDocument = nullptr;
    // Set for a view made by a document template: it deletes itself with its window.
    BOOL AutoDelete = FALSE;

    // Own commands first, then the document's.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

protected:
    void PostNcDestroy() override;
};
