// The content window of one camera: it receives the worker's pictures and status texts,
// decodes the pictures and paints them, or the camera's status, into the picture area. Its
// camera's record is its creation parameter (display/camera_window.h makes it).
#pragma once

#include "camlink/buffer_pool.h"
#include "display/display_host.h"
#include "display/jpeg_decoder.h"
#include "display/picture_slots.h"
#include "display/picture_font.h"
#include "display/picture_watch.h"
#include "framework/gdi.h"
#include "framework/handles.h"
#include "framework/view.h"

#include <atomic>
#include <string>
#include <vector>

struct CameraRecord;

class CLumoView : public CView {
public:
    CLumoView();
    ~CLumoView() override;

    // The camera this view shows, or null for a view made without one.
    CameraRecord* Camera() const { return Record; }

    // The camera's frame buffers: the worker takes them, this view gives them back. The worker
    // started for this view's camera holds a reference of its own.
    CLumoBufMgr& FramePool() { return *Pool; }
    // Once a second, from the application's own tick: marks a picture too old to pass for live,
    // or clears the mark. One tick for all cameras: a timer for each of many windows would
    // cost the message loop more than their pictures do.
    void WatchPicture(CameraRecord& camera);

    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}

    // The window that shows this camera on a whole monitor, or null: pictures are painted
    // there instead, centred at 4:3, and this view's own coverage no longer holds the camera
    // back.
    HWND FullScreen = nullptr;
    // Paints that window whole: the camera centred at 4:3, on the background.
    void PaintFullScreen(HDC dc);

    // Test seam: the next bitmap creation fails as CreateDIBSection would.
    static inline std::atomic<bool>& FailNextBitmap = PictureSlot::FailNextBitmap;
    // The tests' way to the decoded picture inside (tests/display).
    friend struct LumoViewInsides;

    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    int OnCreate(LPCREATESTRUCTA cs) override;

private:
    static const MessageEntry Entries[];

    CameraRecord* Record = nullptr;
    PoolOwner Pool;
    // The bitmaps the paint stretches: the camera's worker decodes into one not shown, which
    // takes over once the frame has decoded whole, so a frame that fails half-way leaves the
    // shown picture as it was. This decoder is the GUI thread's own, for the pictures the
    // worker left to it.
    CPictureSlots Slots;
    JpegDecoder Decoder;
    CImage NoBitmap;
    // Why the last frame that did not decode was dropped, by whichever thread decoded it.
    char DropReason[JMSG_LENGTH_MAX] = {};

    // The last report text received; the record's StatusText may point to it.
    const char* OwnedStatus = nullptr;
    // The bitmap stays selected into this memory DC for the stretch.
    MemoryDC BitmapDc;
    HGDIOBJ BitmapDcDefault = nullptr;
    // One brush per colour in use, kept while the colour stays.
    GdiObject<HBRUSH> BorderBrush;
    COLORREF BorderBrushColor = 0;
    GdiObject<HBRUSH> PanelBrush;
    COLORREF PanelBrushColor = 0;
    GdiObject<HBRUSH> RecordBrush;
    COLORREF RecordBrushColor = 0;
    // For every text drawn into the picture, at the DPI of the window it is shown in.
    PictureFont TextFont;
    // Reused by every paint, so an embedded statistics line allocates nothing per picture.
    std::string StatisticsLine;
    // Says on the picture when it has stopped changing; looked at once a second.
    lumo::PictureWatch Watch;
    lumo::StaleMarker Marker;
    char MarkerText[256] = {};
    // The bytes of the picture now shown, as the camera sent them, for a snapshot and for a
    // decode at a larger size. Its storage grows only for a larger picture than any before.
    std::vector<uint8_t> LastPicture;
    // When it arrived, as a FILETIME in UTC: its snapshot is named after that moment.
    uint64_t LastPictureArrived = 0;
    // For the frame counters: frames handled by this view, the one now in the bitmap and the
    // one last painted (numbered from 1 in arrival order; 0 for none).
    int64_t FramesArrived = 0;
    int64_t DecodedFrame = 0;
    int64_t ShownFrame = 0;
    // The area (inside the border) the bitmap was decoded for: a larger one decodes the kept
    // picture again, so a grown window does not show the small decode stretched up.
    int DecodedForWidth = 0;
    int DecodedForHeight = 0;

    LRESULT OnCameraFrame(WPARAM wParam, LPARAM lParam);
    LRESULT OnCameraStatus(WPARAM wParam, LPARAM lParam);
    LRESULT OnCameraArrange(WPARAM wParam, LPARAM lParam);
    template <Arrangement A> void OnArrange();
    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcDestroy(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    void OnSnapshot();
    void OnRecord();
    void OnUpdateRecord(CCmdUI* cmdUI);
    // While the camera records, a small red mark in the picture's top-right corner; and why a
    // recording stopped, when it stopped by itself.
    void DrawRecording(HDC dc, const CameraRecord& camera, int border, RECT area);

    // Decodes one frame into the bitmap, at the smallest scale that covers the area it is shown
    // in; false when the frame was dropped.
    // *noSlot says when it was dropped only because no slot was free.
    bool UpdateBitmap(const uint8_t* data, int length, int areaWidth = JpegDecoder::FULL_SIZE,
                      int areaHeight = JpegDecoder::FULL_SIZE, bool* noSlot = nullptr);
    bool ShowPrepared(PictureSlot& slot);
    void ShowSlot(PictureSlot& slot);
    void NoteDrop(const char* reason);
    // The bitmap on screen; an empty one before a picture has decoded.
    CImage& ShownBitmap();
    // The view's whole content into area of a DC: a paint's, the view's own, or the full
    // screen's. Only the window the camera is shown in tells the worker it is covered.
    void Paint(HDC dc, CameraRecord& camera, RECT area, bool shown);
    // The camera's picture area in the window it is shown in, and that window's content anew.
    RECT ShownArea(const CameraRecord& camera) const;
    void Redraw(CameraRecord& camera);
    void PaintStatusPanel(HDC dc, const CameraRecord& camera, int border, RECT area);
    void DrawBorder(HDC dc, int border, RECT area);
    void DrawStatistics(HDC dc, const CameraRecord& camera, int border, RECT area);
    void DrawMarker(HDC dc, const CameraRecord& camera, int border, RECT area);
    void SetMarker(const lumo::StaleMarker& marker);
    void FitDecodeTo(int width, int height);
    void DestroyBitmap();
    void CountShown(const CameraRecord& camera);
    void ReclaimQueuedMessages();
};
