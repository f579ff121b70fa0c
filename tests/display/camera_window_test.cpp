// The camera window in real windows under Wine: the child frame and its view inside an MDI
// frame of the test's own, with a test host in place of the application, pixels read back
// from the screen.
#include "camlink/buffer_pool.h"
#include "camlink/cam_handle.h"
#include "camlink/camera_messages.h"
#include "camlink/camera_record.h"
#include "display/child_frame.h"
#include "display/display_host.h"
#include "display/frame_counters.h"
#include "display/lumo_view.h"
#include "framework/document.h"
#include "framework/frame.h"
#include "framework/winapp.h"
#include "tests/display/jpeg_fixtures.h"
#include "tests/support/camsim_client.h"
#include "tests/support/message_pump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class TestHost : public CDisplayHost {
public:
    DisplaySettings Settings;
    CameraRecord* List = nullptr;
    CameraRecord* Creating = nullptr;
    HWND Main = nullptr;
    std::vector<int> Stops;
    std::string Status;
    int Toggles = 0;

    const DisplaySettings& Display() const override { return Settings; }
    CameraRecord* FindCamera(int number) const override { return ::FindCamera(List, number); }
    CameraRecord* CameraBeingCreated() const override { return Creating; }
    void StopCameras(int number) override { Stops.push_back(number); }
    HWND MainWindow() const override { return Main; }
    void ToggleCameraFrameless() override { ++Toggles; }
    void ShowContextMenu(POINT) override {}
    void SetStatusText(LPCSTR text) override { Status = text; }
    void ArrangeWindows(Arrangement) override {}
};

using testsupport::Pump;
using testsupport::PumpUntil;

// Colours as the screen gives them back, with room for the picture's compression.
bool Near(COLORREF a, COLORREF b, int tolerance = 24) {
    auto close = [&](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) &&
           close(GetBValue(a), GetBValue(b));
}

