#include "mainwnd/main_frame.h"

#include "app/camera_menu_state.h"
#include "app/lumo_services.h"
#include "dialogs/camsetup.h"
#include "dialogs/custom_size.h"
#include "dialogs/preferences.h"
#include "dialogs/recording_dialog.h"
#include "display/window_messages.h"
#include "display/full_screen.h"
#include "display/lumo_view.h"
#include "framework/dpi.h"
#include "framework/framework_ids.h"
#include "framework/gdi.h"
#include "framework/handles.h"
#include "mainwnd/arrangement.h"
#include "mainwnd/placement.h"
#include "mainwnd/toolbar_art.h"
#include "res/resource.h"

#include <iterator>
#include <vector>

// The resource script reads res/resource.h only, so the numbers it shares with the framework are
// written there again.
static_assert(ID_VIEW_TOOLBAR == AFX_IDW_TOOLBAR);
static_assert(ID_VIEW_STATUS_BAR == AFX_IDW_STATUS_BAR);
static_assert(IDS_APP_TITLE == AFX_IDS_APP_TITLE);
static_assert(IDS_IDLE_MESSAGE == AFX_IDS_IDLEMESSAGE);
static_assert(ID_WINDOW_ARRANGE == ID_WINDOW_ARRANGE_STD);
static_assert(ID_WINDOW_TILE_HORZ == ID_WINDOW_TILE_HORZ_STD);
static_assert(ID_WINDOW_TILE_VERT == ID_WINDOW_TILE_VERT_STD);

using lumo::Flipped;

