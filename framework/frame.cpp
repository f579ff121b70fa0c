#include "framework/frame.h"

#include "framework/view.h"
#include "framework/winapp.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// One window class per resource number, carrying that resource's icon.
// The window class of that name, registered with the icon of the resource at its first use.
std::string FrameClassFor(const std::string& name, UINT idResource) {
    HINSTANCE module = ::GetModuleHandleA(nullptr);
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof existing;
    // Registering the same name twice would fail, so a second frame of the same resource reuses
    // the class.
    if (::GetClassInfoExA(module, name.c_str(), &existing))
        return name;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = CWnd::WindowProcThunk;
    wc.cbWndExtra = CWnd::WindowExtraBytes;
    wc.hInstance = module;
    wc.hIcon = ::LoadIconA(module, MAKEINTRESOURCEA(idResource));
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A class brush may be a system colour number plus one; the one keeps colour 0 apart from no
    // brush at all.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = name.c_str();
    // The empty name is the failure sign that both LoadFrame versions test before creating a
    // window.
    if (!::RegisterClassExA(&wc))
        return "";
    return name;
}

// Gives null also when the child is bound to an object of another type, so callers can ask for a
// bar the frame may not have.
template <class T> T* BoundChild(HWND parent, UINT id) {
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(::GetDlgItem(parent, static_cast<int>(id))));
}

} // namespace

const MessageEntry CFrameWnd::Entries[] = {
    dispatch::Msg<&CFrameWnd::OnSize>(WM_SIZE),
    dispatch::Msg<&CFrameWnd::OnInitMenuPopupMsg>(WM_INITMENUPOPUP),
    dispatch::Msg<&CFrameWnd::OnMenuSelect>(WM_MENUSELECT),
    dispatch::Msg<&CFrameWnd::OnExitMenuLoop>(WM_EXITMENULOOP),
    dispatch::Msg<&CFrameWnd::OnNotify>(WM_NOTIFY),
    dispatch::Msg<&CFrameWnd::OnIdleUpdateCmdUIMsg>(WM_IDLEUPDATECMDUI),
    dispatch::Msg<&CFrameWnd::OnWindowPosChanging>(WM_WINDOWPOSCHANGING),
};
const MessageMap CFrameWnd::Map = {&CWnd::Map, Entries};

BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, LPVOID param) {
    RegisteredClass = FrameClassFor(WindowClassName(idResource), idResource);
    if (RegisteredClass.empty())
        return FALSE;
    HINSTANCE module = ::GetModuleHandleA(nullptr);
    char title[256] = "";
    ::LoadStringA(module, idResource, title, sizeof title);
    DefaultMenu = ::LoadMenuA(module, MAKEINTRESOURCEA(idResource));
    if (!CreateEx(0, RegisteredClass.c_str(), title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->GetSafeHwnd() : nullptr,
                  DefaultMenu, param)) {
        // A destroyed window took its menu along; one that never reached a window is ours.
        if (DefaultMenu && ::IsMenu(DefaultMenu))
            ::DestroyMenu(DefaultMenu);
        DefaultMenu = nullptr;
        return FALSE;
    }
    // A window made hidden has had no WM_SIZE yet; its content must have its size already.
    RecalcLayout();
    return TRUE;
}

std::string CFrameWnd::WindowClassName(UINT idResource) const {
    return "LumoFrame" + std::to_string(idResource);
}

// A class the caller named is kept; otherwise the registered class comes before the default one.
// RegisteredClass is a member, so the pointer put into cs stays valid through the creation.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = RegisteredClass.empty() ? DefaultClassName() : RegisteredClass.c_str();
    // Frame options are ours; the low word of a window style means something else to Windows.
    cs.style &= ~static_cast<LONG>(FWS_OPTIONS);
    return TRUE;
}

// Returning -1 from WM_CREATE makes Windows destroy the window, so a view that could not be made
// turns into a failed CreateEx and a FALSE from LoadFrame.
int CFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
    if (Default() == -1)
        return -1;
    return OnCreateClient(cs) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA) {
    return TRUE;
}

CView* CFrameWnd::CreateView(CView* view, LPVOID param, UINT id) {
    if (!view)
        return nullptr;
    if (!view->CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param)) {
        delete view;
        return nullptr;
    }
    view->AutoDelete = TRUE;
    if (id == AFX_IDW_PANE_FIRST) {
        Pane = view->m_hWnd;
        if (!ActiveView)
            ActiveView = view;
    }
    return view;
}

