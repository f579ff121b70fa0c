// Frame windows: a window with menu, bars and one content window, made from one resource number
// (menu, icon and title string). The MDI frame's content is the system's MDI client.
#pragma once

#include "framework/bars.h"
#include "framework/wnd.h"

#include <vector>

class CView;

// Frame options, given with the window styles to LoadFrame and kept by the frame.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_OPTIONS = 0x0000FFFF;

// Child ids the frame's bars and content take.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// The standard window-menu commands, by which the MDI window menu is found.
constexpr UINT ID_WINDOW_ARRANGE_STD = 0xE131;
constexpr UINT ID_WINDOW_TILE_HORZ_STD = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT_STD = 0xE134;
// String of the status bar's idle text.
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

class CFrameWnd : public CWnd {
public:
    ~CFrameWnd() override;

    // Menu, icon and title string idResource; style may carry FWS_ options. param is the
    // window's creation parameter, which PreCreateWindow finds in the CREATESTRUCT.
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, LPVOID param = nullptr);

    // Makes view, a new object, a content window of the frame with param as its creation
    // parameter; the view deletes itself with its window. The first pane's view is the active
    // one. Null when the window could not be made, the view deleted.
    CView* CreateView(CView* view, LPVOID param = nullptr, UINT id = AFX_IDW_PANE_FIRST);
    // Once the frame and its view are complete: the view's OnInitialUpdate, then the frame is
    // shown (or stays hidden).
    void InitialUpdateFrame(BOOL makeVisible);
    // Shows the frame; -1 for the normal show command.
    virtual void ActivateFrame(int cmdShow = -1);

    // Set for a frame made by a document template: it deletes itself with its window.
    BOOL AutoDelete = FALSE;

    CView* GetActiveView() const { return ActiveView; }
    void SetActiveView(CView* view) { ActiveView = view; }

    // Places the bars at the top and bottom and gives the rest to the content window.
    virtual void RecalcLayout();
    // Moves the frame without repainting, for a move that only makes it lay its content out
    // again and is undone by the next: the frame's size limits are not worked out for it (they
    // held where it began, and under Wine working them out asks the display settings five
    // times over).
    void MoveForLayout(int x, int y, int width, int height);
    // A bar was made in this frame: the layout looks through the children for bars from now on,
    // and the idle pass updates the bar through its object, without asking each child window
    // for one. A bar's object leaves the frame's list when it goes.
    void AddedBar(CControlBar* bar);
    void RemovedBar(CControlBar* bar);
    // The status bar's first pane: a text, or a command's prompt from the string table.
    void SetMessageText(LPCSTR text);
    void SetMessageText(UINT id);
    // The prompt part of a command's string (before the line feed); empty when there is none.
    static std::string LoadPrompt(UINT id, bool tooltip);

    // The idle pass: the toolbar's buttons ask their handlers for their state.
    virtual void OnIdleUpdateCmdUI();

    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    CFrameWnd* AsFrame() override { return this; }

    // Menu items and toolbar buttons that no route handles are greyed.
    BOOL m_bAutoMenuEnable = TRUE;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    int OnCreate(LPCREATESTRUCTA cs) override;
    // The name of the window class LoadFrame registers and creates the window with.
    virtual std::string WindowClassName(UINT idResource) const;
    // Makes the content window; FALSE fails the creation. A plain frame has none of its own.
    virtual BOOL OnCreateClient(LPCREATESTRUCTA cs);
    void PostNcDestroy() override;
    // The content window that RecalcLayout sizes.
    virtual HWND GetClientWindow() const;
    // Runs the menu update pass over an opening popup with this frame as the target.
    virtual void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu);

    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopupMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam);
    LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);

    CView* ActiveView = nullptr;
    HMENU DefaultMenu = nullptr;
    std::string RegisteredClass;

private:
    static const MessageEntry Entries[];
    bool MovingForLayout = false;
    bool HasBars = false;
    std::vector<CControlBar*> Bars;
    // The content window CreateView made, kept so the layout need not look for it.
    HWND Pane = nullptr;
};

class CMDIFrameWnd : public CFrameWnd {
public:
    HWND m_hWndMDIClient = nullptr;

    // Creates the MDI client with the given window menu; FALSE fails the frame's creation.
    virtual BOOL CreateClient(LPCREATESTRUCTA cs, HMENU windowMenu);
    // The popup of the menu bar that holds the standard window commands, or null.
    static HMENU GetWindowMenuPopup(HMENU menuBar);
    // The active MDI child window's object, or null.
    class CMDIChildWnd* MDIGetActive() const;

    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    // The MDI system keys (Ctrl+F4, Ctrl+F6) of the camera windows.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCTA cs) override;
    HWND GetClientWindow() const override { return m_hWndMDIClient; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CMDIChildWnd : public CFrameWnd {
public:
    // A child of parent's MDI client (parent is the MDI frame); no menu of its own.
    BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, LPVOID param = nullptr) override;
    // Shows the child and makes it the active one.
    void ActivateFrame(int cmdShow = -1) override;
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                CMDIFrameWnd* parent);
    CMDIFrameWnd* GetMDIFrame() const { return MdiFrame; }

    // Own commands, then the view's and its document's; the application is asked by the MDI
    // frame that routed here.
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The MDI child procedure must see every size change (it keeps the maximised state), and
    // the content follows.
    LRESULT OnChildSize(WPARAM wParam, LPARAM lParam);

private:
    static const MessageEntry Entries[];
    CMDIFrameWnd* MdiFrame = nullptr;
};