namespace {

// The work areas of every monitor now attached.
std::vector<lumo::Edges> WorkAreas() {
    std::vector<lumo::Edges> areas;
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
            MONITORINFO info = {};
            info.cbSize = sizeof info;
            if (::GetMonitorInfoA(monitor, &info)) {
                const RECT& w = info.rcWork;
                reinterpret_cast<std::vector<lumo::Edges>*>(list)->push_back(
                    {w.left, w.top, w.right, w.bottom});
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    return areas;
}

const char HiddenOwnerClass[] = "LumoHiddenOwner";

LPCSTR RegisterHiddenOwnerClass() {
    static const ATOM atom = [] {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = CWnd::WindowProcThunk;
        wc.cbWndExtra = CWnd::WindowExtraBytes;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = HiddenOwnerClass;
        return ::RegisterClassExA(&wc);
    }();
    return atom ? HiddenOwnerClass : nullptr;
}

} // namespace

const MessageEntry CMainFrame::Entries[] = {
    dispatch::Msg<&CMainFrame::OnTimer>(WM_TIMER),
    dispatch::Msg<&CMainFrame::OnSysCommand>(WM_SYSCOMMAND),
    dispatch::Msg<&CMainFrame::OnClose>(WM_CLOSE),
    dispatch::Msg<&CMainFrame::OnQueryEndSession>(WM_QUERYENDSESSION),
    dispatch::Msg<&CMainFrame::OnEndSession>(WM_ENDSESSION),
    dispatch::Msg<&CMainFrame::OnSizeMsg>(WM_SIZE),
    dispatch::Msg<&CMainFrame::OnMove>(WM_MOVE),
    dispatch::Msg<&CMainFrame::OnGetMinMaxInfo>(WM_GETMINMAXINFO),
    dispatch::Msg<&CMainFrame::OnShowWindow>(WM_SHOWWINDOW),
    dispatch::Msg<&CMainFrame::OnTrayNotify>(WM_TRAY_NOTIFY),
    dispatch::Msg<&CMainFrame::OnDpiChanged>(WM_DPICHANGED),
    dispatch::Msg<&CMainFrame::OnCameraClosed>(WM_CAMERA_CLOSED),
    dispatch::Msg<&CMainFrame::OnCameraToggleFrameless>(WM_CAMERA_TOGGLE_FRAMELESS),
    dispatch::Msg<&CMainFrame::OnCameraToggleRecording>(WM_CAMERA_TOGGLE_RECORDING),
    dispatch::Msg<&CMainFrame::OnCameraAreaMenu>(WM_CAMERA_AREA_MENU),
    dispatch::Msg<&CMainFrame::OnCameraStatusLine>(WM_CAMERA_STATUS_LINE),
    dispatch::Msg<&CMainFrame::OnCameraArrangeAll>(WM_CAMERA_ARRANGE_ALL),

    dispatch::Command<&CMainFrame::OnSaveAll>(ID_FILE_SAVE_ALL),
    dispatch::Command<&CMainFrame::OnPreferences>(ID_FILE_PREFERENCES),
    dispatch::Command<&CMainFrame::OnRecordingSettings>(ID_CAMERA_RECORDING),
    dispatch::Command<&CMainFrame::OnSetup>(ID_CAMERA_SETUP),
    dispatch::Command<&CMainFrame::OnViewToolbar>(ID_VIEW_TOOLBAR),
    dispatch::Command<&CMainFrame::OnViewStatusBar>(ID_VIEW_STATUS_BAR),
    dispatch::Command<&CMainFrame::OnStartAll>(ID_CAMERA_START_ALL),
    dispatch::Command<&CMainFrame::OnStopAll>(ID_CAMERA_STOP_ALL),
    dispatch::CommandRange<&CMainFrame::OnCameraCommand>(ID_CAMERA_START_BASE, ID_CAMERA_STOP_LAST),
    dispatch::Command<&CMainFrame::OnAutostart>(ID_CAMERA_AUTOSTART),
    dispatch::CommandRange<&CMainFrame::OnFixSize>(ID_WINDOW_SIZE_640, ID_WINDOW_SIZE_160),
    dispatch::Command<&CMainFrame::OnFixSizeCustom>(ID_WINDOW_SIZE_CUSTOM),
    dispatch::CommandRange<&CMainFrame::OnCorner>(ID_WINDOW_POS_TOP_LEFT,
                                                  ID_WINDOW_POS_BOTTOM_RIGHT),
    dispatch::Command<&CMainFrame::ToggleCameraFrameless>(ID_CAMERA_FRAMELESS),
    dispatch::Command<&CMainFrame::OnAlwaysOnTop>(ID_WINDOW_ALWAYS_ON_TOP),
    dispatch::Command<&CMainFrame::OnWindowFrameless>(ID_WINDOW_FRAMELESS),
    dispatch::Command<&CMainFrame::OnFullScreen>(ID_WINDOW_FULL_SCREEN),
    dispatch::Command<&CMainFrame::OnCycle>(ID_WINDOW_CYCLE),

    dispatch::Update<&CMainFrame::OnUpdateViewToolbar>(ID_VIEW_TOOLBAR),
    dispatch::Update<&CMainFrame::OnUpdateViewStatusBar>(ID_VIEW_STATUS_BAR),
    dispatch::Update<&CMainFrame::OnUpdateCamera>(ID_CAMERA_START_ALL),
    dispatch::Update<&CMainFrame::OnUpdateCamera>(ID_CAMERA_STOP_ALL),
    dispatch::Update<&CMainFrame::OnUpdateCamera>(ID_CAMERA_START_BASE, ID_CAMERA_STOP_LAST),
    dispatch::Update<&CMainFrame::OnUpdateAutostart>(ID_CAMERA_AUTOSTART),
    dispatch::Update<&CMainFrame::OnUpdateCameraFrameless>(ID_CAMERA_FRAMELESS),
    dispatch::Update<&CMainFrame::OnUpdateAlwaysOnTop>(ID_WINDOW_ALWAYS_ON_TOP),
    dispatch::Update<&CMainFrame::OnUpdateWindowFrameless>(ID_WINDOW_FRAMELESS),
    dispatch::Update<&CMainFrame::OnUpdateCycle>(ID_WINDOW_CYCLE),
};
const MessageMap CMainFrame::Map = {&CMDIFrameWnd::Map, Entries};

CMainFrame::~CMainFrame() {
    // The owner goes last: destroying it first would take this window along while only its
    // base part is left.
    DestroyWindowInDestructor();
    HiddenOwner.DestroyWindow();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    lumo::ScreenMetrics screen;
    screen.VirtualWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.VirtualHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    screen.FrameX = ::GetSystemMetrics(SM_CXFRAME);
    screen.FrameY = ::GetSystemMetrics(SM_CYFRAME);
    screen.Caption = ::GetSystemMetrics(SM_CYCAPTION);
    screen.Menu = ::GetSystemMetrics(SM_CYMENU);
    lumo::Placement stored = {Services.MainX, Services.MainY, Services.MainCx, Services.MainCy};
    // A size that was never stored, nor set since the load, is the first window's.
    const lumo::Placement at96 = lumo::FirstMainSize(96, 0, 0);
    if (!Services.MainSizeStored && stored.Cx == at96.Cx && stored.Cy == at96.Cy) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        if (::GetMonitorInfoA(::MonitorFromPoint({stored.X, stored.Y}, MONITOR_DEFAULTTOPRIMARY),
                              &monitor)) {
            const RECT& work = monitor.rcWork;
            lumo::Placement first =
                lumo::FirstMainSize(static_cast<int32_t>(WindowDpi(nullptr)),
                                    work.right - work.left, work.bottom - work.top);
            stored.Cx = first.Cx;
            stored.Cy = first.Cy;
        }
    }
    lumo::Placement placed = lumo::ClampMainPlacement(stored, screen, Services.MainFrameLess == 1);
    // The virtual screen's bounds hold places that no monitor shows (a monitor unplugged, or
    // monitors of other sizes side by side).
    std::vector<lumo::Edges> work = WorkAreas();
    placed = lumo::OntoNearestWorkArea(placed, work.data(), work.size());
    cs.x = placed.X;
    cs.y = placed.Y;
    cs.cx = placed.Cx;
    cs.cy = placed.Cy;
    cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
    if (Services.AlwaysOnTop == 1)
        cs.dwExStyle |= WS_EX_TOPMOST;

