#include "display/lumo_view.h"

#include "camlink/camera_messages.h"
#include "camlink/camera_record.h"
#include "camlink/status_text.h"
#include "display/display_host.h"
#include "display/frame_counters.h"
#include "display/full_screen.h"
#include "display/snapshot.h"
#include "display/statistics.h"
#include "display/window_messages.h"
#include "framework/dpi.h"
#include "framework/frame.h"
#include "res/resource.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// The context menu's arrangement items and the Window commands they stand for.
struct ArrangeRelay {
    UINT Popup;
    UINT Command;
};
constexpr ArrangeRelay ArrangeRelays[] = {
    {ID_POPUP_TILE_HORZ, ID_WINDOW_TILE_HORZ},     {ID_POPUP_TILE_VERT, ID_WINDOW_TILE_VERT},
    {ID_POPUP_ARRANGE, ID_WINDOW_ARRANGE},         {ID_POPUP_FIT, ID_WINDOW_FIT},
    {ID_POPUP_ARRANGE_FIT, ID_WINDOW_ARRANGE_FIT},
};

HBRUSH SolidBrush(GdiObject<HBRUSH>& brush, COLORREF& cached, COLORREF color) {
    if (!brush || cached != color) {
        brush.Reset(::CreateSolidBrush(color));
        cached = color;
    }
    return brush.Get();
}

const DisplaySettings* Settings() {
    CDisplayHost* host = DisplayHost();
    return host ? &host->Display() : nullptr;
}

// The frameless border, drawn inside the picture area.
int BorderWidth(const DisplaySettings& settings) {
    return settings.CameraFrameLess ? settings.CameraFrameWidth : 0;
}

// How far the picture is stretched along one side of the stored client size: inside the border,
// whichever way it runs (a border wider than half the side mirrors the picture).
int ShownExtent(int32_t size, int border) {
    int64_t extent = static_cast<int64_t>(size) - 2 * static_cast<int64_t>(border);
    return static_cast<int>(std::min<int64_t>(extent < 0 ? -extent : extent, INT_MAX));
}

// The camera's picture at 4:3 in the middle of a whole screen.
RECT LetterboxIn(HWND window) {
    RECT client;
    ::GetClientRect(window, &client);
    lumo::Box box = lumo::Letterbox(client.right, client.bottom);
    return {box.Left, box.Top, box.Right, box.Bottom};
}

} // namespace

const MessageEntry CLumoView::Entries[] = {
    dispatch::Msg<&CLumoView::OnCameraFrame>(WM_CAMERA_FRAME),
    dispatch::Msg<&CLumoView::OnCameraStatus>(WM_CAMERA_STATUS),
    dispatch::Msg<&CLumoView::OnCameraArrange>(WM_CAMERA_ARRANGE),
    dispatch::Msg<&CLumoView::OnPaint>(WM_PAINT),
    dispatch::Msg<&CLumoView::OnEraseBkgnd>(WM_ERASEBKGND),
    dispatch::Msg<&CLumoView::OnLButtonDown>(WM_LBUTTONDOWN),
    dispatch::Msg<&CLumoView::OnLButtonDblClk>(WM_LBUTTONDBLCLK),
    dispatch::Msg<&CLumoView::OnContextMenu>(WM_CONTEXTMENU),
    dispatch::Msg<&CLumoView::OnNcDestroy>(WM_NCDESTROY),
    dispatch::Msg<&CLumoView::OnSize>(WM_SIZE),

    // The layout of all camera windows; a view has them so that they are there exactly while
    // a camera window is active.
    dispatch::Command<&CLumoView::OnArrange<Arrangement::TileHorizontal>>(ID_WINDOW_TILE_HORZ),
    dispatch::Command<&CLumoView::OnArrange<Arrangement::TileVertical>>(ID_WINDOW_TILE_VERT),
    dispatch::Command<&CLumoView::OnArrange<Arrangement::Arrange>>(ID_WINDOW_ARRANGE),
    dispatch::Command<&CLumoView::OnArrange<Arrangement::Fit>>(ID_WINDOW_FIT),
    dispatch::Command<&CLumoView::OnArrange<Arrangement::ArrangeAndFit>>(ID_WINDOW_ARRANGE_FIT),
    // The active camera window's picture.
    dispatch::Command<&CLumoView::OnSnapshot>(ID_CAMERA_SNAPSHOT),
    dispatch::Command<&CLumoView::OnRecord>(ID_CAMERA_RECORD),
    dispatch::Update<&CLumoView::OnUpdateRecord>(ID_CAMERA_RECORD),
};
const MessageMap CLumoView::Map = {&CWnd::Map, Entries};

