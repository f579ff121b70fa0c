#include "mainwnd/mdi_client.h"

#include "app/lumo_services.h"
#include "display/camera_window.h"
#include "display/window_messages.h"
#include "framework/dpi.h"
#include "framework/handles.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"

namespace {

// The popup repeats the main menu under numbers of its own, and each of its items is the main
// menu's item in its place. The per-camera items, Help and About carry the main menu's numbers
// and need no row; the arrangements have a leg of their own (OnPopupArrange). A new item of the
// popup for a main window command is its resource line and a row here.
constexpr CommandAlias PopupCommands[] = {
    {ID_POPUP_PREFERENCES, ID_FILE_PREFERENCES},
    {ID_POPUP_SAVE_ALL, ID_FILE_SAVE_ALL},
    {ID_POPUP_QUIT, ID_FILE_QUIT},
    {ID_POPUP_EXIT_SAVE, ID_APP_EXIT},
    {ID_POPUP_TOOLBAR, ID_VIEW_TOOLBAR},
    {ID_POPUP_STATUS_BAR, ID_VIEW_STATUS_BAR},
    {ID_POPUP_START_ALL, ID_CAMERA_START_ALL},
    {ID_POPUP_STOP_ALL, ID_CAMERA_STOP_ALL},
    {ID_POPUP_AUTOSTART, ID_CAMERA_AUTOSTART},
    {ID_POPUP_CAMERA_FRAMELESS, ID_CAMERA_FRAMELESS},
    {ID_POPUP_SETUP, ID_CAMERA_SETUP},
    {ID_POPUP_SNAPSHOT, ID_CAMERA_SNAPSHOT},
    {ID_POPUP_RECORD, ID_CAMERA_RECORD},
    {ID_POPUP_RECORDING, ID_CAMERA_RECORDING},
    {ID_POPUP_SIZE_640, ID_WINDOW_SIZE_640},
    {ID_POPUP_SIZE_320, ID_WINDOW_SIZE_320},
    {ID_POPUP_SIZE_160, ID_WINDOW_SIZE_160},
    {ID_POPUP_SIZE_CUSTOM, ID_WINDOW_SIZE_CUSTOM},
    {ID_POPUP_POS_TOP_LEFT, ID_WINDOW_POS_TOP_LEFT},
    {ID_POPUP_POS_TOP_RIGHT, ID_WINDOW_POS_TOP_RIGHT},
    {ID_POPUP_POS_BOTTOM_LEFT, ID_WINDOW_POS_BOTTOM_LEFT},
    {ID_POPUP_POS_BOTTOM_RIGHT, ID_WINDOW_POS_BOTTOM_RIGHT},
    {ID_POPUP_ALWAYS_ON_TOP, ID_WINDOW_ALWAYS_ON_TOP},
    {ID_POPUP_WINDOW_FRAMELESS, ID_WINDOW_FRAMELESS},
    {ID_POPUP_FULL_SCREEN, ID_WINDOW_FULL_SCREEN},
    {ID_POPUP_ALERTS, ID_CAMERA_ALERTS},
    {ID_POPUP_ALERT_SOUND, ID_CAMERA_ALERT_SOUND},
    {ID_POPUP_CYCLE, ID_WINDOW_CYCLE},
};

} // namespace

const MessageEntry CMDIClientWnd::Entries[] = {
    dispatch::Msg<&CMDIClientWnd::OnLButtonDown>(WM_LBUTTONDOWN),
    dispatch::Msg<&CMDIClientWnd::OnLButtonDblClk>(WM_LBUTTONDBLCLK),
    dispatch::Msg<&CMDIClientWnd::OnContextMenu>(WM_CONTEXTMENU),
    dispatch::Msg<&CMDIClientWnd::OnInitMenuPopup>(WM_INITMENUPOPUP),
    dispatch::Msg<&CMDIClientWnd::OnWindowPosChanging>(WM_WINDOWPOSCHANGING),
    dispatch::Msg<&CMDIClientWnd::OnEraseBkgnd>(WM_ERASEBKGND),
    dispatch::Msg<&CMDIClientWnd::OnSize>(WM_SIZE),
    dispatch::CommandRange<&CMDIClientWnd::OnPopupArrange>(ID_POPUP_TILE_HORZ,
                                                           ID_POPUP_ARRANGE_FIT),
};
const MessageMap CMDIClientWnd::Map = {&CWnd::Map, Entries};