    BOOL result = CMDIFrameWnd::PreCreateWindow(cs);
    if (result && Services.MainFrameLess == 1) {
        cs.style &= ~static_cast<LONG>(WS_BORDER);
        cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    }
    if (!HiddenOwner.GetSafeHwnd() &&
        !HiddenOwner.CreateEx(0, RegisterHiddenOwnerClass(), "", WS_POPUP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr)) {
        FailCreate("its hidden owner window");
        return FALSE;
    }
    if (Services.Minimize == 1)
        cs.hwndParent = HiddenOwner.GetSafeHwnd();
    return result;
}

std::string CMainFrame::WindowClassName(UINT) const {
    return MainWindowClass;
}

BOOL CMainFrame::CreateClient(LPCREATESTRUCTA cs, HMENU windowMenu) {
    CLIENTCREATESTRUCT client = {windowMenu, AFX_IDM_FIRST_MDICHILD};
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES;
    // Scroll bars belong to the camera area, not to the frame around it.
    DWORD scroll = static_cast<DWORD>(cs->style) & (WS_HSCROLL | WS_VSCROLL);
    style |= scroll;
    if (scroll)
        ModifyStyle(scroll, 0, SWP_FRAMECHANGED | SWP_NOREDRAW);
    m_hWndMDIClient =
        ::CreateWindowExA(0, "mdiclient", nullptr, style, 0, 0, 0, 0, m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)),
                          ::GetModuleHandleA(nullptr), &client);
    if (!m_hWndMDIClient) {
        FailCreate("the camera area");
        return FALSE;
    }
    ::SetWindowPos(m_hWndMDIClient, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

int CMainFrame::FailCreate(const char* part) {
    if (!CreateFailure) {
        CreateFailureError = ::GetLastError();
        CreateFailure = part;
    }
    return -1;
}

int CMainFrame::OnCreate(LPCREATESTRUCTA cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return FailCreate("the frame");
    Accelerators =
        ::LoadAcceleratorsA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    RECT noBorders = {0, 0, 0, 0};
    if (!ToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                              CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                          noBorders, AFX_IDW_TOOLBAR) ||
        !ToolBar.LoadToolBar(IDR_MAINFRAME))
        return FailCreate("the toolbar");
    if (Services.ShowToolBar == 0)
        ToolBar.ShowWindow(SW_HIDE);

    if (!StatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return FailCreate("the status bar");
    const UINT indicators[] = {ID_SEPARATOR};
    StatusBar.SetIndicators(indicators, 1);
    StatusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    if (Services.ShowStatusBar == 0)
        StatusBar.ShowWindow(SW_HIDE);
    ApplyDpi(WindowDpi(m_hWnd));

    if (!MdiClient.SubclassWindow(m_hWndMDIClient))
        return FailCreate("the camera area");
    SetWindowText(MainWindowTitle);
    return 0;
}

void CMainFrame::ApplyDpi(UINT dpi) {
    static constexpr UINT Bitmaps[] = {IDR_MAINFRAME, IDB_TOOLBAR_150, IDB_TOOLBAR_200};
    lumo::ToolBarArt art = lumo::ToolBarArtFor(static_cast<int32_t>(dpi));
    // Without the bitmap or the list the toolbar keeps the images it has.
    GdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(
        ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(Bitmaps[art.Index]),
                     IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS)));
    CImageList images;
    if (bitmap && images.Create(art.Size, art.Size, ILC_COLOR32 | ILC_MASK, 32, 32) &&
        images.Add(bitmap.Get(), RGB(192, 192, 192)) >= 0) {
        ToolBar.SetImageList(images.GetSafeHandle());
        ToolBarImages.Attach(images.Detach());
    }
    // The bar made its own font for the DPI the program started at.
    LOGFONTA font;
    if (StatusFontForDpi(dpi, &font) && StatusFont.CreateFontIndirect(font))
        StatusBar.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(StatusFont.GetSafeHandle()),
                              TRUE);
}