CLumoView::CLumoView() {
    StatisticsLine.reserve(256);
}

CLumoView::~CLumoView() {
    // A view deleted before its window: the window ends first, while the whole view still
    // handles its last messages (WM_NCDESTROY takes back what is queued for it), and it must
    // not outlive the pool it posts to.
    DestroyWindowInDestructor();
    FreeStatusText(OwnedStatus);
    Pool->SetPreparer(nullptr);
    DestroyBitmap();
    Pool->SetTargetWindow(nullptr);
}

// Every picture is drawn through the window's DC: one of its own keeps its state between them,
// where a shared one would be made ready again for each.
BOOL CLumoView::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = OwnDcClassName();
    return CView::PreCreateWindow(cs);
}

int CLumoView::OnCreate(LPCREATESTRUCTA cs) {
    Record = static_cast<CameraRecord*>(cs->lpCreateParams);
    int result = CView::OnCreate(cs);
    if (result != -1) {
        Pool->SetTargetWindow(m_hWnd);
        Pool->SetPreparer(&Slots);
        CountUp(ViewFrameCounters().ViewsCreated);
    }
    return result;
}

// The window's last message: from here on posts fail, and what was queued is taken back.
LRESULT CLumoView::OnNcDestroy(WPARAM wParam, LPARAM lParam) {
    Pool->SetTargetWindow(nullptr);
    Pool->SetPreparer(nullptr);
    ReclaimQueuedMessages();
    if (FullScreen)
        EndFullScreen();
    return Default(WM_NCDESTROY, wParam, lParam);
}

// The slots' bitmaps go with the slots, once none is selected any more.
void CLumoView::DestroyBitmap() {
    if (BitmapDc) {
        ::SelectObject(BitmapDc.Get(), BitmapDcDefault);
        BitmapDc.Reset();
    }
}

CImage& CLumoView::ShownBitmap() {
    PictureSlot* shown = Slots.Shown();
    return shown ? shown->Bitmap : NoBitmap;
}

void CLumoView::ShowSlot(PictureSlot& slot) {
    if (!BitmapDc) {
        CClientDC dc(m_hWnd);
        BitmapDc.Reset(::CreateCompatibleDC(dc.m_hDC));
        BitmapDcDefault = ::SelectObject(BitmapDc.Get(), slot.Bitmap);
    }
    Slots.Show(slot, BitmapDc.Get());
}

void CLumoView::NoteDrop(const char* reason) {
    std::snprintf(DropReason, sizeof DropReason, "%s", reason);
}

// The GUI thread's own decode, into a free slot that goes on screen once the frame has decoded.
bool CLumoView::UpdateBitmap(const uint8_t* data, int length, int areaWidth, int areaHeight,
                             bool* noSlot) {
    PictureSlot* slot = Slots.Claim();
    if (!slot) {
        if (noSlot)
            *noSlot = true;
        return false;
    }
    if (!slot->Decode(Decoder, data, length, areaWidth, areaHeight)) {
        NoteDrop(Decoder.DropReason());
        Slots.Release(*slot);
        return false;
    }
    ShowSlot(*slot);
    return true;
}

// A picture the worker decoded, or tried to.
bool CLumoView::ShowPrepared(PictureSlot& slot) {
    if (!Slots.IsReady(slot)) {
        NoteDrop(slot.Reason);
        Slots.Release(slot);
        return false;
    }
    ShowSlot(slot);
    return true;
}