// A picture of four coloured quadrants: red, green at the top; blue, white at the bottom.
std::vector<uint8_t> Quadrants(int width, int height) {
    fixtures::Picture picture = fixtures::Flat(width, height, {0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.At(x, y);
            bool right = x >= width / 2;
            bool bottom = y >= height / 2;
            p[0] = !bottom ? (right ? 0 : 255) : (right ? 255 : 0);
            p[1] = !bottom ? (right ? 255 : 0) : (right ? 255 : 0);
            p[2] = !bottom ? 0 : 255;
        }
    return fixtures::Encode(picture, {100, false, true});
}

std::vector<uint8_t> FlatJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    return fixtures::Encode(fixtures::Flat(width, height, {r, g, b}), {100, false, true});
}

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Green = RGB(0, 255, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF White = RGB(255, 255, 255);

// Where the quadrants of Quadrants() land for each pair of flips.
struct FlipCase {
    int FlipV, FlipH;
    COLORREF TopLeft, TopRight, BottomLeft, BottomRight;
};
constexpr FlipCase FlipCases[] = {
    {0, 0, Red, Green, Blue, White},
    {0, 1, Green, Red, White, Blue},
    {1, 0, Blue, White, Red, Green},
    {1, 1, White, Blue, Green, Red},
};

class CameraWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetDisplayHost(&Host);
        Host.Settings.MainCx = 800;
        Host.Settings.MainCy = 600;
        Host.Settings.CameraFrameWidth = 1;
        Host.Settings.BgColor = 0xB2B2B2;
        Host.Settings.BorderColor = 0x00FF00;
        ASSERT_TRUE(Frame.CreateEx(0, nullptr, "camera window test",
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1100, 900, nullptr,
                                   nullptr));
        Host.Main = Frame.m_hWnd;
        // The template makes its frames in the application's main window.
        if (!AfxGetApp())
            OwnApp = std::make_unique<CWinApp>("camera window test");
        AfxGetApp()->m_pMainWnd = &Frame;
    }
    void TearDown() override {
        for (Open& open : Windows)
            if (open.Camera->WindowOpen)
                Close(open);
        Frame.DestroyWindow();
        AfxGetApp()->m_pMainWnd = nullptr;
        Pump(10);
        FreeCameras(Host.List);
        SetDisplayHost(nullptr);
    }

    struct Open {
        CameraRecord* Camera;
        CDocument* Document;
        CChildFrame* Child;
        CLumoView* View;
    };

    CameraRecord* AddCamera(int cx = 320, int cy = 240, int x = 0, int y = 0) {
        auto* camera = new CameraRecord;
        camera->Name = "cam" + std::to_string(++Numbers);
        camera->Number = Numbers;
        camera->Active = 1;
        camera->X = x;
        camera->Y = y;
        camera->Cx = cx;
        camera->Cy = cy;
        camera->Running = 1;
        AppendCamera(Host.List, camera);
        return camera;
    }

    // As camera control opens a window.
    Open& OpenWindow(CameraRecord* camera) {
        Host.Creating = camera;
        CDocument* document = Template.OpenDocumentFile(nullptr, TRUE);
        EXPECT_NE(document, nullptr);
        auto* view = static_cast<CLumoView*>(document->GetFirstView());
        ::SetWindowLongPtrA(view->m_hWnd, GWLP_USERDATA, camera->Number);
        camera->WindowOpen = 1;
        camera->View = view;
        Windows.push_back(
            {camera, document, static_cast<CChildFrame*>(view->GetParentFrame()), view});
        Pump();
        return Windows.back();
    }
    void Close(Open& open) {
        open.Camera->WindowOpen = 0;
        open.Document->OnCloseDocument();
        open.Camera->View = nullptr;
    }

    // Hands a picture to the view as the worker would, and lets it paint.
    void Show(Open& open, const std::vector<uint8_t>& jpeg) {
        FrameBuffer* buffer = open.View->Pool.Get();
        std::memcpy(buffer->Data, jpeg.data(), jpeg.size());
        buffer->Length = static_cast<int>(jpeg.size());
        open.View->SendMessage(WM_CAMERA_FRAME, reinterpret_cast<WPARAM>(buffer),
                               reinterpret_cast<LPARAM>(open.Camera));
        ::UpdateWindow(open.View->m_hWnd);
        Pump();
    }
    void Repaint(Open& open) {
        ::InvalidateRect(open.View->m_hWnd, nullptr, FALSE);
        ::UpdateWindow(open.View->m_hWnd);
        Pump();
    }
    // Paints the view magenta behind its back, so a paint that leaves pixels alone shows.
    static void Smear(const Open& open) {
        HDC dc = ::GetDC(open.View->m_hWnd);
        RECT all = {0, 0, 2000, 2000};
        HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
        ::FillRect(dc, &all, magenta);
        ::DeleteObject(magenta);
        ::ReleaseDC(open.View->m_hWnd, dc);
    }
    static COLORREF Pixel(const Open& open, int x, int y) {
        HDC dc = ::GetDC(open.View->m_hWnd);
        COLORREF color = ::GetPixel(dc, x, y);
        ::ReleaseDC(open.View->m_hWnd, dc);
        return color;
    }
    // The middle of each quadrant of the camera's picture area, and its corners: the mirrored
    // picture covers exactly the plain one's pixels, edges included.
    static void ExpectQuadrants(const Open& open, const FlipCase& c) {
        int cx = open.Camera->Cx, cy = open.Camera->Cy;
        EXPECT_TRUE(Near(Pixel(open, cx / 4, cy / 4), c.TopLeft))
            << std::hex << Pixel(open, cx / 4, cy / 4);
        EXPECT_TRUE(Near(Pixel(open, cx * 3 / 4, cy / 4), c.TopRight))
            << std::hex << Pixel(open, cx * 3 / 4, cy / 4);
        EXPECT_TRUE(Near(Pixel(open, cx / 4, cy * 3 / 4), c.BottomLeft))
            << std::hex << Pixel(open, cx / 4, cy * 3 / 4);
        EXPECT_TRUE(Near(Pixel(open, cx * 3 / 4, cy * 3 / 4), c.BottomRight))
            << std::hex << Pixel(open, cx * 3 / 4, cy * 3 / 4);
        EXPECT_TRUE(Near(Pixel(open, 0, 0), c.TopLeft, 60)) << std::hex << Pixel(open, 0, 0);
        EXPECT_TRUE(Near(Pixel(open, cx - 1, cy - 1), c.BottomRight, 60))
            << std::hex << Pixel(open, cx - 1, cy - 1);
    }
    // The camera window's picture area to cx x 3/4 cx, as a fixed size command makes it.
    static void Resize(const Open& open, int cx) {
        open.Child->SendMessage(WM_CAMERA_FIX_SIZE, static_cast<WPARAM>(cx));
        Pump();
        ASSERT_EQ(ClientSize(open).cx, cx);
        ASSERT_EQ(open.Camera->Cx, cx);
        ASSERT_EQ(open.Camera->Cy, cx * 3 / 4);
    }
    static RECT WindowRectInClient(const Open& open) {
        RECT r;
        ::GetWindowRect(open.Child->m_hWnd, &r);
        ::MapWindowPoints(nullptr, ::GetParent(open.Child->m_hWnd), reinterpret_cast<POINT*>(&r),
                          2);
        return r;
    }
    static SIZE ClientSize(const Open& open) {
        RECT r;
        ::GetClientRect(open.Child->m_hWnd, &r);
        return {r.right, r.bottom};
    }

    TestHost Host;
    CMDIFrameWnd Frame;
    std::unique_ptr<CWinApp> OwnApp;
    CMultiDocTemplate Template{128, [] { return new CDocument; },
                               [] { return static_cast<CFrameWnd*>(new CChildFrame); },
                               [] { return static_cast<CView*>(new CLumoView); }};
    std::vector<Open> Windows;
    int Numbers = 0;
};