void CMainFrame::SetStatusText(LPCSTR text) {
    // Whether the bar is switched on, not whether it is on the screen: a window in the tray
    // must show the latest line when it comes back.
    if (!StatusBar.GetSafeHwnd() || !(StatusBar.GetStyle() & WS_VISIBLE))
        return;
    StatusBar.SetPaneText(0, text ? text : "", TRUE);
}

void CMainFrame::ToggleCameraFrameless() {
    Services.CameraFrameLess = Flipped(Services.CameraFrameLess);
    SendMessageToDescendants(WM_CAMERA_APPLY_STYLE, 0, 0, TRUE, TRUE);
}

LRESULT CMainFrame::OnCameraClosed(WPARAM number, LPARAM) {
    Control.StopCameras(static_cast<int>(number));
    return 0;
}

LRESULT CMainFrame::OnCameraToggleFrameless(WPARAM, LPARAM) {
    ToggleCameraFrameless();
    return 0;
}

LRESULT CMainFrame::OnCameraToggleRecording(WPARAM, LPARAM record) {
    if (auto* camera = reinterpret_cast<CameraRecord*>(record))
        Services.ToggleRecording(*camera);
    return 0;
}

LRESULT CMainFrame::OnCameraAreaMenu(WPARAM, LPARAM point) {
    if (MdiClient.GetSafeHwnd())
        MdiClient.ShowContextMenu(PointFromLParam(point));
    return 0;
}

LRESULT CMainFrame::OnCameraStatusLine(WPARAM kind, LPARAM text) {
    auto* line = reinterpret_cast<LPCSTR>(text);
    if (static_cast<StatusLine>(kind) == StatusLine::Notice)
        Control.ShowNotice(line);
    else
        SetStatusText(line);
    return 0;
}

LRESULT CMainFrame::OnCameraArrangeAll(WPARAM arrangement, LPARAM) {
    // In the order of Arrangement.
    static void (*const operations[])(CMainFrame&) = {TileHorizontal, TileVertical, ArrangeCameras,
                                                      FitMainWindow, ArrangeAndFit};
    if (arrangement < std::size(operations))
        operations[arrangement](*this);
    return 0;
}

void CMainFrame::FixCameraSize(int width) {
    SendMessageToDescendants(WM_CAMERA_FIX_SIZE, static_cast<WPARAM>(width), 0, TRUE, TRUE);
}

void CMainFrame::OnFixSize(UINT id) {
    // The three presets share their order with the popup's.
    static constexpr int Widths[] = {640, 320, 160};
    FixCameraSize(Widths[id - ID_WINDOW_SIZE_640]);
}

void CMainFrame::OnFixSizeCustom() {
    // The height typed in the dialog is not used: every camera window keeps 4:3.
    CCustomSize dialog(this);
    if (dialog.DoModal() == IDOK)
        FixCameraSize(dialog.Width);
}