LRESULT CLumoView::OnCameraFrame(WPARAM wParam, LPARAM lParam) {
    auto [buffer, camera] = UnpackCameraFrame(wParam, lParam);
    FrameCounters& counters = ViewFrameCounters();
    CountUp(counters.Arrived);
    ++FramesArrived;
    // A paint comes only once no posted message is queued, which a steady stream of frames never
    // leaves: so each frame is painted as it arrives. Every frame is shown, none skipped for
    // a newer one behind it: the worker fetches a picture only while fewer than two are out, so
    // the one shown is at most one behind, and under a long queue of many cameras' frames a
    // skipped one would only have been replaced by the next one skipped.
    PictureSlot* prepared = Slots.Prepared(*buffer);
    const DisplaySettings* settings = Settings();
    if (camera && settings && camera->WindowOpen) {
        int border = BorderWidth(*settings);
        RECT area = ShownArea(*camera);
        int width = ShownExtent(area.right - area.left, border);
        int height = ShownExtent(area.bottom - area.top, border);
        Slots.SetTarget(width, height);
        int64_t now = static_cast<int64_t>(::GetTickCount64());
        if (prepared ? ShowPrepared(*prepared)
                     : UpdateBitmap(buffer->Data, buffer->Length, width, height)) {
            CountUp(counters.Decoded);
            DecodedFrame = FramesArrived;
            DecodedForWidth = Slots.Shown()->DecodedForWidth;
            DecodedForHeight = Slots.Shown()->DecodedForHeight;
            LastPicture.assign(buffer->Data, buffer->Data + buffer->Length);
            FILETIME arrived;
            ::GetSystemTimeAsFileTime(&arrived);
            LastPictureArrived =
                (static_cast<uint64_t>(arrived.dwHighDateTime) << 32) | arrived.dwLowDateTime;
            Watch.PictureShown(now);
            // Into the window's own DC, without the round of an invalidation and a WM_PAINT,
            // which stays for what the system uncovers.
            Redraw(*camera);
        } else {
            Watch.PictureDropped(now);
        }
    } else if (prepared) {
        Slots.Release(*prepared);
    }
    Pool->Put(buffer);
    return 1;
}

LRESULT CLumoView::OnCameraStatus(WPARAM wParam, LPARAM lParam) {
    auto [text, camera] = UnpackCameraStatus(wParam, lParam);
    camera->StatusText = text;
    // Only the newest status can be shown, so an older report is no longer referenced.
    if (text != OwnedStatus) {
        FreeStatusText(OwnedStatus);
        OwnedStatus = IsReportText(text) ? text : nullptr;
    }
    for (HWND window : {m_hWnd, FullScreen})
        if (window) {
            ::InvalidateRect(window, nullptr, FALSE);
            ::UpdateWindow(window);
        }
    return 1;
}

LRESULT CLumoView::OnCameraArrange(WPARAM wParam, LPARAM) {
    for (const ArrangeRelay& relay : ArrangeRelays)
        if (relay.Popup == wParam)
            OnCmdMsg(relay.Command, nullptr);
    return 1;
}

template <Arrangement A> void CLumoView::OnArrange() {
    ::SendMessageA(MainWindowOf(m_hWnd), WM_CAMERA_ARRANGE_ALL, static_cast<WPARAM>(A), 0);
}

void CLumoView::OnSnapshot() {
    CameraRecord* camera = Record;
    if (!camera || !DisplayHost())
        return;
    std::string message;
    if (SaveSnapshot(camera->Name, LastPicture.data(), LastPicture.size(), LastPictureArrived,
                     message)) {
        // A picture old enough to be marked is no view of the moment of the key.
        lumo::StaleMarker age =
            Watch.ShownPicture(static_cast<int64_t>(::GetTickCount64()), camera->Speed);
        if (age.Kind != lumo::StaleKind::None)
            message += " (picture " + std::to_string(age.Seconds) + " s old)";
    }
    ::SendMessageA(MainWindowOf(m_hWnd), WM_CAMERA_STATUS_LINE,
                   static_cast<WPARAM>(StatusLine::Notice),
                   reinterpret_cast<LPARAM>(message.c_str()));
    // Full screen hides the status bar; long enough there to read a reason.
    if (FullScreen)
        ShowFullScreenNotice(message.c_str(), 4000);
}

void CLumoView::OnRecord() {
    if (CameraRecord* camera = Record)
        ::SendMessageA(MainWindowOf(m_hWnd), WM_CAMERA_TOGGLE_RECORDING, 0,
                       reinterpret_cast<LPARAM>(camera));
}

void CLumoView::OnUpdateRecord(CCmdUI* cmdUI) {
    CameraRecord* camera = Record;
    cmdUI->Enable(camera != nullptr);
    cmdUI->SetCheck(camera && camera->Record ? 1 : 0);
}