CWnd* CMDIClientWnd::Parent() const {
    return FromHandlePermanent(::GetParent(m_hWnd));
}

CMainFrame* CMDIClientWnd::Frame() const {
    return dynamic_cast<CMainFrame*>(Parent());
}

void CMDIClientWnd::PreSubclassWindow() {
    // Every MDI client of the process gets double clicks; ours is the only one.
    ULONG_PTR style = ::GetClassLongPtrA(m_hWnd, GCL_STYLE);
    ::SetClassLongPtrA(m_hWnd, GCL_STYLE, static_cast<LONG_PTR>(style | CS_DBLCLKS));
}

BOOL CMDIClientWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Activating a camera window must not put a menu back on the frameless main window.
    if (message == WM_MDISETMENU && Services.MainFrameLess == 1) {
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CMDIClientWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (DispatchCommand(id, ui))
        return TRUE;
    CWnd* frame = Parent();
    if (RelayCommand(PopupCommands, id, ui, frame))
        return TRUE;
    // The numbers the popup shares with the main menu take the frame's route as they are.
    return frame ? frame->OnCmdMsg(id, ui) : FALSE;
}

void CMDIClientWnd::ApplyMainFrameMode(BOOL restoreOnly) {
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    RECT r;
    GetWindowRect(&r);
    if (Services.MainFrameLess == 1 && !restoreOnly) {
        RECT bar;
        SavedStatusBarHeight = 0;
        if (Services.ShowStatusBar == 1) {
            frame->StatusBar.GetWindowRect(&bar);
            SavedStatusBarHeight = bar.bottom - bar.top;
            frame->StatusBar.ShowWindow(SW_HIDE);
        }
        SavedToolBarHeight = 0;
        if (Services.ShowToolBar == 1) {
            frame->ToolBar.GetWindowRect(&bar);
            SavedToolBarHeight = bar.bottom - bar.top;
            frame->ToolBar.ShowWindow(SW_HIDE);
        }
        // A second switch without a restore in between must not lose the detached menu.
        if (HMENU menu = frame->GetMenu()) {
            RECT menuBar;
            frame->GetMenuBarRect(&menuBar);
            SavedMenuBarHeight = menuBar.bottom - menuBar.top;
            SavedMenu = menu;
            ::SetMenu(frame->m_hWnd, nullptr);
        }
        frame->ModifyStyle(WS_OVERLAPPEDWINDOW, 0);
    } else {
        if (SavedMenu) {
            ::SetMenu(frame->m_hWnd, SavedMenu);
            SavedMenu = nullptr;
        }
        RECT menuBar;
        frame->GetMenuBarRect(&menuBar);
        r = FramedAround(r, menuBar.bottom - menuBar.top, !restoreOnly);
        frame->ModifyStyle(0, WS_OVERLAPPEDWINDOW);
        if (!restoreOnly) {
            frame->StatusBar.ShowWindow(Services.ShowStatusBar == 1 ? SW_SHOW : SW_HIDE);
            frame->ToolBar.ShowWindow(Services.ShowToolBar == 1 ? SW_SHOW : SW_HIDE);
        }
    }
    ::SetWindowPos(frame->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    frame->RecalcLayout();
    ::RedrawWindow(frame->m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
}

RECT CMDIClientWnd::FramedAround(RECT area, int32_t menuBarHeight, BOOL withBars) const {
    AdjustWindowRectForDpi(&area, WS_OVERLAPPEDWINDOW, FALSE, 0, WindowDpi(m_hWnd));
    // The line below the menu bar belongs to neither the bar nor the client area.
    area.top -= menuBarHeight + 1;
    if (withBars) {
        area.top -= SavedToolBarHeight;
        area.bottom += SavedStatusBarHeight;
    }
    return area;
}

HMENU CMDIClientWnd::LoadContextMenu(const CameraRecord* cameras) {
    MenuHandle menu(::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_CAMERA_POPUP)));
    HMENU popup = menu ? ::GetSubMenu(menu.Get(), 0) : nullptr;
    if (!popup)
        return nullptr;
    if (cameras)
        RebuildCameraItems(popup, ID_POPUP_START_ALL, ID_POPUP_STOP_ALL, cameras);
    return menu.Release();
}