TEST_F(CameraWindow, FlipsPutEachQuadrantWhereItBelongs) {
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    Show(open, Quadrants(320, 240));
    for (const FlipCase& c : FlipCases) {
        SCOPED_TRACE(testing::Message() << "FlipV " << c.FlipV << " FlipH " << c.FlipH);
        camera->FlipV = c.FlipV;
        camera->FlipH = c.FlipH;
        Repaint(open);
        ExpectQuadrants(open, c);
    }
}

// A smaller picture area gets the picture decoded at 1/2, 1/4 or 1/8 of its size, painted as it
// arrives: whole, and each quadrant where the flips put it. (Frameless and without a border, so
// that a window may be smaller than a framed one's least size.)
TEST_F(CameraWindow, ScaledDecodesShowEachQuadrantWhereItBelongs) {
    struct Size {
        int Cx, Decoded;
    } sizes[] = {{640, 640}, {320, 320}, {200, 320}, {160, 160}, {120, 160}, {80, 80}, {60, 80}};
    Host.Settings.CameraFrameLess = 1;
    Host.Settings.CameraFrameWidth = 0;
    CameraRecord* camera = AddCamera(640, 480);
    Open& open = OpenWindow(camera);
    open.Child->SendMessage(WM_CAMERA_APPLY_STYLE);
    const std::vector<uint8_t> jpeg = Quadrants(640, 480);
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << "shown at " << size.Cx);
        Resize(open, size.Cx);
        for (const FlipCase& c : FlipCases) {
            SCOPED_TRACE(testing::Message() << "FlipV " << c.FlipV << " FlipH " << c.FlipH);
            camera->FlipV = c.FlipV;
            camera->FlipH = c.FlipH;
            Smear(open);
            Show(open, jpeg);
            EXPECT_EQ(open.View->Bitmap.GetWidth(), size.Decoded);
            EXPECT_EQ(open.View->Bitmap.GetHeight(), size.Decoded * 3 / 4);
            ExpectQuadrants(open, c);
        }
    }
    // The area inside the border counts: 120 x 90 less 20 on each side is shown from 1/8.
    camera->FlipV = camera->FlipH = 0;
    Host.Settings.CameraFrameWidth = 20;
    Resize(open, 120);
    Show(open, jpeg);
    EXPECT_EQ(open.View->Bitmap.GetWidth(), 80);
    EXPECT_TRUE(Near(Pixel(open, 20 + 20, 20 + 12), Red));
    EXPECT_TRUE(Near(Pixel(open, 120 - 20 - 20, 90 - 20 - 12), White));
}