void CLumoView::DrawRecording(HDC dc, const CameraRecord& camera, int border, RECT area) {
    ::InflateRect(&area, -border, -border);
    if (camera.Recording.load(std::memory_order_relaxed)) {
        int size = std::max(
            6, ::MulDiv(10, static_cast<int>(WindowDpi(FullScreen ? FullScreen : m_hWnd)), 96));
        int margin = size / 2 + 2;
        RECT mark = {area.right - margin - size, area.top + margin, area.right - margin,
                     area.top + margin + size};
        HBRUSH red = SolidBrush(RecordBrush, RecordBrushColor, RGB(230, 0, 0));
        HGDIOBJ oldBrush = ::SelectObject(dc, red);
        HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
        ::Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldBrush);
    } else if (!camera.RecordingProblem.empty()) {
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, RGB(230, 0, 0));
        ::SetTextColor(dc, RGB(255, 255, 255));
        ::DrawTextA(dc, camera.RecordingProblem.c_str(), -1, &area,
                    DT_RIGHT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    }
}

LRESULT CLumoView::OnEraseBkgnd(WPARAM, LPARAM) {
    return TRUE;
}

// The whole picture is stretched anew at another size, not only what the resize uncovered: what
// stayed would keep the picture at its old size (and, grown, at its old scale).
LRESULT CLumoView::OnSize(WPARAM wParam, LPARAM lParam) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return Default(WM_SIZE, wParam, lParam);
}

void CLumoView::DrawBorder(HDC dc, int border, RECT area) {
    const DisplaySettings* settings = Settings();
    if (!settings || !settings->CameraFrameLess || border <= 0)
        return;
    HBRUSH brush =
        SolidBrush(BorderBrush, BorderBrushColor, static_cast<COLORREF>(settings->BorderColor));
    for (int i = 0; i < border; ++i) {
        ::FrameRect(dc, &area, brush);
        ::InflateRect(&area, -1, -1);
    }
}

void CLumoView::PaintStatusPanel(HDC dc, const CameraRecord& camera, int border, RECT area) {
    const DisplaySettings& settings = *Settings();
    auto background = static_cast<COLORREF>(settings.BgColor);
    ::FillRect(dc, &area, SolidBrush(PanelBrush, PanelBrushColor, background));
    ::SetTextColor(dc, static_cast<COLORREF>(settings.TextColor));
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, background);
    DrawBorder(dc, border, area);
    area.top += (area.bottom - area.top) / 2 - 20;
    if (camera.StatusText)
        ::DrawTextA(dc, camera.StatusText, -1, &area, DT_CENTER | DT_WORDBREAK);
}

void CLumoView::DrawStatistics(HDC dc, const CameraRecord& camera, int border, RECT area) {
    StatisticsLine.clear();
    FormatStatistics(camera, camera.StatisticsFormat.c_str(), StatisticsLine);
    area.top += border;
    if (camera.StatisticsTransparent) {
        ::SetBkMode(dc, TRANSPARENT);
    } else {
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, camera.StatisticsBgColor);
    }
    ::SetTextColor(dc, camera.StatisticsTextColor);
    ::DrawTextA(dc, StatisticsLine.c_str(), static_cast<int>(StatisticsLine.size()), &area,
                DT_CENTER | DT_WORDBREAK);
}

void CLumoView::SetMarker(const lumo::StaleMarker& marker) {
    if (marker == Marker)
        return;
    Marker = marker;
    lumo::FormatStaleMarker(Marker, DropReason, MarkerText, sizeof MarkerText);
}

// In the statistics colours, in the picture's bottom-left corner, clear of the statistics line
// at the top.
void CLumoView::DrawMarker(HDC dc, const CameraRecord& camera, int border, RECT area) {
    if (Marker.Kind == lumo::StaleKind::None)
        return;
    ::InflateRect(&area, -border, -border);
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, camera.StatisticsBgColor);
    ::SetTextColor(dc, camera.StatisticsTextColor);
    // A reason may take more than one line: wrapped, and its last line at the bottom.
    constexpr UINT format = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;
    RECT measured = {0, 0, area.right - area.left, 0};
    ::DrawTextA(dc, MarkerText, -1, &measured, format | DT_CALCRECT);
    area.top = std::max(area.top, area.bottom - (measured.bottom - measured.top));
    ::DrawTextA(dc, MarkerText, -1, &area, format);
}

LRESULT CLumoView::OnPaint(WPARAM, LPARAM) {
    CPaintDC paint(this);
    if (CameraRecord* camera = Record)
        Paint(paint.m_hDC, *camera, {0, 0, camera->Cx, camera->Cy}, !FullScreen);
    return 0;
}

