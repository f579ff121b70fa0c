// Documents and the template that makes a document with its frame and view. The classes are
// given as factories, so the template needs no run-time class information.
#pragma once

#include "framework/cmdtarget.h"

#include <functional>
#include <memory>

class CDocument;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
public:
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);
    BOOL IsModified() const { return Modified; }
    void SetModifiedFlag(BOOL modified = TRUE) { Modified = modified; }

private:
    BOOL Modified = FALSE;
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