void CMainFrame::OnCorner(UINT id) {
    // In the order of the command numbers: top left, bottom left, top right, bottom right.
    static constexpr lumo::Corner Corners[] = {lumo::Corner::TopLeft, lumo::Corner::BottomLeft,
                                               lumo::Corner::TopRight, lumo::Corner::BottomRight};
    static_assert(ID_WINDOW_POS_BOTTOM_LEFT == ID_WINDOW_POS_TOP_LEFT + 1 &&
                  ID_WINDOW_POS_TOP_RIGHT == ID_WINDOW_POS_TOP_LEFT + 2 &&
                  ID_WINDOW_POS_BOTTOM_RIGHT == ID_WINDOW_POS_TOP_LEFT + 3);
    if (id >= ID_WINDOW_POS_TOP_LEFT && id <= ID_WINDOW_POS_BOTTOM_RIGHT)
        MoveMainToCorner(m_hWnd, Corners[id - ID_WINDOW_POS_TOP_LEFT]);
}

void CMainFrame::GetMenuBarRect(RECT* rect) const {
    *rect = {0, 0, 0, 0};
    HMENU menu = GetMenu();
    int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        RECT item;
        if (!::GetMenuItemRect(m_hWnd, menu, static_cast<UINT>(i), &item))
            continue;
        if (::IsRectEmpty(rect))
            *rect = item;
        else
            ::UnionRect(rect, rect, &item);
    }
}

void CMainFrame::StorePlacement() {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!::GetWindowPlacement(m_hWnd, &placement) ||
        !::GetMonitorInfoA(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    auto edges = [](const RECT& r) { return lumo::Edges{r.left, r.top, r.right, r.bottom}; };
    lumo::Placement normal = lumo::NormalPlacementOnScreen(
        edges(placement.rcNormalPosition), edges(monitor.rcMonitor), edges(monitor.rcWork));
    // The stored placement is the framed window's in every state: a frameless window's is the one
    // its frame would have, without bars, as the save's restore of the frame gives it.
    if (!(GetStyle() & WS_CAPTION)) {
        RECT framed =
            MdiClient.FramedAround({normal.X, normal.Y, normal.X + normal.Cx, normal.Y + normal.Cy},
                                   MdiClient.SavedMenuBarHeight, FALSE);
        normal = {framed.left, framed.top, framed.right - framed.left, framed.bottom - framed.top};
    }
    Services.MainX = normal.X;
    Services.MainY = normal.Y;
    Services.MainCx = normal.Cx;
    Services.MainCy = normal.Cy;
}

LRESULT CMainFrame::OnTimer(WPARAM, LPARAM) {
    Control.TimerTick();
    return 0;
}

LRESULT CMainFrame::OnSysCommand(WPARAM wParam, LPARAM lParam) {
    if ((wParam & 0xFFF0) == SC_CLOSE)
        Services.Quit();
    return Default(WM_SYSCOMMAND, wParam, lParam);
}

// Another program's close (a WM_CLOSE of its own, taskkill without /F) ends the program as the
// close box does. Destroying the window instead would leave the process running without a
// window, holding the single-instance name, so that every later start failed.
LRESULT CMainFrame::OnClose(WPARAM, LPARAM) {
    Services.Quit();
}

LRESULT CMainFrame::OnQueryEndSession(WPARAM, LPARAM) {
    return TRUE;
}

// The session ends: the program ends as with Quit, its cameras stopped and its tray icon taken
// away, before the system ends the process without asking.
LRESULT CMainFrame::OnEndSession(WPARAM wParam, LPARAM) {
    if (wParam)
        Services.Quit();
    return 0;
}

LRESULT CMainFrame::OnSizeMsg(WPARAM wParam, LPARAM lParam) {
    LRESULT result = CFrameWnd::OnSize(wParam, lParam);
    switch (wParam) {
    case SIZE_MAXIMIZED:
        Minimised = false;
        Services.MainMaximized = 1;
        Services.MainWindowHidden = 0;
        break;
    case SIZE_MINIMIZED:
        Minimised = true;
        Services.MainWindowHidden = 1;
        if (Services.Minimize == 1)
            ShowWindow(SW_HIDE);
        break;
    case SIZE_RESTORED: {
        // Only the way back from the minimised state is the user restoring the window; a new
        // size of a hidden window (the save's restore of the frame) leaves it in the tray.
        bool restored = Minimised;
        Minimised = false;
        StorePlacement();
        Services.MainMaximized = 0;
        Services.MainWindowHidden = 0;
        if (Services.Minimize == 1 && restored)
            ShowWindow(SW_SHOWNORMAL);
        break;
    }
    }
    return result;
}

LRESULT CMainFrame::OnMove(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default(WM_MOVE, wParam, lParam);
    StorePlacement();
    return result;
}

LRESULT CMainFrame::OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMaxSize = {5000, 5000};
    info->ptMaxTrackSize = {5000, 5000};
    return Default(WM_GETMINMAXINFO, wParam, lParam);
}