void CLumoView::PaintFullScreen(HDC dc) {
    const DisplaySettings* settings = Settings();
    if (!settings || !FullScreen)
        return;
    // The bars and, until a picture has come, the picture area too.
    RECT client;
    ::GetClientRect(FullScreen, &client);
    ::FillRect(dc, &client,
               SolidBrush(PanelBrush, PanelBrushColor, static_cast<COLORREF>(settings->BgColor)));
    if (CameraRecord* camera = Record)
        Paint(dc, *camera, LetterboxIn(FullScreen), true);
    DrawFullScreenNotice(dc, LetterboxIn(FullScreen));
}

RECT CLumoView::ShownArea(const CameraRecord& camera) const {
    return FullScreen ? LetterboxIn(FullScreen) : RECT{0, 0, camera.Cx, camera.Cy};
}

void CLumoView::Redraw(CameraRecord& camera) {
    CClientDC dc(FullScreen ? FullScreen : m_hWnd);
    RECT area = ShownArea(camera);
    Paint(dc.m_hDC, camera, area, true);
    if (FullScreen)
        DrawFullScreenNotice(dc.m_hDC, area);
}

void CLumoView::Paint(HDC dc, CameraRecord& camera, RECT area, bool shown) {
    const DisplaySettings* settings = Settings();
    if (!settings)
        return;
    PictureFont::Selection font = TextFont.Select(dc, FullScreen ? FullScreen : m_hWnd);
    int border = BorderWidth(*settings);
    if (!camera.Running || (camera.Connecting && camera.StatusText)) {
        PaintStatusPanel(dc, camera, border, area);
        return;
    }
    RECT clip;
    bool covered = ::GetClipBox(dc, &clip) == NULLREGION;
    if (!Slots.Shown()) {
        // A camera that gives no picture after its login is not left looking as if starting.
        if (!covered)
            DrawMarker(dc, camera, border, area);
        return;
    }
    if (covered) {
        if (shown)
            camera.Suspended = 1;
        return;
    }
    int areaWidth = ShownExtent(area.right - area.left, border);
    int areaHeight = ShownExtent(area.bottom - area.top, border);
    if (shown) {
        camera.Suspended = 0;
        // The worker decodes the next pictures for the area they are painted in.
        Slots.SetTarget(areaWidth, areaHeight);
    }
    FitDecodeTo(areaWidth, areaHeight);
    const CImage& bitmap = Slots.Shown()->Bitmap;
    // Whenever the picture is painted, not only at the tick: a picture older than the limit
    // never shows without the mark, not even for the moment after a restart.
    SetMarker(Watch.ShownPicture(static_cast<int64_t>(::GetTickCount64()), camera.Speed));
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr); // HALFTONE needs the brush origin set after the mode
    DrawBorder(dc, border, area);
    // A negative extent mirrors; starting it one pixel inside the far edge makes the mirrored
    // picture cover exactly the pixels of the plain one.
    int cx = area.right - area.left;
    int cy = area.bottom - area.top;
    int x = area.left + (camera.FlipH ? cx - border - 1 : border);
    int width = camera.FlipH ? 2 * border - cx : cx - 2 * border;
    int y = area.top + (camera.FlipV ? cy - border - 1 : border);
    int height = camera.FlipV ? 2 * border - cy : cy - 2 * border;
    // A picture decoded to its area's size is copied as it is: the same pixels without a
    // stretch's filtering pass over each of them.
    if (width == bitmap.GetWidth() && height == bitmap.GetHeight())
        ::BitBlt(dc, x, y, width, height, BitmapDc.Get(), 0, 0, SRCCOPY);
    else
        ::StretchBlt(dc, x, y, width, height, BitmapDc.Get(), 0, 0, bitmap.GetWidth(),
                     bitmap.GetHeight(), SRCCOPY);
    if (camera.EmbedStatistics)
        DrawStatistics(dc, camera, border, area);
    DrawMarker(dc, camera, border, area);
    DrawRecording(dc, camera, border, area);
    if (ShownFrame != DecodedFrame)
        CountShown(camera);
}