// The scale follows the area of each new picture: a window resized between two pictures shows
// the one it has, stretched, until the next comes at the new scale; and pictures of another size
// come at the scale that fits them.
TEST_F(CameraWindow, ResizedWindowsAndPicturesOfAnotherSizeShowWhole) {
    const FlipCase& upright = FlipCases[0];
    CameraRecord* camera = AddCamera(320, 240);
    Open& open = OpenWindow(camera);
    const std::vector<uint8_t> large = Quadrants(640, 480);
    Show(open, large);
    EXPECT_EQ(open.View->Bitmap.GetWidth(), 320);
    for (int cx : {640, 160, 320}) {
        SCOPED_TRACE(testing::Message() << "resized to " << cx);
        int before = open.View->Bitmap.GetWidth();
        Resize(open, cx);
        Smear(open);
        Repaint(open);
        EXPECT_EQ(open.View->Bitmap.GetWidth(), before);
        ExpectQuadrants(open, upright);
        Show(open, large);
        EXPECT_EQ(open.View->Bitmap.GetWidth(), cx);
        ExpectQuadrants(open, upright);
    }
    struct Picture {
        int Width, Decoded;
    } pictures[] = {{320, 320}, {160, 160}, {640, 320}, {162, 162}, {400, 400}};
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(testing::Message() << "picture " << picture.Width);
        Smear(open);
        Show(open, Quadrants(picture.Width, picture.Width * 3 / 4));
        EXPECT_EQ(open.View->Bitmap.GetWidth(), picture.Decoded);
        ExpectQuadrants(open, upright);
    }
}

TEST_F(CameraWindow, FramelessBorderAndFramedPicture) {
    Host.Settings.CameraFrameWidth = 3;
    Host.Settings.BorderColor = static_cast<int32_t>(Red);
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    Show(open, FlatJpeg(320, 240, 0, 0, 255));
    // Framed: no border whatever the width, the picture from the first column.
    EXPECT_TRUE(Near(Pixel(open, 0, 120), Blue));
    EXPECT_TRUE(Near(Pixel(open, 319, 120), Blue));
    Host.Settings.CameraFrameLess = 1;
    open.Child->SendMessage(WM_CAMERA_APPLY_STYLE);
    Smear(open);
    Repaint(open);
    for (int x : {0, 1, 2, 317, 318, 319})
        EXPECT_EQ(Pixel(open, x, 120), Red) << x;
    for (int y : {0, 1, 2, 237, 238, 239})
        EXPECT_EQ(Pixel(open, 160, y), Red) << y;
    EXPECT_TRUE(Near(Pixel(open, 3, 120), Blue));
    EXPECT_TRUE(Near(Pixel(open, 316, 120), Blue));
}