void CFrameWnd::InitialUpdateFrame(BOOL makeVisible) {
    if (ActiveView)
        ActiveView->OnInitialUpdate();
    if (makeVisible)
        ActivateFrame(-1);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    ::BringWindowToTop(m_hWnd);
}

// Frames without AutoDelete, such as one held as a member, stay with their owner after the window
// is gone.
void CFrameWnd::PostNcDestroy() {
    if (AutoDelete)
        delete this;
}

// Window handles can be reused, so a live handle alone is not enough: the parent and the id must
// fit as well. The search at the end finds panes that CreateView did not make, such as the MDI
// client.
HWND CFrameWnd::GetClientWindow() const {
    // Asked on every layout; looking among the children is a round trip under Wine, while these
    // checks read the window's own data.
    if (Pane && ::IsWindow(Pane) && ::GetParent(Pane) == m_hWnd &&
        ::GetDlgCtrlID(Pane) == static_cast<int>(AFX_IDW_PANE_FIRST))
        return Pane;
    return ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST));
}

// The default handling of WM_WINDOWPOSCHANGING asks a sizable frame for its minimum and maximum
// size and can change the rectangle; the flag skips it for this one move. The move does not
// repaint, so that is left to the caller.
void CFrameWnd::MoveForLayout(int x, int y, int width, int height) {
    MovingForLayout = true;
    ::MoveWindow(m_hWnd, x, y, width, height, FALSE);
    MovingForLayout = false;
}

LRESULT CFrameWnd::OnWindowPosChanging(WPARAM wParam, LPARAM lParam) {
    return MovingForLayout ? 0 : Default(WM_WINDOWPOSCHANGING, wParam, lParam);
}