// The picture is decoded at the smallest scale that covers its area; once the area has grown
// past that, the kept picture is decoded again for it, also for a camera that sends no more.
void CLumoView::FitDecodeTo(int width, int height) {
    if (LastPicture.empty() || (width <= DecodedForWidth && height <= DecodedForHeight))
        return;
    int oldWidth = DecodedForWidth;
    int oldHeight = DecodedForHeight;
    DecodedForWidth = std::max(width, DecodedForWidth);
    DecodedForHeight = std::max(height, DecodedForHeight);
    const CImage& bitmap = ShownBitmap();
    if (bitmap.GetWidth() >= width && bitmap.GetHeight() >= height)
        return;
    bool noSlot = false;
    if (!UpdateBitmap(LastPicture.data(), static_cast<int>(LastPicture.size()), DecodedForWidth,
                      DecodedForHeight, &noSlot) &&
        noSlot) {
        // Every slot is taken (two pictures on their way): the next paint tries again.
        DecodedForWidth = oldWidth;
        DecodedForHeight = oldHeight;
    }
}

void CLumoView::WatchPicture(CameraRecord& camera) {
    Slots.TrimIdle();
    bool mainHidden = camera.MainWindowHidden && camera.MainWindowHidden->load() != 0;
    lumo::WatchedCamera seen;
    seen.Running = camera.Running == 1;
    seen.LoggedIn = camera.Connecting == 0;
    seen.Visible = !camera.Minimized && !mainHidden && !camera.Suspended;
    seen.Speed = camera.Speed;
    lumo::StaleMarker marker = Watch.Tick(static_cast<int64_t>(::GetTickCount64()), seen);
    if (marker != Marker) {
        SetMarker(marker);
        if (seen.Visible && seen.Running)
            Redraw(camera);
    }
}

// FrameCount counts from the list's load and FramesArrived from the view's creation, so the lag
// holds for a camera whose window has stayed open since the load, as in the benchmarks.
void CLumoView::CountShown(const CameraRecord& camera) {
    FrameCounters& counters = ViewFrameCounters();
    int64_t lag = camera.FrameCount - DecodedFrame;
    if (lag < 0)
        lag = 0;
    CountUp(counters.Shown);
    CountUp(counters.LagSum, lag);
    if (lag > counters.LagMax.load(std::memory_order_relaxed))
        counters.LagMax.store(lag, std::memory_order_relaxed);
    if (lag > 2)
        CountUp(counters.LagOverTwo);
    if (ShownFrame == 0)
        CountUp(counters.ViewsShowing);
    ShownFrame = DecodedFrame;
}

LRESULT CLumoView::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
    const DisplaySettings* settings = Settings();
    HWND target = nullptr;
    if (settings && settings->MainFrameLess && !(wParam & MK_CONTROL))
        target = MainWindowOf(m_hWnd);
    else if (CFrameWnd* frame = GetParentFrame())
        target = frame->GetSafeHwnd();
    if (target)
        StartCaptionDrag(m_hWnd, target, lParam);
    return 0;
}

LRESULT CLumoView::OnLButtonDblClk(WPARAM, LPARAM) {
    if (DisplayHost())
        ::SendMessageA(MainWindowOf(m_hWnd), WM_CAMERA_TOGGLE_FRAMELESS, 0, 0);
    return 0;
}

LRESULT CLumoView::OnContextMenu(WPARAM, LPARAM lParam) {
    if (DisplayHost())
        ::SendMessageA(MainWindowOf(m_hWnd), WM_CAMERA_AREA_MENU, 0, lParam);
    return 0;
}

void CLumoView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    if (::IsZoomed(frame->m_hWnd)) {
        // A maximised frame stays where it is: moved, it would keep its state with the normal
        // rectangle. The view lays itself out without the edge on its own.
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return;
    }
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(frame->m_hWnd, &placement))
        return;
    const RECT& r = placement.rcNormalPosition;
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    // Two moves make the frame lay the view out again without the edge just removed.
    frame->MoveForLayout(r.left - 2, r.top - 2, width + 4, height + 4);
    frame->MoveForLayout(r.left, r.top, width, height);
}

// Messages still queued for a window are dropped with it; their buffers and texts are not.
void CLumoView::ReclaimQueuedMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, m_hWnd, WM_CAMERA_FRAME, WM_CAMERA_FRAME, PM_REMOVE)) {
        FrameBuffer* buffer = UnpackCameraFrame(msg.wParam, msg.lParam).Buffer;
        if (PictureSlot* prepared = Slots.Prepared(*buffer))
            Slots.Release(*prepared);
        Pool->Put(buffer);
    }
    while (::PeekMessageA(&msg, m_hWnd, WM_CAMERA_STATUS, WM_CAMERA_STATUS, PM_REMOVE))
        FreeStatusText(UnpackCameraStatus(msg.wParam, msg.lParam).Text);
}