TEST_F(CameraWindow, StatusPanelAndNothingBeforeTheFirstPicture) {
    Host.Settings.BgColor = 0x203040;
    Host.Settings.TextColor = 0x000000;
    CameraRecord* camera = AddCamera();
    camera->Running = 0;
    Open& open = OpenWindow(camera);
    static const char text[] = "Camera offline";
    open.View->SendMessage(WM_CAMERA_STATUS, reinterpret_cast<WPARAM>(text),
                           reinterpret_cast<LPARAM>(camera));
    Pump();
    EXPECT_EQ(Pixel(open, 2, 2), static_cast<COLORREF>(Host.Settings.BgColor));
    int top = -1, left = 320, right = -1;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (Pixel(open, x, y) == 0) {
                if (top < 0)
                    top = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The text starts 20 pixels above the middle, centred.
    EXPECT_GE(top, 240 / 2 - 20);
    EXPECT_LE(top, 240 / 2 - 20 + 6);
    EXPECT_NEAR((left + right) / 2.0, 160, 4);

    // A running camera with no picture yet paints nothing: what the window showed stays.
    camera->Running = 1;
    camera->Connecting = 0;
    Smear(open);
    Repaint(open);
    EXPECT_EQ(Pixel(open, 100, 100), RGB(255, 0, 255));
}

TEST_F(CameraWindow, DroppedFramesKeepThePictureAndAnotherSizeShowsWhole) {
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    Show(open, FlatJpeg(640, 480, 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(open, 160, 120), Red));
    // Frames that end half-way, of another decoded size and of the same: the rows they wrote
    // are not shown, not even by the next paint.
    for (int width : {320, 640}) {
        std::vector<uint8_t> cut = FlatJpeg(width, width * 3 / 4, 0, 255, 0);
        cut.resize(cut.size() / 2);
        Show(open, cut);
        Repaint(open);
        for (int y : {10, 120, 230})
            EXPECT_TRUE(Near(Pixel(open, 160, y), Red)) << width << " " << y;
    }
    Show(open, FlatJpeg(641, 480, 0, 255, 0));
    Repaint(open);
    EXPECT_TRUE(Near(Pixel(open, 160, 120), Red));
    EXPECT_EQ(open.View->Pool.Outstanding(), 0);
    // A camera that changes to 320 x 240 shows its whole picture.
    Show(open, Quadrants(320, 240));
    EXPECT_EQ(open.View->Bitmap.GetWidth(), 320);
    EXPECT_TRUE(Near(Pixel(open, 80, 60), Red));
    EXPECT_TRUE(Near(Pixel(open, 240, 180), White));
    // A frame while the window is not open is not decoded, but its buffer comes back.
    camera->WindowOpen = 0;
    Show(open, FlatJpeg(320, 240, 0, 0, 255));
    camera->WindowOpen = 1;
    Repaint(open);
    EXPECT_TRUE(Near(Pixel(open, 80, 60), Red));
    EXPECT_EQ(open.View->Pool.Outstanding(), 0);
}

// A paint waits for an empty queue of posted messages, which a camera at full speed never leaves:
// so each frame is painted as it is decoded, also one with a newer frame queued behind it.
TEST_F(CameraWindow, EveryQueuedFrameIsDecodedAndPaintedAtOnce) {
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    auto post = [&](const std::vector<uint8_t>& jpeg) {
        FrameBuffer* buffer = open.View->Pool.Get();
        std::memcpy(buffer->Data, jpeg.data(), jpeg.size());
        buffer->Length = static_cast<int>(jpeg.size());
        ASSERT_TRUE(::PostMessageA(open.View->m_hWnd, WM_CAMERA_FRAME,
                                   reinterpret_cast<WPARAM>(buffer),
                                   reinterpret_cast<LPARAM>(camera)));
    };
    const FrameCounters& counters = ViewFrameCounters();
    int64_t arrived = counters.Arrived, decoded = counters.Decoded;
    const COLORREF colours[] = {Red, Green};
    post(FlatJpeg(320, 240, 255, 0, 0));
    post(FlatJpeg(320, 240, 0, 255, 0));
    for (int i = 0; i < 20; ++i) // messages that keep the queue from running empty
        ::PostMessageA(open.View->m_hWnd, WM_NULL, 0, 0);
    // Only the frames, one by one: the rest of the queue stays.
    MSG msg;
    for (COLORREF colour : colours) {
        ASSERT_TRUE(
            ::PeekMessageA(&msg, open.View->m_hWnd, WM_CAMERA_FRAME, WM_CAMERA_FRAME, PM_REMOVE));
        ::DispatchMessageA(&msg);
        EXPECT_TRUE(Near(Pixel(open, 160, 120), colour));
    }
    EXPECT_EQ(counters.Arrived - arrived, 2);
    EXPECT_EQ(counters.Decoded - decoded, 2);
    EXPECT_EQ(open.View->Pool.Outstanding(), 0);
    Pump();
}

TEST_F(CameraWindow, FailedBitmapCreationCopiesNothing) {
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    CLumoView::FailNextBitmap = true;
    std::vector<uint8_t> jpeg = FlatJpeg(320, 240, 0, 255, 0);
    EXPECT_FALSE(open.View->UpdateBitmap(jpeg.data(), static_cast<int>(jpeg.size())));
    EXPECT_EQ(open.View->BitmapCreated, 0);
    EXPECT_EQ(open.View->Bits, nullptr);
    EXPECT_TRUE(open.View->UpdateBitmap(jpeg.data(), static_cast<int>(jpeg.size())));
    EXPECT_EQ(open.View->BitmapCreated, 1);
}

TEST_F(CameraWindow, StatisticsLineOpaqueAndTransparent) {
    CameraRecord* camera = AddCamera();
    camera->EmbedStatistics = 1;
    camera->StatisticsFormat = "%n WWWW MMMM";
    camera->StatisticsTextColor = RGB(0, 0, 0);
    camera->StatisticsBgColor = RGB(255, 255, 0);
    Open& open = OpenWindow(camera);
    auto count = [&](COLORREF color) {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 60; x < 260; ++x)
                n += Pixel(open, x, y) == color;
        return n;
    };
    Show(open, FlatJpeg(320, 240, 0, 0, 255));
    EXPECT_GT(count(RGB(0, 0, 0)), 20);
    EXPECT_GT(count(RGB(255, 255, 0)), 200);
    camera->StatisticsTransparent = 1;
    Repaint(open);
    EXPECT_GT(count(RGB(0, 0, 0)), 20);
    EXPECT_EQ(count(RGB(255, 255, 0)), 0);
}

