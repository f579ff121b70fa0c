#include "framework/document.h"

#include "framework/view.h"

BOOL CDocument::OnNewDocument() {
    Modified = FALSE;
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR) {
    Modified = FALSE;
    return TRUE;
}

CDocTemplate::CDocTemplate(UINT idResource, DocumentFactory document, FrameFactory frame,
                           ViewFactory view)
    : IdResource(idResource), MakeDocument(std::move(document)), MakeFrame(std::move(frame)),
      MakeView(std::move(view)) {}

BOOL CView::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (DispatchCommand(id, ui))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, ui) : FALSE;
}