void CMDIClientWnd::ShowContextMenu(POINT point) {
    MenuHandle menu(LoadContextMenu(Services.CameraList));
    if (!menu)
        return;
    ::TrackPopupMenu(::GetSubMenu(menu.Get(), 0), TPM_LEFTALIGN, point.x, point.y, 0, m_hWnd,
                     nullptr);
}

CameraRecord* CMDIClientWnd::FindTopCamera() const {
    HWND main = ::GetParent(m_hWnd);
    HWND client = main ? ::GetWindow(main, GW_CHILD) : nullptr;
    HWND frame = client ? ::GetWindow(client, GW_CHILD) : nullptr;
    HWND view = frame ? ::GetWindow(frame, GW_CHILD) : nullptr;
    return view ? CameraOfWindow(view) : nullptr;
}

LRESULT CMDIClientWnd::OnLButtonDown(WPARAM, LPARAM lParam) {
    StartCaptionDrag(m_hWnd, ::GetParent(m_hWnd), lParam);
    return 0;
}

LRESULT CMDIClientWnd::OnLButtonDblClk(WPARAM, LPARAM) {
    // The popup's Frameless, and so the main menu's.
    OnCmdMsg(ID_POPUP_WINDOW_FRAMELESS, nullptr);
    return 0;
}

LRESULT CMDIClientWnd::OnContextMenu(WPARAM, LPARAM lParam) {
    ShowContextMenu(PointFromLParam(lParam));
    return 0;
}

LRESULT CMDIClientWnd::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
    if (!HIWORD(lParam))
        UpdateMenuPopup(reinterpret_cast<HMENU>(wParam), this, FALSE);
    return 0;
}

LRESULT CMDIClientWnd::OnWindowPosChanging(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default(WM_WINDOWPOSCHANGING, wParam, lParam);
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    return result;
}

LRESULT CMDIClientWnd::OnEraseBkgnd(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default(WM_ERASEBKGND, wParam, lParam);
    auto dc = reinterpret_cast<HDC>(wParam);
    if (Services.CameraList || !dc)
        return result;
    LOGFONTA logFont;
    GdiObject<HFONT> font(
        MessageFontForDpi(WindowDpi(m_hWnd), &logFont) ? ::CreateFontIndirectA(&logFont) : nullptr);
    HGDIOBJ old = font ? ::SelectObject(dc, font.Get()) : nullptr;
    RECT area;
    GetClientRect(&area);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextA(dc, NoCamerasLine, -1, &area,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (old)
        ::SelectObject(dc, old);
    return result;
}

// The line stays centred.
LRESULT CMDIClientWnd::OnSize(WPARAM wParam, LPARAM lParam) {
    LRESULT result = Default(WM_SIZE, wParam, lParam);
    if (!Services.CameraList)
        Invalidate();
    return result;
}

void CMDIClientWnd::OnPopupArrange(UINT id) {
    // The arrangements are the camera view's commands; without a camera window nothing happens.
    if (CameraRecord* camera = FindTopCamera(); camera && camera->Window)
        ::SendMessageA(static_cast<HWND>(camera->Window), WM_CAMERA_ARRANGE, id,
                       reinterpret_cast<LPARAM>(camera));
}