TEST_F(CameraWindow, PlacementCaptionAndSizes) {
    CameraRecord* zero = AddCamera(0, 0, 10, 20);
    zero->Description = "Front door";
    Open& open = OpenWindow(zero);
    char caption[64] = "";
    ::GetWindowTextA(open.Child->m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "cam1 - Front door");
    EXPECT_EQ(ClientSize(open).cx, 320);
    EXPECT_EQ(ClientSize(open).cy, 240);
    RECT outer = WindowRectInClient(open);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);

    // Dragging an edge keeps 4:3 and shows the size.
    RECT drag = outer;
    drag.right = drag.left + zero->BorderLeft + 400 + zero->BorderRight;
    open.Child->SendMessage(WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&drag));
    EXPECT_EQ(drag.bottom - drag.top - zero->BorderTop - zero->BorderBottom, 300);
    EXPECT_EQ(Host.Status, "400 x 300");
    drag = outer;
    drag.bottom = drag.top + zero->BorderTop + 300 + zero->BorderBottom;
    open.Child->SendMessage(WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&drag));
    EXPECT_EQ(drag.right - drag.left - zero->BorderLeft - zero->BorderRight, 400);
    MINMAXINFO info = {};
    open.Child->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, zero->BorderLeft + zero->BorderRight + 120);
    EXPECT_EQ(info.ptMinTrackSize.y, zero->BorderTop + zero->BorderBottom + 90);

    // Moves and sizes go into the record.
    ::MoveWindow(open.Child->m_hWnd, 50, 60, outer.right - outer.left + 80,
                 outer.bottom - outer.top + 60, TRUE);
    EXPECT_EQ(zero->X, 50);
    EXPECT_EQ(zero->Y, 60);
    EXPECT_EQ(zero->Cx, 400);
    EXPECT_EQ(zero->Cy, 300);

    // Frameless keeps the picture area and puts it at the outer corner; back again the outer
    // corner stays and the frame grows around the picture.
    Host.Settings.CameraFrameLess = 1;
    open.Child->SendMessage(WM_CAMERA_APPLY_STYLE);
    RECT frameless = WindowRectInClient(open);
    EXPECT_EQ(frameless.left, 50);
    EXPECT_EQ(frameless.top, 60);
    EXPECT_EQ(ClientSize(open).cx, 400);
    EXPECT_EQ(ClientSize(open).cy, 300);
    open.Child->SendMessage(WM_CAMERA_FIX_SIZE, 160);
    EXPECT_EQ(WindowRectInClient(open).right - WindowRectInClient(open).left, 160);
    EXPECT_EQ(WindowRectInClient(open).bottom - WindowRectInClient(open).top, 120);
    Host.Settings.CameraFrameLess = 0;
    open.Child->SendMessage(WM_CAMERA_APPLY_STYLE);
    RECT framed = WindowRectInClient(open);
    EXPECT_EQ(framed.left, 50);
    EXPECT_EQ(framed.top, 60);
    EXPECT_EQ(ClientSize(open).cx, 160);
    EXPECT_EQ(ClientSize(open).cy, 120);
    open.Child->SendMessage(WM_CAMERA_FIX_SIZE, 640);
    EXPECT_EQ(ClientSize(open).cx, 640);
    EXPECT_EQ(ClientSize(open).cy, 480);
    EXPECT_EQ(zero->Cx, 640);
    EXPECT_EQ(zero->Cy, 480);
}

