// Documents and the template that makes a document with its frame and view. The classes are
// given as factories, so the template needs no run-time class information.
//
// Lifetime: a document made by a template owns itself and ends in OnCloseDocument, which
// destroys its frames; the frame and view objects a template made delete themselves after
// their window's last message.
#pragma once

#include "framework/cmdtarget.h"

#include <functional>
#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
public:
    ~CDocument() override;

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);
    // Destroys the frame windows of every view (which takes the views along), then deletes the
    // document.
    virtual void OnCloseDocument();
    BOOL IsModified() const { return Modified; }
    void SetModifiedFlag(BOOL modified = TRUE) { Modified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    CView* GetFirstView() const { return Views.empty() ? nullptr : Views.front(); }
    const std::vector<CView*>& GetViews() const { return Views; }

private:
    BOOL Modified = FALSE;
    std::vector<CView*> Views;
};

// What a template hands its frame's creation, so the frame can make the view.
struct CCreateContext {
    CDocTemplate* Template = nullptr;
    CDocument* Document = nullptr;
};

class CDocTemplate : public CCmdTarget {
public:
    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(UINT idResource, DocumentFactory document, FrameFactory frame, ViewFactory view);

    UINT GetResourceId() const { return IdResource; }
    CDocument* CreateNewDocument() const { return MakeDocument ? MakeDocument() : nullptr; }
    CFrameWnd* CreateNewFrame() const { return MakeFrame ? MakeFrame() : nullptr; }
    CView* CreateNewView() const { return MakeView ? MakeView() : nullptr; }

    // A new document with its frame and view (path null) or one opened from a file; null when
    // any part of it could not be made, with nothing left behind.
    virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE);

private:
    UINT IdResource;
    DocumentFactory MakeDocument;
    FrameFactory MakeFrame;
    ViewFactory MakeView;
};

// Many documents at once, each in its own MDI child frame.
class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
};