// Bars take their height from the area in z-order, each next to the one before it on its side.
// With a client area of 800 by 600, a top bar of 28 and a bottom bar of 20, the top moves to 28
// and the bottom to 580, so the pane lies at y 28 with a height of 552.
void CFrameWnd::RecalcLayout() {
    RECT area;
    GetClientRect(&area);
    int width = area.right - area.left;
    // Only our bars take part; in a frame none was made in, each step through its children
    // would be a round trip to the window server under Wine for nothing.
    for (HWND child = HasBars ? ::GetTopWindow(m_hWnd) : nullptr; child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CControlBar*>(FromHandlePermanent(child));
        // A hidden bar takes no room, so after showing or hiding one the layout must run again.
        if (!bar || !::IsWindowVisible(child))
            continue;
        // The controls measure themselves; we only decide where they go.
        ::SendMessageA(child, dynamic_cast<CToolBar*>(bar) ? TB_AUTOSIZE : WM_SIZE, 0, 0);
        RECT r;
        ::GetWindowRect(child, &r);
        // Read only after the message above, since the bar may have changed its height in answer
        // to it.
        int height = r.bottom - r.top;
        if (bar->IsTop()) {
            ::SetWindowPos(child, nullptr, 0, area.top, width, height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            area.top += height;
        } else {
            area.bottom -= height;
            ::SetWindowPos(child, nullptr, 0, area.bottom, width, height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (HWND client = GetClientWindow()) {
        // Bars higher than the window would leave a negative height; the pane then gets zero.
        int height = area.bottom > area.top ? area.bottom - area.top : 0;
        ::SetWindowPos(client, nullptr, area.left, area.top, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CFrameWnd::OnSize(WPARAM wParam, LPARAM) {
    // A minimized window has no useful client area, so the previous layout is kept for when it is
    // restored.
    if (wParam != SIZE_MINIMIZED)
        RecalcLayout();
    return 0;
}

// One string resource holds both texts, split at the first line feed: from "Open a file\nOpen" the
// prompt is "Open a file" and the tooltip "Open". Without a line feed the whole string is the
// prompt and the tooltip is empty. A missing string gives an empty text.
std::string CFrameWnd::LoadPrompt(UINT id, bool tooltip) {
    char text[512] = "";
    if (::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text) <= 0)
        return "";
    const char* feed = std::strchr(text, '\n');
    if (tooltip)
        return feed ? feed + 1 : "";
    return feed ? std::string(text, static_cast<size_t>(feed - text)) : std::string(text);
}

// Does nothing in a frame without a status bar, so callers need not check; null text clears the
// pane.
void CFrameWnd::SetMessageText(LPCSTR text) {
    if (auto* bar = BoundChild<CStatusBar>(m_hWnd, AFX_IDW_STATUS_BAR))
        bar->SetPaneText(0, text ? text : "");
}

void CFrameWnd::SetMessageText(UINT id) {
    SetMessageText(LoadPrompt(id, false).c_str());
}

// The default handling comes first, so the item states set by UpdateMenuPopup are the last ones
// before the popup appears.
LRESULT CFrameWnd::OnInitMenuPopupMsg(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default();
    OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
    return result;
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu) {
    // The items of the system menu are the system's to enable, not commands of the frame.
    if (!sysMenu)
        UpdateMenuPopup(popup, this, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnMenuSelect(WPARAM wParam, LPARAM lParam) {
    UINT item = LOWORD(wParam);
    UINT flags = HIWORD(wParam);
    // Flags of 0xFFFF together with a null menu mean that the menu has closed. The pair is tested
    // first because 0xFFFF also contains the bits of the next test.
    if (flags == 0xFFFF && lParam == 0)
        SetMessageText(AFX_IDS_IDLEMESSAGE); // the menu closed
    else if (flags & (MF_POPUP | MF_SEPARATOR | MF_SYSMENU))
        SetMessageText("");
    else
        SetMessageText(item);
    return Default();
}

LRESULT CFrameWnd::OnExitMenuLoop(WPARAM, LPARAM) {
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    return Default();
}

// Serves tooltips and hot tracking from the same strings as the menu prompts. Codes not listed go
// on to the default handling.
LRESULT CFrameWnd::OnNotify(WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
    case TTN_GETDISPINFOA: {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        // For a toolbar's tooltip idFrom is the button's command id, which is also the number of
        // its string.
        std::string tip = LoadPrompt(static_cast<UINT>(header->idFrom), true);
        ::lstrcpynA(info->szText, tip.c_str(), sizeof info->szText);
        // Points at the buffer inside the structure, because tip is gone when this handler
        // returns.
        info->lpszText = info->szText;
        return 0;
    }
    case TTN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        std::string tip = LoadPrompt(static_cast<UINT>(header->idFrom), true);
        // A tip too long for the buffer makes the conversion return 0 and shows as empty, while
        // the ANSI case above cuts it to fit.
        int n = ::MultiByteToWideChar(CP_ACP, 0, tip.c_str(), -1, info->szText,
                                      static_cast<int>(std::size(info->szText)));
        if (n == 0)
            info->szText[0] = 0;
        info->szText[std::size(info->szText) - 1] = 0;
        info->lpszText = info->szText;
        return 0;
    }
    case TBN_HOTITEMCHANGE: {
        const auto* hot = reinterpret_cast<const NMTBHOTITEM*>(lParam);
        auto* bar = dynamic_cast<CToolBar*>(FromHandlePermanent(header->hwndFrom));
        // Only bars with CBRS_FLYBY describe the button under the mouse in the status bar.
        // Returning 0 lets the hot item change go ahead.
        if (!bar || !(bar->GetBarStyle() & CBRS_FLYBY))
            return 0;
        // When the mouse leaves the bar there is no new item, so idNew must not be used.
        if (hot->dwFlags & HICF_LEAVING)
            SetMessageText(AFX_IDS_IDLEMESSAGE);
        else
            SetMessageText(static_cast<UINT>(hot->idNew));
        return 0;
    }
    }
    return Default();
}

CFrameWnd::~CFrameWnd() {
    // A bar that outlives its frame must not leave it a second time.
    for (CControlBar* bar : Bars)
        bar->LeftFrame();
}

void CFrameWnd::AddedBar(CControlBar* bar) {
    HasBars = true;
    if (std::find(Bars.begin(), Bars.end(), bar) == Bars.end())
        Bars.push_back(bar);
}

void CFrameWnd::RemovedBar(CControlBar* bar) {
    Bars.erase(std::remove(Bars.begin(), Bars.end(), bar), Bars.end());
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    for (CControlBar* bar : Bars) {
        auto* toolBar = dynamic_cast<CToolBar*>(bar);
        if (toolBar && toolBar->m_hWnd && ::IsWindowVisible(toolBar->m_hWnd))
            toolBar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUIMsg(WPARAM, LPARAM) {
    OnIdleUpdateCmdUI();
    return 0;
}

// The view passes what it does not handle to its document, so the full order is frame, view,
// document, application. With ui set the same path is used to find who updates the item.
BOOL CFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (DispatchCommand(id, ui))
        return TRUE;
    if (ActiveView && ActiveView->OnCmdMsg(id, ui))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id, ui) : FALSE;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCTA cs) {
    // LoadFrame has the menu in DefaultMenu; a frame created in another way falls back to the menu
    // of its window.
    HMENU menu = DefaultMenu ? DefaultMenu : GetMenu();
    return CreateClient(cs, GetWindowMenuPopup(menu));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCTA, HMENU windowMenu) {
    // Windows numbers the children upwards from this id, and OnCommand leaves that whole range to
    // the system, so the frame's own commands must stay below it.
    CLIENTCREATESTRUCT client = {windowMenu, AFX_IDM_FIRST_MDICHILD};
    m_hWndMDIClient = ::CreateWindowExA(
        WS_EX_CLIENTEDGE, "mdiclient", nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES, 0, 0, 0, 0,
        m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
        ::GetModuleHandleA(nullptr), &client);
    return m_hWndMDIClient != nullptr;
}

// Recognizes the popup by one of its arrange or tile commands, so its title and position in the
// bar do not matter. Null means that the MDI client adds no list of open children to the menu.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) {
    if (!menuBar)
        return nullptr;
    int count = ::GetMenuItemCount(menuBar);
    for (int i = 0; i < count; ++i) {
        HMENU popup = ::GetSubMenu(menuBar, i);
        if (!popup)
            continue;
        int items = ::GetMenuItemCount(popup);
        for (int j = 0; j < items; ++j) {
            UINT id = ::GetMenuItemID(popup, j);
            if (id == ID_WINDOW_ARRANGE_STD || id == ID_WINDOW_TILE_HORZ_STD ||
                id == ID_WINDOW_TILE_VERT_STD)
                return popup;
        }
    }
    return nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    if (!m_hWndMDIClient)
        return nullptr;
    HWND active = reinterpret_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
    // The cast gives null for an active child that is not bound to a CMDIChildWnd, and callers
    // treat that as no active child.
    return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(active));
}

// The active child takes the place of the frame's own ActiveView here and brings in its view and
// document.
BOOL CMDIFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (DispatchCommand(id, ui))
        return TRUE;
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, ui))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id, ui) : FALSE;
}