LRESULT CMainFrame::OnShowWindow(WPARAM wParam, LPARAM lParam) {
    Services.MainWindowHidden = wParam ? 0 : 1;
    return Default(WM_SHOWWINDOW, wParam, lParam);
}

LRESULT CMainFrame::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam != ID_TRAY_ICON)
        return 0;
    switch (LOWORD(lParam)) {
    case WM_RBUTTONUP: {
        MenuHandle menu(::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAY_POPUP)));
        HMENU popup = menu ? ::GetSubMenu(menu.Get(), 0) : nullptr;
        if (!popup)
            return 0;
        POINT at;
        ::GetCursorPos(&at);
        // Without the foreground the popup would stay open after a click elsewhere.
        ::SetForegroundWindow(m_hWnd);
        ::TrackPopupMenu(popup, TPM_LEFTALIGN, at.x, at.y, 0, m_hWnd, nullptr);
        PostMessage(WM_NULL);
        break;
    }
    case WM_LBUTTONUP:
        ::SetForegroundWindow(m_hWnd);
        if (Services.MainWindowHidden == 1) {
            ShowWindow(SW_SHOWNORMAL);
            Services.MainWindowHidden = 0;
        } else {
            RECT box = {0, 0, 0, 0};
            int kind = NULLREGION;
            {
                CPaintDC paint(this);
                if (paint.m_hDC)
                    kind = ::GetClipBox(paint.m_hDC, &box);
            }
            if (kind == NULLREGION || ::IsRectEmpty(&box)) {
                Services.MainWindowHidden = 1;
                ShowWindow(SW_HIDE);
            } else {
                ShowWindow(SW_SHOWNORMAL);
            }
        }
        break;
    case WM_MOUSEMOVE:
        Services.SetTrayIcon(NIM_MODIFY);
        break;
    }
    return 1;
}

// The window moved to a monitor of another DPI (or the user changed the scale): the system's
// rectangle keeps it where it was in the user's eyes; the frames of the camera windows changed
// with the DPI, so they are laid out again around their pictures, which keep their size.
LRESULT CMainFrame::OnDpiChanged(WPARAM wParam, LPARAM lParam) {
    ApplyDpi(HIWORD(wParam));
    if (const auto* suggested = reinterpret_cast<const RECT*>(lParam))
        ::SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
    SendMessageToDescendants(WM_CAMERA_APPLY_STYLE, 0, 0, TRUE, TRUE);
    return 0;
}

void CMainFrame::OnSaveAll() {
    Services.SaveAll();
}

void CMainFrame::OnSetup() {
    // The dialog removes and reloads records, which no worker may be using, and which a stop
    // under way (chosen from its hang report's box) still walks through.
    if (Control.StopRunning())
        return;
    Control.StopCameras(0);
    CCamsetup dialog(Store, Services, this);
    dialog.DoModal();
    // The empty area's line comes or goes with the cameras.
    MdiClient.Invalidate();
    Services.BuildCameraMenus();
    if (Services.AutoStart) {
        Control.StartCameras(0);
        Services.BuildCameraMenus();
    }
}

void CMainFrame::OnPreferences() {
    CPreferences dialog(Services, this);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.CopyTo(Services);
    Services.FollowMinimizeChoice();
    SendMessageToDescendants(WM_CAMERA_APPLY_STYLE, 0, 0, TRUE, TRUE);
    if (dialog.MainFrameLess != Services.MainFrameLess) {
        Services.MainFrameLess = dialog.MainFrameLess;
        MdiClient.ApplyMainFrameMode(FALSE);
    }
}

void CMainFrame::OnRecordingSettings() {
    CRecordingDlg dialog(this);
    dialog.Folder = Services.RecordingFolder;
    dialog.Days = Services.RecordingDays;
    dialog.SpaceGB = Services.RecordingSpaceGB;
    if (dialog.DoModal() != IDOK)
        return;
    Services.RecordingFolder = dialog.Folder;
    Services.RecordingDays = dialog.Days;
    Services.RecordingSpaceGB = dialog.SpaceGB;
    Services.ApplyRecordingSettings();
}

