/*
 * Links documents and views in both directions and builds the document, frame and view of a
 * template as one unit. A view stands in Views while its m_pDocument points back, and either may
 * go first: each destructor takes itself out of the other. OpenDocumentFile makes the document,
 * then the frame, then the window with its view, and only then loads and shows. Setting AutoDelete
 * is the handover: before it a failure deletes the frame by hand, after it destroying the window
 * does.
 */
#include "framework/document.h"

#include "framework/frame.h"
#include "framework/view.h"
#include "framework/winapp.h"

#include <algorithm>

CDocument::~CDocument() {
    for (CView* view : Views)
        view->m_pDocument = nullptr;
}

BOOL CDocument::OnNewDocument() {
    Modified = FALSE;
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR) {
    Modified = FALSE;
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying a frame destroys its views, which leave Views on the way.
    while (!Views.empty()) {
        // Takes the front afresh on each round, since destroying one frame can remove several
        // views and would invalidate an iterator.
        CView* view = Views.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->GetSafeHwnd())
            frame->DestroyWindow();
        else if (view->GetSafeHwnd())
            view->DestroyWindow();
        // The view may be deleted by now, so its address is only compared; it is used again only
        // if still listed. Removing it here makes each round shorten the list, so the loop ends.
        if (!Views.empty() && Views.front() == view)
            RemoveView(view); // a view without a window of its own to lose
    }
    delete this;
}

void CDocument::AddView(CView* view) {
    if (std::find(Views.begin(), Views.end(), view) == Views.end())
        Views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    Views.erase(std::remove(Views.begin(), Views.end(), view), Views.end());
    if (view->m_pDocument == this)
        view->m_pDocument = nullptr;
}

CDocTemplate::CDocTemplate(UINT idResource, DocumentFactory document, FrameFactory frame,
                           ViewFactory view)
    : IdResource(idResource), MakeDocument(std::move(document)), MakeFrame(std::move(frame)),
      MakeView(std::move(view)) {}

CDocument* CDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible) {
    CDocument* document = CreateNewDocument();
    if (!document)
        return nullptr;
    CFrameWnd* frame = CreateNewFrame();
    if (!frame) {
        delete document;
        return nullptr;
    }
    CCreateContext context{this, document};
    CWnd* mainWnd = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
    if (!frame->LoadFrame(IdResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, mainWnd, &context)) {
        // Not yet self-deleting: a window that came and went left the object to us.
        delete frame;
        delete document;
        return nullptr;
    }
    frame->AutoDelete = TRUE;
    BOOL loaded = path ? document->OnOpenDocument(path) : document->OnNewDocument();
    if (!loaded) {
        // AutoDelete is set, so the frame object goes with its window and must not be deleted here
        // as well.
        frame->DestroyWindow();
        delete document;
        return nullptr;
    }
    frame->InitialUpdateFrame(document, makeVisible);
    return document;
}

BOOL CView::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (DispatchCommand(id, ui))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, ui) : FALSE;
}

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// RemoveView clears m_pDocument, so the destructor that may follow finds no document and does not
// remove the view twice.
void CView::PostNcDestroy() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    if (AutoDelete)
        delete this;
}