// Takes the MDI keys, such as Ctrl+F4 and Ctrl+F6, before they reach the window with the focus.
// TRUE means the message has been used up.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    return m_hWndMDIClient && ::TranslateMDISysAccel(m_hWndMDIClient, msg);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The window list and the children's system commands are the system's.
    if (LOWORD(wParam) >= AFX_IDM_FIRST_MDICHILD)
        return FALSE;
    return CFrameWnd::OnCommand(wParam, lParam);
}

// DefFrameProc carries out the activation of children and the window list commands, which the
// plain default procedure knows nothing of.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// The window's parent is the MDI client and not the frame, so a frame whose client does not exist
// yet is refused. The rectangle's edges become a size: left 10 and right 210 give a width of 200.
BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parent) {
    if (!parent || !parent->m_hWndMDIClient)
        return FALSE;
    MdiFrame = parent;
    return CreateEx(WS_EX_MDICHILD, className, title, style | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent->m_hWndMDIClient,
                    nullptr);
}

const MessageEntry CMDIChildWnd::Entries[] = {
    dispatch::Msg<&CMDIChildWnd::OnChildSize>(WM_SIZE),
};
const MessageMap CMDIChildWnd::Map = {&CFrameWnd::Map, Entries};

// DefMDIChildProc must see WM_SIZE to keep maximized children and the frame's menu in order, and
// the base OnSize does not pass it on. So the default runs first and the layout after it.
LRESULT CMDIChildWnd::OnChildSize(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default(WM_SIZE, wParam, lParam);
    OnSize(wParam, lParam);
    return result;
}

BOOL CMDIChildWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, LPVOID param) {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!frame || !frame->m_hWndMDIClient)
        return FALSE;
    MdiFrame = frame;
    RegisteredClass = FrameClassFor(WindowClassName(idResource), idResource);
    if (RegisteredClass.empty())
        return FALSE;
    // The system hands param to the child's WM_CREATE inside an MDICREATESTRUCT; PreCreateWindow
    // sees it as it is.
    if (!CreateEx(WS_EX_MDICHILD, RegisteredClass.c_str(), "", style | WS_CHILD, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame->m_hWndMDIClient, nullptr,
                  param))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

// Shown first and then activated through the client, which also deactivates the previous child.
void CMDIChildWnd::ActivateFrame(int cmdShow) {
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    if (MdiFrame && MdiFrame->m_hWndMDIClient)
        ::SendMessageA(MdiFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd),
                       0);
}

// Stops short of the application, because the MDI frame that asked this child goes on to it;
// asking here too would offer it the command twice.
BOOL CMDIChildWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (DispatchCommand(id, ui))
        return TRUE;
    return ActiveView ? ActiveView->OnCmdMsg(id, ui) : FALSE;
}

// Maximizing, activation and the MDI system menu depend on this procedure standing in for the
// plain default one.
LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}
