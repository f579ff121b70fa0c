#include "mainwnd/mdi_client.h"

#include "app/camera_menu_state.h"
#include "app/lumo_app.h"
#include "camlink/camera_messages.h"
#include "display/lumo_view.h"
#include "framework/dpi.h"
#include "framework/handles.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"

namespace {

int32_t Flipped(int32_t flag) {
    return flag == 0 ? 1 : 0;
}

} // namespace

const MessageEntry CMDIClientWnd::Entries[] = {
    dispatch::Msg<&CMDIClientWnd::OnLButtonDown>(WM_LBUTTONDOWN),
    dispatch::Msg<&CMDIClientWnd::OnLButtonDblClk>(WM_LBUTTONDBLCLK),
    dispatch::Msg<&CMDIClientWnd::OnContextMenu>(WM_CONTEXTMENU),
    dispatch::Msg<&CMDIClientWnd::OnInitMenuPopup>(WM_INITMENUPOPUP),
    dispatch::Msg<&CMDIClientWnd::OnWindowPosChanging>(WM_WINDOWPOSCHANGING),

    dispatch::Command<&CMDIClientWnd::OnPopupPreferences>(ID_POPUP_PREFERENCES),
    dispatch::Command<&CMDIClientWnd::OnPopupSetup>(ID_POPUP_SETUP),
    dispatch::Command<&CMDIClientWnd::OnPopupSaveAll>(ID_POPUP_SAVE_ALL),
    dispatch::Command<&CMDIClientWnd::OnPopupQuit>(ID_POPUP_QUIT),
    dispatch::Command<&CMDIClientWnd::OnPopupExitSave>(ID_POPUP_EXIT_SAVE),
    dispatch::Command<&CMDIClientWnd::OnPopupToolbar>(ID_POPUP_TOOLBAR),
    dispatch::Command<&CMDIClientWnd::OnPopupStatusBar>(ID_POPUP_STATUS_BAR),
    dispatch::Command<&CMDIClientWnd::OnPopupStartAll>(ID_POPUP_START_ALL),
    dispatch::Command<&CMDIClientWnd::OnPopupStopAll>(ID_POPUP_STOP_ALL),
    dispatch::CommandRange<&CMDIClientWnd::OnCameraCommand>(ID_CAMERA_START_BASE,
                                                            ID_CAMERA_STOP_LAST),
    dispatch::Command<&CMDIClientWnd::OnPopupAutostart>(ID_POPUP_AUTOSTART),
    dispatch::Command<&CMDIClientWnd::OnPopupCameraFrameless>(ID_POPUP_CAMERA_FRAMELESS),
    dispatch::CommandRange<&CMDIClientWnd::OnPopupArrange>(ID_POPUP_TILE_HORZ,
                                                           ID_POPUP_ARRANGE_FIT),
    dispatch::CommandRange<&CMDIClientWnd::OnPopupFixSize>(ID_POPUP_SIZE_640, ID_POPUP_SIZE_160),
    dispatch::Command<&CMDIClientWnd::OnPopupFixSizeCustom>(ID_POPUP_SIZE_CUSTOM),
    // Not one range: the numbers between the four belong to no command.
    dispatch::CommandRange<&CMDIClientWnd::OnPopupCorner>(ID_POPUP_POS_TOP_LEFT,
                                                          ID_POPUP_POS_TOP_LEFT),
    dispatch::CommandRange<&CMDIClientWnd::OnPopupCorner>(ID_POPUP_POS_TOP_RIGHT,
                                                          ID_POPUP_POS_TOP_RIGHT),
    dispatch::CommandRange<&CMDIClientWnd::OnPopupCorner>(ID_POPUP_POS_BOTTOM_LEFT,
                                                          ID_POPUP_POS_BOTTOM_LEFT),
    dispatch::CommandRange<&CMDIClientWnd::OnPopupCorner>(ID_POPUP_POS_BOTTOM_RIGHT,
                                                          ID_POPUP_POS_BOTTOM_RIGHT),
    dispatch::Command<&CMDIClientWnd::OnPopupAlwaysOnTop>(ID_POPUP_ALWAYS_ON_TOP),
    dispatch::Command<&CMDIClientWnd::OnPopupWindowFrameless>(ID_POPUP_WINDOW_FRAMELESS),
    dispatch::Command<&CMDIClientWnd::OnPopupFullScreen>(ID_POPUP_FULL_SCREEN),

    dispatch::Update<&CMDIClientWnd::OnUpdateToolbar>(ID_POPUP_TOOLBAR),
    dispatch::Update<&CMDIClientWnd::OnUpdateStatusBar>(ID_POPUP_STATUS_BAR),
    dispatch::Update<&CMDIClientWnd::OnUpdateCamera>(ID_POPUP_START_ALL),
    dispatch::Update<&CMDIClientWnd::OnUpdateCamera>(ID_POPUP_STOP_ALL),
    dispatch::Update<&CMDIClientWnd::OnUpdateCamera>(ID_CAMERA_START_BASE, ID_CAMERA_STOP_LAST),
    dispatch::Update<&CMDIClientWnd::OnUpdateAutostart>(ID_POPUP_AUTOSTART),
    dispatch::Update<&CMDIClientWnd::OnUpdateCameraFrameless>(ID_POPUP_CAMERA_FRAMELESS),
    dispatch::Update<&CMDIClientWnd::OnUpdateAlwaysOnTop>(ID_POPUP_ALWAYS_ON_TOP),
    dispatch::Update<&CMDIClientWnd::OnUpdateWindowFrameless>(ID_POPUP_WINDOW_FRAMELESS),
};
const MessageMap CMDIClientWnd::Map = {&CWnd::Map, Entries};