// A window made while the camera windows are frameless keeps its frame until the style is
// applied at the end of the start: the sizes of that moment are not the picture area's.
TEST_F(CameraWindow, FramelessStartKeepsTheStoredPictureArea) {
    Host.Settings.CameraFrameLess = 1;
    CameraRecord* camera = AddCamera(320, 240, 30, 40);
    Open& open = OpenWindow(camera);
    EXPECT_EQ(camera->Cx, 320);
    EXPECT_EQ(camera->Cy, 240);
    open.Child->SendMessage(WM_CAMERA_APPLY_STYLE);
    RECT outer = WindowRectInClient(open);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
    EXPECT_EQ(outer.right - outer.left, 320);
    EXPECT_EQ(outer.bottom - outer.top, 240);
    EXPECT_EQ(camera->Cx, 320);
    EXPECT_EQ(camera->Cy, 240);
}

TEST_F(CameraWindow, MaximisedCameraUsesTheMainWindowSize) {
    CameraRecord* camera = AddCamera(320, 240);
    camera->Maximized = 1;
    Open& open = OpenWindow(camera);
    EXPECT_TRUE(::IsZoomed(open.Child->m_hWnd));
    EXPECT_EQ(camera->Cx, 800);
    EXPECT_EQ(camera->Cy, 600);
    EXPECT_EQ(camera->Maximized, 1);
}

TEST_F(CameraWindow, CloseBoxStopsOnlyThatCameraAndMouseActionsReachTheHost) {
    CameraRecord* first = AddCamera(320, 240, 0, 0);
    CameraRecord* second = AddCamera(320, 240, 400, 0);
    OpenWindow(first);
    Open& other = OpenWindow(second);
    other.Child->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(Host.Stops, std::vector<int>{second->Number});
    EXPECT_TRUE(::IsWindow(other.Child->m_hWnd)); // camera control closes it, not the box
    other.View->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(Host.Toggles, 1);
}

// A covered view holds its worker back; uncovered, the worker fetches again.
TEST_F(CameraWindow, CoveredViewSuspendsItsCamera) {
    camsim::Session sim;
    std::string error;
    ASSERT_TRUE(sim.Start("--size 320x240", &error)) << error;
    CameraRecord* camera = AddCamera();
    camera->IpAddr = "127.0.0.1";
    camera->Port = static_cast<int16_t>(sim.Port(0));
    camera->Username = camera->Password = "admin";
    camera->Speed = 10;
    camera->Running = 0;
    Open& open = OpenWindow(camera);
    std::atomic<int32_t> hidden{0};
    ASSERT_TRUE(StartCameraWorker(camera, &open.View->Pool, &hidden));
    HANDLE thread = static_cast<HANDLE>(camera->Thread);
    auto status = [&] { return std::string(camera->StatusText ? camera->StatusText : ""); };
    ASSERT_TRUE(PumpUntil([&] { return camera->FrameCount > 3; })) << status();
    EXPECT_EQ(camera->Suspended, 0);

    RECT outer = WindowRectInClient(open);
    HWND cover = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                   outer.left - 5, outer.top - 5, outer.right - outer.left + 10,
                                   outer.bottom - outer.top + 10, ::GetParent(open.Child->m_hWnd),
                                   nullptr, nullptr, nullptr);
    ::SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The next picture's paint finds nothing to draw into.
    EXPECT_TRUE(PumpUntil([&] { return camera->Suspended == 1; }));
    int frames = camera->FrameCount;
    Pump(1500);
    // At most the picture under way when the worker saw the flag.
    EXPECT_LE(camera->FrameCount, frames + 1);
    ::DestroyWindow(cover);
    EXPECT_TRUE(PumpUntil([&] {
        return camera->Suspended == 0 && camera->FrameCount > frames + 3;
    })) << camera->Suspended
        << ", " << camera->FrameCount - frames << " pictures";

    camera->StopRequest = 1;
    EXPECT_EQ(::WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    ::CloseHandle(thread);
    camera->Thread = nullptr;
    Pump();
}

} // namespace