void CMainFrame::OnViewToolbar() {
    if (Services.MainFrameLess == 1)
        return;
    Services.ShowToolBar = Flipped(Services.ShowToolBar);
    ToolBar.ShowWindow(Services.ShowToolBar ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}

void CMainFrame::OnViewStatusBar() {
    if (Services.MainFrameLess == 1)
        return;
    Services.ShowStatusBar = Flipped(Services.ShowStatusBar);
    StatusBar.ShowWindow(Services.ShowStatusBar ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}

void CMainFrame::OnStartAll() {
    Control.StartCameras(0);
}

void CMainFrame::OnStopAll() {
    Control.StopCameras(0);
}

void CMainFrame::OnCameraCommand(UINT id) {
    if (id <= ID_CAMERA_START_LAST)
        Control.StartCameras(static_cast<int>(id) - ID_CAMERA_START_BASE);
    else if (id >= ID_CAMERA_STOP_BASE)
        Control.StopCameras(static_cast<int>(id) - ID_CAMERA_STOP_BASE);
}

void CMainFrame::OnAutostart() {
    Services.AutoStart = Flipped(Services.AutoStart);
}

void CMainFrame::OnAlwaysOnTop() {
    Services.AlwaysOnTop = Flipped(Services.AlwaysOnTop);
    ::SetWindowPos(m_hWnd, Services.AlwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE);
}

void CMainFrame::OnWindowFrameless() {
    Services.MainFrameLess = Flipped(Services.MainFrameLess);
    MdiClient.ApplyMainFrameMode(FALSE);
}

void CMainFrame::OnFullScreen() {
    if (FullScreenView()) {
        EndFullScreen();
        return;
    }
    CMDIChildWnd* child = MDIGetActive();
    if (auto* view = dynamic_cast<CLumoView*>(child ? child->GetActiveView() : nullptr))
        BeginFullScreen(*view);
}

void CMainFrame::OnCycle() {
    SetFullScreenCycling(!FullScreenCycling());
}

void CMainFrame::OnUpdateCycle(CCmdUI* ui) {
    ui->SetCheck(FullScreenCycling() ? 1 : 0);
}

// The full screen, owned by this window, has its keys translated here too.
BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
    if (Accelerators && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        ::TranslateAcceleratorA(m_hWnd, Accelerators, msg))
        return TRUE;
    return CMDIFrameWnd::PreTranslateMessage(msg);
}

BOOL CMainFrame::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (CLumoView* view = FullScreenView(); view && view->OnCmdMsg(id, ui))
        return TRUE;
    return CMDIFrameWnd::OnCmdMsg(id, ui);
}

void CMainFrame::OnUpdateViewToolbar(CCmdUI* ui) {
    ui->SetCheck(Services.ShowToolBar);
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* ui) {
    ui->SetCheck(Services.ShowStatusBar);
}

void CMainFrame::OnUpdateCamera(CCmdUI* ui) {
    lumo::CommandState state =
        lumo::CameraCommandState(Services.CameraList, ui->m_nID, ID_CAMERA_START_ALL,
                                 ID_CAMERA_STOP_ALL, Control.TimerId != 0);
    if (state.Check >= 0)
        ui->SetCheck(state.Check);
    if (state.Enable >= 0)
        ui->Enable(state.Enable);
}

void CMainFrame::OnUpdateAutostart(CCmdUI* ui) {
    ui->SetCheck(Services.AutoStart);
}

void CMainFrame::OnUpdateCameraFrameless(CCmdUI* ui) {
    ui->SetCheck(Services.CameraFrameLess);
}

void CMainFrame::OnUpdateAlwaysOnTop(CCmdUI* ui) {
    ui->SetCheck(Services.AlwaysOnTop);
}

void CMainFrame::OnUpdateWindowFrameless(CCmdUI* ui) {
    ui->SetCheck(Services.MainFrameLess);
}

BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A restarted shell starts with an empty notification area and says so with this registered
    // message; without adding the icon again it would be gone for good.
    static const UINT taskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");
    if (taskbarCreated && message == taskbarCreated) {
        if (Services.TrayIconAdded)
            Services.SetTrayIcon(NIM_ADD);
        *result = 0;
        return TRUE;
    }
    return CMDIFrameWnd::OnWndMsg(message, wParam, lParam, result);
}