CMainFrame* CMDIClientWnd::Frame() const {
    return dynamic_cast<CMainFrame*>(FromHandlePermanent(::GetParent(m_hWnd)));
}

void CMDIClientWnd::PreSubclassWindow() {
    // Every MDI client of the process gets double clicks; ours is the only one.
    ULONG_PTR style = ::GetClassLongPtrA(m_hWnd, GCL_STYLE);
    ::SetClassLongPtrA(m_hWnd, GCL_STYLE, static_cast<LONG_PTR>(style | CS_DBLCLKS));
}

BOOL CMDIClientWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Activating a camera window must not put a menu back on the frameless main window.
    if (message == WM_MDISETMENU && theApp.MainFrameLess == 1) {
        *result = 0;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CMDIClientWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (DispatchCommand(id, ui))
        return TRUE;
    // Commands the popup shares with the main menu (Help, About) take the frame's route.
    if (CMainFrame* frame = Frame())
        return frame->OnCmdMsg(id, ui);
    return FALSE;
}

void CMDIClientWnd::ApplyMainFrameMode(BOOL restoreOnly) {
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    RECT r;
    GetWindowRect(&r);
    if (theApp.MainFrameLess == 1 && !restoreOnly) {
        RECT bar;
        SavedStatusBarHeight = 0;
        if (theApp.ShowStatusBar == 1) {
            frame->StatusBar.GetWindowRect(&bar);
            SavedStatusBarHeight = bar.bottom - bar.top;
            frame->StatusBar.ShowWindow(SW_HIDE);
        }
        SavedToolBarHeight = 0;
        if (theApp.ShowToolBar == 1) {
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
            frame->StatusBar.ShowWindow(theApp.ShowStatusBar == 1 ? SW_SHOW : SW_HIDE);
            frame->ToolBar.ShowWindow(theApp.ShowToolBar == 1 ? SW_SHOW : SW_HIDE);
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

HMENU CMDIClientWnd::LoadContextMenu() {
    MenuHandle menu(::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_CAMERA_POPUP)));
    HMENU popup = menu ? ::GetSubMenu(menu.Get(), 0) : nullptr;
    if (!popup)
        return nullptr;
    if (theApp.CameraList)
        RebuildCameraItems(popup, ID_POPUP_START_ALL, ID_POPUP_STOP_ALL, theApp.CameraList);
    return menu.Release();
}

void CMDIClientWnd::ShowContextMenu(POINT point) {
    MenuHandle menu(LoadContextMenu());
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
    if (!view)
        return nullptr;
    auto number = static_cast<int>(::GetWindowLongPtrA(view, GWLP_USERDATA));
    return theApp.FindCamera(number);
}

LRESULT CMDIClientWnd::OnLButtonDown(WPARAM, LPARAM lParam) {
    StartCaptionDrag(m_hWnd, ::GetParent(m_hWnd), lParam);
    return 0;
}

LRESULT CMDIClientWnd::OnLButtonDblClk(WPARAM, LPARAM) {
    OnPopupWindowFrameless();
    return 0;
}

LRESULT CMDIClientWnd::OnContextMenu(WPARAM, LPARAM lParam) {
    POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ShowContextMenu(at);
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

void CMDIClientWnd::OnPopupPreferences() {
    if (CMainFrame* frame = Frame())
        frame->OnPreferences();
}

void CMDIClientWnd::OnPopupSetup() {
    if (CMainFrame* frame = Frame())
        frame->OnSetup();
}

void CMDIClientWnd::OnPopupSaveAll() {
    theApp.SaveAll();
}

void CMDIClientWnd::OnPopupQuit() {
    theApp.Quit();
}

void CMDIClientWnd::OnPopupExitSave() {
    theApp.ExitAndSave();
}

void CMDIClientWnd::OnPopupToolbar() {
    if (CMainFrame* frame = Frame())
        frame->OnViewToolbar();
}

void CMDIClientWnd::OnPopupStatusBar() {
    if (CMainFrame* frame = Frame())
        frame->OnViewStatusBar();
}

void CMDIClientWnd::OnPopupStartAll() {
    theApp.StartCameras(0);
}

void CMDIClientWnd::OnPopupStopAll() {
    theApp.StopCameras(0);
}

void CMDIClientWnd::OnCameraCommand(UINT id) {
    if (CMainFrame* frame = Frame())
        frame->OnCameraCommand(id);
}

void CMDIClientWnd::OnPopupAutostart() {
    theApp.AutoStart = Flipped(theApp.AutoStart);
}

void CMDIClientWnd::OnPopupCameraFrameless() {
    if (CMainFrame* frame = Frame())
        frame->ToggleCameraFrameless();
}

void CMDIClientWnd::OnPopupArrange(UINT id) {
    // The arrangements are the camera view's commands; without a camera window nothing happens.
    if (CameraRecord* camera = FindTopCamera(); camera && camera->View)
        camera->View->SendMessage(WM_CAMERA_ARRANGE, id, reinterpret_cast<LPARAM>(camera));
}

void CMDIClientWnd::OnPopupFixSize(UINT id) {
    if (CMainFrame* frame = Frame())
        frame->OnFixSize(id - ID_POPUP_SIZE_640 + ID_WINDOW_SIZE_640);
}

void CMDIClientWnd::OnPopupFixSizeCustom() {
    if (CMainFrame* frame = Frame())
        frame->OnFixSizeCustom();
}

void CMDIClientWnd::OnPopupCorner(UINT id) {
    struct Pair {
        UINT Popup, Menu;
    };
    static constexpr Pair Corners[] = {
        {ID_POPUP_POS_TOP_LEFT, ID_WINDOW_POS_TOP_LEFT},
        {ID_POPUP_POS_TOP_RIGHT, ID_WINDOW_POS_TOP_RIGHT},
        {ID_POPUP_POS_BOTTOM_LEFT, ID_WINDOW_POS_BOTTOM_LEFT},
        {ID_POPUP_POS_BOTTOM_RIGHT, ID_WINDOW_POS_BOTTOM_RIGHT},
    };
    CMainFrame* frame = Frame();
    for (const Pair& pair : Corners)
        if (frame && pair.Popup == id)
            frame->OnCorner(pair.Menu);
}

void CMDIClientWnd::OnPopupAlwaysOnTop() {
    if (CMainFrame* frame = Frame())
        frame->OnAlwaysOnTop();
}

void CMDIClientWnd::OnPopupWindowFrameless() {
    theApp.MainFrameLess = Flipped(theApp.MainFrameLess);
    ApplyMainFrameMode(FALSE);
}

void CMDIClientWnd::OnPopupFullScreen() {
    if (CMainFrame* frame = Frame())
        frame->OnFullScreen();
}

void CMDIClientWnd::OnUpdateToolbar(CCmdUI* ui) {
    ui->SetCheck(theApp.ShowToolBar);
}

void CMDIClientWnd::OnUpdateStatusBar(CCmdUI* ui) {
    ui->SetCheck(theApp.ShowStatusBar);
}

void CMDIClientWnd::OnUpdateCamera(CCmdUI* ui) {
    lumo::CommandState state = lumo::CameraCommandState(
        theApp.CameraList, ui->m_nID, ID_POPUP_START_ALL, ID_POPUP_STOP_ALL, theApp.TimerId != 0);
    if (state.Check >= 0)
        ui->SetCheck(state.Check);
    if (state.Enable >= 0)
        ui->Enable(state.Enable);
}

void CMDIClientWnd::OnUpdateAutostart(CCmdUI* ui) {
    ui->SetCheck(theApp.AutoStart);
}

void CMDIClientWnd::OnUpdateCameraFrameless(CCmdUI* ui) {
    ui->SetCheck(theApp.CameraFrameLess);
}

void CMDIClientWnd::OnUpdateAlwaysOnTop(CCmdUI* ui) {
    ui->SetCheck(theApp.AlwaysOnTop);
}

void CMDIClientWnd::OnUpdateWindowFrameless(CCmdUI* ui) {
    ui->SetCheck(theApp.MainFrameLess);
}
