// The camera window in real windows under Wine: the child frame and its view inside an MDI
// frame of the test's own, with a test host in place of the application and the frame noting
// what the camera windows ask of their main window, pixels read back from the screen.
#include "camlink/buffer_pool.h"
#include "camlink/cam_handle.h"
#include "camlink/camera_messages.h"
#include "camlink/camera_record.h"
#include "display/camera_window.h"
#include "display/child_frame.h"
#include "display/display_host.h"
#include "display/frame_counters.h"
#include "display/full_screen.h"
#include "display/lumo_view.h"
#include "display/picture_slots.h"
#include "display/window_messages.h"
#include "framework/frame.h"
#include "tests/display/jpeg_fixtures.h"
#include "tests/support/camsim_client.h"
#include "tests/support/lumo_view_insides.h"
#include "tests/support/message_pump.h"
#include "tests/support/page_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The application's side: the settings and the camera list the host reads, and what the camera
// windows asked of their main window.
struct TestHost {
    DisplaySettings Settings;
    CameraRecord* List = nullptr;
    CDisplayHost Display{Settings, List};
    std::vector<int> Stops;
    std::string Status;
    int Toggles = 0;
    std::vector<POINT> MenuPoints;
    // The caption drags a view started in the main window, which starts none.
    std::vector<LPARAM> Drags;
};

// The main window, noting in its host what the camera windows ask of it.
class TestFrame : public CMDIFrameWnd {
public:
    explicit TestFrame(TestHost& host) : Host(host) {}
    TestHost& Host;

    LRESULT OnClosed(WPARAM number, LPARAM) {
        Host.Stops.push_back(static_cast<int>(number));
        return 0;
    }
    LRESULT OnToggle(WPARAM, LPARAM) {
        ++Host.Toggles;
        return 0;
    }
    LRESULT OnMenu(WPARAM, LPARAM point) {
        Host.MenuPoints.push_back(PointFromLParam(point));
        return 0;
    }
    LRESULT OnStatusLine(WPARAM, LPARAM text) {
        Host.Status = reinterpret_cast<const char*>(text);
        return 0;
    }
    LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM lParam) {
        if (wParam != HTCAPTION)
            return Default(WM_NCLBUTTONDOWN, wParam, lParam);
        Host.Drags.push_back(lParam);
        return 0;
    }
    static const MessageEntry Entries[];
    static const MessageMap Map;
    const MessageMap* GetMessageMap() const override { return &Map; }
};
const MessageEntry TestFrame::Entries[] = {
    dispatch::Msg<&TestFrame::OnClosed>(WM_CAMERA_CLOSED),
    dispatch::Msg<&TestFrame::OnToggle>(WM_CAMERA_TOGGLE_FRAMELESS),
    dispatch::Msg<&TestFrame::OnMenu>(WM_CAMERA_AREA_MENU),
    dispatch::Msg<&TestFrame::OnStatusLine>(WM_CAMERA_STATUS_LINE),
    dispatch::Msg<&TestFrame::OnNcLButtonDown>(WM_NCLBUTTONDOWN),
};
const MessageMap TestFrame::Map = {&CMDIFrameWnd::Map, Entries};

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

// The worker's part of handing a picture over, done on a thread of its own as the camera's
// worker does it; one thread for all pictures, so a picture handed over allocates nothing.
class WorkerThread {
public:
    WorkerThread() : Thread([this] { Run(); }) {}
    ~WorkerThread() {
        Pool = nullptr;
        ::SetEvent(Go);
        Thread.join();
        ::CloseHandle(Go);
        ::CloseHandle(Done);
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Prepare(CLumoBufMgr& pool, FrameBuffer& frame, const CameraRecord& camera) {
        Pool = &pool;
        Frame = &frame;
        Camera = &camera;
        ::SetEvent(Go);
        ::WaitForSingleObject(Done, INFINITE);
    }

private:
    HANDLE Go = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE Done = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CLumoBufMgr* Pool = nullptr;
    FrameBuffer* Frame = nullptr;
    const CameraRecord* Camera = nullptr;
    std::thread Thread;

    void Run() {
        for (;;) {
            ::WaitForSingleObject(Go, INFINITE);
            if (!Pool)
                return;
            Pool->Prepare(*Frame, *Camera);
            ::SetEvent(Done);
        }
    }
};

class CameraWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetDisplayHost(&Host.Display);
        Host.Settings.MainCx = 800;
        Host.Settings.MainCy = 600;
        Host.Settings.CameraFrameWidth = 1;
        Host.Settings.BgColor = 0xB2B2B2;
        Host.Settings.BorderColor = 0x00FF00;
        ASSERT_TRUE(Frame.CreateEx(0, nullptr, "camera window test",
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1100, 900, nullptr,
                                   nullptr));
    }
    void TearDown() override {
        EndFullScreen();
        for (Open& open : Windows)
            if (open.Camera->WindowOpen)
                Close(open);
        Frame.DestroyWindow();
        Pump(10);
        FreeCameras(Host.List);
        SetDisplayHost(nullptr);
    }

    struct Open {
        CameraRecord* Camera;
        CChildFrame* Child;
        CLumoView* View;
    };

    // A camera of camsim's, not started yet.
    CameraRecord* AddLiveCamera(const camsim::Session& sim, int speed) {
        CameraRecord* camera = AddCamera();
        camera->IpAddr = "127.0.0.1";
        camera->Port = static_cast<int16_t>(sim.Port(0));
        camera->Username = camera->Password = "admin";
        camera->Speed = speed;
        camera->Running = 0;
        return camera;
    }
    // A camera of camsim's in its window, its worker started.
    struct Live {
        CameraRecord* Camera;
        Open& Window;
        HANDLE Thread;
    };
    Live StartLiveCamera(const camsim::Session& sim, int speed,
                         const std::atomic<int32_t>& hidden) {
        CameraRecord* camera = AddLiveCamera(sim, speed);
        Open& open = OpenWindow(camera);
        EXPECT_TRUE(StartCameraWorker(camera, &open.View->FramePool(), &hidden));
        return {camera, open, static_cast<HANDLE>(camera->Thread)};
    }
    void StopWorker(CameraRecord* camera, HANDLE thread) {
        camera->StopRequest = 1;
        EXPECT_EQ(::WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
        ::CloseHandle(thread);
        camera->Thread = nullptr;
        Pump();
    }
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
        CLumoView* view = OpenCameraWindow(*camera, &Frame);
        EXPECT_NE(view, nullptr);
        Windows.push_back({camera, static_cast<CChildFrame*>(view->GetParentFrame()), view});
        Pump();
        return Windows.back();
    }
    void Close(Open& open) { CloseCameraWindow(*open.Camera); }

    // Hands a picture to the view as the worker does (decoded on a thread of its own, where the
    // window can be seen, then handed over), and lets it paint.
    void Show(Open& open, const std::vector<uint8_t>& jpeg) { Deliver(open, Prepare(open, jpeg)); }
    // The two halves of it, for pictures on their way side by side.
    FrameBuffer* Prepare(Open& open, const std::vector<uint8_t>& jpeg) {
        FrameBuffer* buffer = open.View->FramePool().Get();
        std::memcpy(buffer->Data, jpeg.data(), jpeg.size());
        buffer->Length = static_cast<int>(jpeg.size());
        Worker.Prepare(open.View->FramePool(), *buffer, *open.Camera);
        return buffer;
    }
    void Deliver(Open& open, FrameBuffer* buffer) {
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
    // A window of the camera area over the whole camera window.
    static HWND Cover(const Open& open) {
        RECT outer = WindowRectInClient(open);
        HWND cover = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                       outer.left - 5, outer.top - 5, outer.right - outer.left + 10,
                                       outer.bottom - outer.top + 10,
                                       ::GetParent(open.Child->m_hWnd), nullptr, nullptr, nullptr);
        ::SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return cover;
    }
    static SIZE ClientSize(const Open& open) {
        RECT r;
        ::GetClientRect(open.Child->m_hWnd, &r);
        return {r.right, r.bottom};
    }

    TestHost Host;
    TestFrame Frame{Host};
    std::vector<Open> Windows;
    int Numbers = 0;
    WorkerThread Worker;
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
            EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), size.Decoded);
            EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetHeight(), size.Decoded * 3 / 4);
            ExpectQuadrants(open, c);
        }
    }
    // The area inside the border counts: 120 x 90 less 20 on each side is shown from 1/8.
    camera->FlipV = camera->FlipH = 0;
    Host.Settings.CameraFrameWidth = 20;
    Resize(open, 120);
    Show(open, jpeg);
    EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 80);
    EXPECT_TRUE(Near(Pixel(open, 20 + 20, 20 + 12), Red));
    EXPECT_TRUE(Near(Pixel(open, 120 - 20 - 20, 90 - 20 - 12), White));
}

// The scale follows the area of each new picture: a window shrunk between two pictures shows
// the one it has, stretched down, until the next comes at the new scale, and a grown one has it
// decoded again at once (AGrownPictureAreaDecodesTheKeptPictureAgain); and pictures of another
// size come at the scale that fits them.
TEST_F(CameraWindow, ResizedWindowsAndPicturesOfAnotherSizeShowWhole) {
    const FlipCase& upright = FlipCases[0];
    CameraRecord* camera = AddCamera(320, 240);
    Open& open = OpenWindow(camera);
    const std::vector<uint8_t> large = Quadrants(640, 480);
    Show(open, large);
    EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 320);
    for (int cx : {640, 160, 320}) {
        SCOPED_TRACE(testing::Message() << "resized to " << cx);
        int before = LumoViewInsides::Bitmap(*open.View).GetWidth();
        Resize(open, cx);
        Smear(open);
        Repaint(open);
        EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), std::max(before, cx));
        ExpectQuadrants(open, upright);
        Show(open, large);
        EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), cx);
        ExpectQuadrants(open, upright);
    }
    struct Picture {
        int Width, Decoded;
    } pictures[] = {{320, 320}, {160, 160}, {640, 320}, {162, 162}, {400, 400}};
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(testing::Message() << "picture " << picture.Width);
        Smear(open);
        Show(open, Quadrants(picture.Width, picture.Width * 3 / 4));
        EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), picture.Decoded);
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
    EXPECT_EQ(open.View->FramePool().Outstanding(), 0);
    // A camera that changes to 320 x 240 shows its whole picture.
    Show(open, Quadrants(320, 240));
    EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 320);
    EXPECT_TRUE(Near(Pixel(open, 80, 60), Red));
    EXPECT_TRUE(Near(Pixel(open, 240, 180), White));
    // A frame while the window is not open is not decoded, but its buffer comes back.
    camera->WindowOpen = 0;
    Show(open, FlatJpeg(320, 240, 0, 0, 255));
    camera->WindowOpen = 1;
    Repaint(open);
    EXPECT_TRUE(Near(Pixel(open, 80, 60), Red));
    EXPECT_EQ(open.View->FramePool().Outstanding(), 0);
}

// The view keeps each shown picture's bytes for a snapshot: its copy grows for a larger picture
// and costs no allocation for the others.
TEST_F(CameraWindow, KeepingTheShownPictureAllocatesOnlyForALargerOne) {
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    std::vector<uint8_t> large = Quadrants(320, 240);
    std::vector<std::vector<uint8_t>> pictures;
    for (uint8_t shade : {0, 80, 160, 240})
        pictures.push_back(FlatJpeg(320, 240, shade, 255, 0));
    Show(open, large);
    Show(open, pictures[0]);
    ASSERT_LT(pictures[0].size(), large.size());
    int64_t before = page_heap::Allocations();
    int64_t decoded = ViewFrameCounters().Decoded.load();
    for (const std::vector<uint8_t>& picture : pictures)
        Show(open, picture);
    EXPECT_EQ(page_heap::Allocations() - before, 0);
    EXPECT_EQ(ViewFrameCounters().Decoded.load() - decoded, 4) << "each one shown";
}

// Two pictures on their way while one is shown take the third bitmap; once a second has passed
// without it, it is given back, and the two kept go on as before.
TEST_F(CameraWindow, AnUnusedThirdBitmapIsGivenBack) {
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    Show(open, FlatJpeg(320, 240, 255, 0, 0));
    Show(open, FlatJpeg(320, 240, 0, 255, 0));
    FrameBuffer* first = Prepare(open, FlatJpeg(320, 240, 0, 0, 255));
    FrameBuffer* second = Prepare(open, FlatJpeg(320, 240, 255, 255, 255));
    Deliver(open, first);
    Deliver(open, second);
    EXPECT_EQ(LumoViewInsides::Bitmaps(*open.View), 3);
    open.View->WatchPicture(*camera); // the tick of the second all three were used in
    EXPECT_EQ(LumoViewInsides::Bitmaps(*open.View), 3);
    open.View->WatchPicture(*camera);
    EXPECT_EQ(LumoViewInsides::Bitmaps(*open.View), 2);
    EXPECT_TRUE(Near(Pixel(open, 160, 120), White));
    int64_t byWorker = CPictureSlots::WorkerDecodes.load();
    for (uint8_t shade : {0, 80, 160}) {
        Show(open, FlatJpeg(320, 240, shade, 0, 0));
        EXPECT_TRUE(Near(Pixel(open, 160, 120), RGB(shade, 0, 0)));
        EXPECT_EQ(LumoViewInsides::Bitmaps(*open.View), 2);
    }
    EXPECT_EQ(CPictureSlots::WorkerDecodes.load() - byWorker, 3);
    EXPECT_EQ(open.View->FramePool().Outstanding(), 0);
}

// A paint waits for an empty queue of posted messages, which a camera at full speed never leaves:
// so each frame is painted as it is decoded, also one with a newer frame queued behind it.
TEST_F(CameraWindow, EveryQueuedFrameIsDecodedAndPaintedAtOnce) {
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    auto post = [&](const std::vector<uint8_t>& jpeg) {
        FrameBuffer* buffer = open.View->FramePool().Get();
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
    EXPECT_EQ(open.View->FramePool().Outstanding(), 0);
    Pump();
}

TEST_F(CameraWindow, FailedBitmapCreationCopiesNothing) {
    CameraRecord* camera = AddCamera();
    Open& open = OpenWindow(camera);
    CLumoView::FailNextBitmap = true;
    std::vector<uint8_t> jpeg = FlatJpeg(320, 240, 0, 255, 0);
    EXPECT_FALSE(LumoViewInsides::UpdateBitmap(*open.View, jpeg));
    EXPECT_EQ(LumoViewInsides::BitmapCreated(*open.View), 0);
    EXPECT_EQ(LumoViewInsides::Bits(*open.View), nullptr);
    EXPECT_TRUE(LumoViewInsides::UpdateBitmap(*open.View, jpeg));
    EXPECT_EQ(LumoViewInsides::BitmapCreated(*open.View), 1);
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
    // The limits hold for a move too, also after the moves that laid the new window out.
    ::MoveWindow(open.Child->m_hWnd, 10, 20, 30, 20, TRUE);
    EXPECT_EQ(ClientSize(open).cx, 120);
    EXPECT_EQ(ClientSize(open).cy, 90);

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

// Monitors left of and above the primary one have negative coordinates, and the keyboard's
// context menu comes at (-1, -1): every point reaches its handler with its sign.
TEST_F(CameraWindow, PointsLeftOfAndAboveThePrimaryMonitorKeepTheirSign) {
    Open& open = OpenWindow(AddCamera());
    const POINT menus[] = {{-1, -1}, {-1700, 300}, {200, -1080}, {1900, 1000}};
    for (POINT at : menus)
        open.View->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(open.View->m_hWnd),
                               MAKELPARAM(at.x, at.y));
    ASSERT_EQ(Host.MenuPoints.size(), std::size(menus));
    for (size_t i = 0; i < std::size(menus); ++i) {
        EXPECT_EQ(Host.MenuPoints[i].x, menus[i].x) << i;
        EXPECT_EQ(Host.MenuPoints[i].y, menus[i].y) << i;
    }

    // A frameless main window is dragged from the view by its screen point.
    Host.Settings.MainFrameLess = 1;
    ::SetWindowPos(Frame.m_hWnd, nullptr, -1500, -900, 1100, 900, SWP_NOZORDER | SWP_NOACTIVATE);
    POINT screen = {10, 12};
    ::ClientToScreen(open.View->m_hWnd, &screen);
    ASSERT_LT(screen.x, 0);
    ASSERT_LT(screen.y, 0);
    open.View->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
    ASSERT_EQ(Host.Drags.size(), 1u);
    EXPECT_EQ(static_cast<short>(LOWORD(Host.Drags[0])), screen.x);
    EXPECT_EQ(static_cast<short>(HIWORD(Host.Drags[0])), screen.y);
}

// A covered view holds its worker back; uncovered, the worker fetches again.
TEST_F(CameraWindow, CoveredViewSuspendsItsCamera) {
    camsim::Session sim;
    std::string error;
    ASSERT_TRUE(sim.Start("--size 320x240", &error)) << error;
    std::atomic<int32_t> hidden{0};
    auto [camera, open, thread] = StartLiveCamera(sim, 10, hidden);
    ASSERT_NE(thread, nullptr);
    auto status = [&] { return std::string(camera->StatusText ? camera->StatusText : ""); };
    ASSERT_TRUE(PumpUntil([&] { return camera->FrameCount > 3; })) << status();
    EXPECT_EQ(camera->Suspended, 0);

    HWND cover = Cover(open);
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

    StopWorker(camera, thread);
}

// The camera's worker decodes the pictures of a window that can be seen, and the window shows
// them; a picture that comes while the main window is hidden is left to the window, which
// decodes it as it arrives.
TEST_F(CameraWindow, TheCamerasWorkerDecodesThePicturesThatCanBeSeen) {
    camsim::Session sim;
    std::string error;
    ASSERT_TRUE(sim.Start("--size 320x240", &error)) << error;
    FrameCounters& counters = ViewFrameCounters();
    int64_t decoded = counters.Decoded.load();
    int64_t byWorker = CPictureSlots::WorkerDecodes.load();
    std::atomic<int32_t> hidden{0};
    auto [camera, open, thread] = StartLiveCamera(sim, 25, hidden);
    ASSERT_NE(thread, nullptr);
    auto status = [&] { return std::string(camera->StatusText ? camera->StatusText : ""); };
    ASSERT_TRUE(PumpUntil([&] { return counters.Decoded.load() - decoded >= 20; })) << status();
    // The first picture only, before the window has said what size it shows them at.
    EXPECT_GE(CPictureSlots::WorkerDecodes.load() - byWorker,
              counters.Decoded.load() - decoded - 1);
    EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 320);
    Smear(open);
    int64_t shown = counters.Decoded.load();
    ASSERT_TRUE(PumpUntil([&] { return counters.Decoded.load() > shown + 1; }));
    EXPECT_NE(Pixel(open, 160, 120), RGB(255, 0, 255)) << "the worker's picture is not shown";

    struct ShortPauses {
        ShortPauses() { CameraWorkerIdlePauseMs = 5; }
        ~ShortPauses() { CameraWorkerIdlePauseMs = 500; }
    } shortPauses;
    hidden = 1;
    // Once the worker has seen the flag: at most the picture under way.
    Pump(200);
    decoded = counters.Decoded.load();
    byWorker = CPictureSlots::WorkerDecodes.load();
    // One picture each 240 pauses of 5 ms while hidden.
    ASSERT_TRUE(PumpUntil([&] { return counters.Decoded.load() - decoded >= 2; }));
    EXPECT_LE(CPictureSlots::WorkerDecodes.load() - byWorker, 1);

    StopWorker(camera, thread);
}

// The full screen's pixels, as the screen has them.
COLORREF ScreenPixel(HWND window, int x, int y) {
    HDC dc = ::GetDC(window);
    COLORREF color = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return color;
}

// Keys as the full screen gets them from the message loop.
void Key(HWND window, UINT key, bool alt = false) {
    ::PostMessageA(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 << 29) : 0);
    Pump();
}

TEST_F(CameraWindow, FullScreenShowsTheCameraAloneOnItsMonitorMirroredAndLetterboxed) {
    Host.Settings.BgColor = 0x403020;
    CameraRecord* camera = AddCamera(320, 240, 30, 40);
    Open& open = OpenWindow(camera);
    const std::vector<uint8_t> jpeg = Quadrants(320, 240);
    Show(open, jpeg);
    ASSERT_TRUE(BeginFullScreen(*open.View));
    HWND full = open.View->FullScreen;
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(FullScreenView(), open.View);
    // A top-level window without frame or caption, as large as the monitor.
    EXPECT_EQ(::GetAncestor(full, GA_PARENT), ::GetDesktopWindow());
    EXPECT_EQ(::GetWindowLongPtrA(full, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_CHILD), 0);
    EXPECT_TRUE(::GetWindowLongPtrA(full, GWL_EXSTYLE) & WS_EX_TOPMOST);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(open.Child->m_hWnd, 0), &monitor));
    RECT r;
    ::GetWindowRect(full, &r);
    EXPECT_TRUE(::EqualRect(&r, &monitor.rcMonitor))
        << r.left << "," << r.top << " " << r.right << "x" << r.bottom;

    // The rig's monitor is 4:3; a wide one is made by widening the window, whose client area the
    // picture is centred in.
    ::SetWindowPos(full, nullptr, 0, 0, 1200, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    const int left = (1200 - 800) / 2; // 800 x 600 in the middle
    for (const FlipCase& c : FlipCases) {
        SCOPED_TRACE(testing::Message() << "FlipV " << c.FlipV << " FlipH " << c.FlipH);
        camera->FlipV = c.FlipV;
        camera->FlipH = c.FlipH;
        Show(open, jpeg);
        EXPECT_TRUE(Near(ScreenPixel(full, left + 200, 150), c.TopLeft));
        EXPECT_TRUE(Near(ScreenPixel(full, left + 600, 150), c.TopRight));
        EXPECT_TRUE(Near(ScreenPixel(full, left + 200, 450), c.BottomLeft));
        EXPECT_TRUE(Near(ScreenPixel(full, left + 600, 450), c.BottomRight));
        EXPECT_TRUE(Near(ScreenPixel(full, left + 2, 2), c.TopLeft, 60));
        EXPECT_TRUE(Near(ScreenPixel(full, left + 797, 597), c.BottomRight, 60));
        // The bars, also after the system repaints the window.
        ::InvalidateRect(full, nullptr, FALSE);
        ::UpdateWindow(full);
        for (int x : {0, left - 1, left + 800, 1199})
            EXPECT_EQ(ScreenPixel(full, x, 300), static_cast<COLORREF>(Host.Settings.BgColor)) << x;
        EXPECT_TRUE(Near(ScreenPixel(full, left + 200, 150), c.TopLeft));
    }
    // The picture is decoded for the area it is shown in, not for the camera window's.
    Show(open, Quadrants(640, 480));
    EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 640);

    // The status texts too, on the background.
    camera->Running = 0;
    static const char text[] = "Camera offline";
    open.View->SendMessage(WM_CAMERA_STATUS, reinterpret_cast<WPARAM>(text),
                           reinterpret_cast<LPARAM>(camera));
    int dark = 0;
    for (int y = 260; y < 320; ++y)
        for (int x = left + 300; x < left + 500; ++x)
            dark += ScreenPixel(full, x, y) == RGB(0, 0, 0);
    EXPECT_GT(dark, 20);
    EXPECT_EQ(ScreenPixel(full, left + 20, 20), static_cast<COLORREF>(Host.Settings.BgColor));
}

// The camera window stays where it was, maximised or not, and its view paints there again.
TEST_F(CameraWindow, EscapeF11AndAltEnterBringBackTheCameraWindowAsItWas) {
    CameraRecord* plain = AddCamera(320, 240, 30, 40);
    Open& open = OpenWindow(plain);
    Show(open, FlatJpeg(320, 240, 255, 0, 0));
    const RECT before = WindowRectInClient(open);
    struct Way {
        const char* Name;
        UINT Key;
        bool Alt;
    };
    for (const Way& way : {Way{"Escape", VK_ESCAPE, false}, Way{"F11", VK_F11, false},
                           Way{"Alt+Enter", VK_RETURN, true}}) {
        SCOPED_TRACE(way.Name);
        ASSERT_TRUE(BeginFullScreen(*open.View));
        HWND full = open.View->FullScreen;
        Show(open, FlatJpeg(320, 240, 0, 0, 255));
        Key(full, way.Key, way.Alt);
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(full); }));
        EXPECT_EQ(open.View->FullScreen, nullptr);
        EXPECT_EQ(FullScreenView(), nullptr);
        RECT after = WindowRectInClient(open);
        EXPECT_TRUE(::EqualRect(&after, &before));
        EXPECT_EQ(plain->X, 30);
        EXPECT_EQ(plain->Y, 40);
        EXPECT_EQ(plain->Cx, 320);
        EXPECT_EQ(plain->Cy, 240);
        // What came meanwhile is in the camera window now.
        ::UpdateWindow(open.View->m_hWnd);
        EXPECT_TRUE(Near(Pixel(open, 160, 120), Blue));
        Show(open, FlatJpeg(320, 240, 255, 0, 0));
        EXPECT_TRUE(Near(Pixel(open, 160, 120), Red));
    }

    CameraRecord* maximised = AddCamera(320, 240, 50, 60);
    maximised->Maximized = 1;
    Open big = OpenWindow(maximised);
    ASSERT_TRUE(::IsZoomed(big.Child->m_hWnd));
    ASSERT_TRUE(BeginFullScreen(*big.View));
    HWND full = big.View->FullScreen;
    Key(full, VK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(full); }));
    EXPECT_TRUE(::IsZoomed(big.Child->m_hWnd));
    EXPECT_EQ(maximised->Maximized, 1);
    EXPECT_EQ(maximised->X, 50);
    EXPECT_EQ(maximised->Y, 60);
}

TEST_F(CameraWindow, ArrowsStepThroughTheRunningCamerasOnly) {
    CameraRecord* first = AddCamera(320, 240, 0, 0);
    CameraRecord* stopped = AddCamera(320, 240, 340, 0);
    CameraRecord* third = AddCamera(320, 240, 0, 300);
    // Copies: the list of open windows grows.
    Open a = OpenWindow(first);
    Open b = OpenWindow(stopped);
    Open c = OpenWindow(third);
    Show(a, FlatJpeg(320, 240, 255, 0, 0));
    Show(b, FlatJpeg(320, 240, 0, 255, 0));
    Show(c, FlatJpeg(320, 240, 0, 0, 255));
    stopped->Running = 0;
    ASSERT_TRUE(BeginFullScreen(*a.View));
    HWND full = a.View->FullScreen;
    struct Step {
        UINT Key;
        CLumoView* Shown;
        COLORREF Color;
    };
    const Step steps[] = {{VK_RIGHT, c.View, Blue},
                          {VK_RIGHT, a.View, Red},
                          {VK_LEFT, c.View, Blue},
                          {VK_LEFT, a.View, Red}};
    for (const Step& step : steps) {
        Key(full, step.Key);
        ASSERT_EQ(FullScreenView(), step.Shown);
        EXPECT_EQ(step.Shown->FullScreen, full);
        EXPECT_TRUE(Near(ScreenPixel(full, 800, 600), step.Color))
            << std::hex << ScreenPixel(full, 800, 600);
    }
    // The views left behind paint in their own windows again.
    EXPECT_EQ(c.View->FullScreen, nullptr);
    EXPECT_EQ(b.View->FullScreen, nullptr);
    // A camera window that closes takes its full screen with it.
    Close(a);
    EXPECT_FALSE(::IsWindow(full));
    EXPECT_EQ(FullScreenView(), nullptr);
}

// The camera window left behind may be covered or minimised: the camera is seen full screen.
TEST_F(CameraWindow, TheWindowBehindTheFullScreenDoesNotHoldItsCameraBack) {
    CameraRecord* camera = AddCamera(320, 240, 30, 40);
    Open& open = OpenWindow(camera);
    Show(open, FlatJpeg(320, 240, 255, 0, 0));
    HWND cover = Cover(open);
    Show(open, FlatJpeg(320, 240, 0, 255, 0));
    ASSERT_EQ(camera->Suspended, 1); // as a covered window does

    ASSERT_TRUE(BeginFullScreen(*open.View));
    EXPECT_EQ(camera->Suspended, 0);
    Show(open, FlatJpeg(320, 240, 0, 0, 255));
    Repaint(open); // the covered window's own paint
    EXPECT_EQ(camera->Suspended, 0);
    EXPECT_TRUE(Near(ScreenPixel(open.View->FullScreen, 800, 600), Blue));

    ::ShowWindow(open.Child->m_hWnd, SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(::IsIconic(open.Child->m_hWnd));
    ASSERT_TRUE(BeginFullScreen(*open.View));
    EXPECT_EQ(camera->Minimized, 0);
    EndFullScreen();
    EXPECT_EQ(camera->Minimized, 1);
    ::DestroyWindow(cover);
}

// Pixels of the stale-picture marker in the picture area's bottom-left corner, drawn in the
// camera's statistics background.
int MarkerPixels(HWND view, const CameraRecord& camera) {
    int n = 0;
    for (int y = camera.Cy - 16; y < camera.Cy; ++y)
        for (int x = 0; x < 160; ++x)
            n += ScreenPixel(view, x, y) == camera.StatisticsBgColor;
    return n;
}

class StaleMarker : public CameraWindow {
protected:
    // A camera of camsim with its worker, its statistics background a colour no picture has.
    CameraRecord* StartSim(const std::string& args, int speed) {
        std::string error;
        EXPECT_TRUE(Sim.Start(args, &error)) << error;
        CameraRecord* camera = AddLiveCamera(Sim, speed);
        camera->StatisticsBgColor = RGB(255, 0, 255);
        camera->StatisticsTextColor = RGB(0, 0, 0);
        View = OpenWindow(camera).View;
        EXPECT_TRUE(StartCameraWorker(camera, &View->FramePool(), &Hidden));
        return camera;
    }
    // The application's once-a-second tick looks at the picture; here every look at the screen
    // comes right after one, so the marker's rule alone decides what is seen.
    bool Marked(CameraRecord& camera) {
        View->WatchPicture(camera);
        return MarkerPixels(View->m_hWnd, camera) > 100;
    }
    void TearDown() override {
        for (Open& open : Windows)
            if (open.Camera->Thread) {
                open.Camera->StopRequest = 1;
                HANDLE thread = static_cast<HANDLE>(open.Camera->Thread);
                EXPECT_EQ(::WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
                ::CloseHandle(thread);
                open.Camera->Thread = nullptr;
            }
        Pump();
        CameraWindow::TearDown();
    }

    camsim::Session Sim;
    std::atomic<int32_t> Hidden{0};
    CLumoView* View = nullptr;
};

// camsim answers every request 6 s late: the marker says so before each answer comes, and each
// picture clears it.
TEST_F(StaleMarker, APausedCameraIsMarkedUntilItsNextPicture) {
    CameraRecord* camera = StartSim("--size 320x240 --delay 6000", 0);
    auto marked = [&] { return Marked(*camera); };
    // Logged in, no picture yet.
    ASSERT_TRUE(PumpUntil([&] { return camera->Connecting == 0 && camera->Running == 1; }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return marked() || camera->FrameCount > 0; }, 30000));
    EXPECT_TRUE(marked());
    EXPECT_EQ(camera->FrameCount, 0);
    for (int picture = 1; picture <= 2; ++picture) {
        SCOPED_TRACE(testing::Message() << "picture " << picture);
        ASSERT_TRUE(PumpUntil([&] { return !marked() && camera->FrameCount >= picture; }, 30000));
        EXPECT_EQ(camera->FrameCount, picture);
        ASSERT_TRUE(PumpUntil([&] { return marked() || camera->FrameCount > picture; }, 30000));
        EXPECT_TRUE(marked());
        EXPECT_EQ(camera->FrameCount, picture);
    }
}

// At one picture a second the newest is never three seconds old.
TEST_F(StaleMarker, ACameraAtSpeedOneIsNeverMarked) {
    CameraRecord* camera = StartSim("--size 320x240", 1);
    ASSERT_TRUE(PumpUntil([&] { return camera->FrameCount >= 1; }, 30000));
    int marked = 0;
    // Until seven more pictures have come, each second or so.
    PumpUntil(
        [&] {
            marked += Marked(*camera);
            return camera->FrameCount >= 8;
        },
        30000);
    EXPECT_GE(camera->FrameCount, 8);
    EXPECT_EQ(marked, 0);
}

// Columns one pixel wide, black and white by turns: a decode at half size runs them together
// into grey, so only a picture decoded at its own size shows them.
std::vector<uint8_t> Stripes(int width, int height) {
    fixtures::Picture picture = fixtures::Flat(width, height, {0, 0, 0});
    for (int y = 0; y < height; ++y)
        for (int x = 1; x < width; x += 2) {
            uint8_t* p = picture.At(x, y);
            p[0] = p[1] = p[2] = 255;
        }
    return fixtures::Encode(picture, {100, false, false});
}

// Of count pixel pairs side by side from (x, y) on, how many differ by more than half the range:
// the stripes seen sharp.
int SharpSteps(HWND window, int x, int y, int count) {
    int steps = 0;
    for (int i = 0; i < count; ++i) {
        int a = GetGValue(ScreenPixel(window, x + i, y));
        int b = GetGValue(ScreenPixel(window, x + i + 1, y));
        steps += a - b > 128 || b - a > 128;
    }
    return steps;
}

// When the picture area grows (a fixed size, a drag, full screen), the kept picture is decoded
// again at the new size: sharp at once and for good, with no new picture from the camera.
TEST_F(CameraWindow, AGrownPictureAreaDecodesTheKeptPictureAgain) {
    CameraRecord* camera = AddCamera(320, 240);
    Open& open = OpenWindow(camera);
    Show(open, Stripes(640, 480));
    ASSERT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 320);
    EXPECT_LT(SharpSteps(open.View->m_hWnd, 50, 120, 200), 20) << "the half-size decode is grey";
    int64_t decoded = ViewFrameCounters().Decoded.load();

    // "640 X 480".
    Resize(open, 640);
    EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 640);
    EXPECT_GT(SharpSteps(open.View->m_hWnd, 50, 240, 400), 300);
    // Shrunk and grown again by the frame's edge, as a drag ends: the whole area is sharp, the
    // part that stayed on the screen as well as the part uncovered.
    Resize(open, 160);
    Show(open, Stripes(640, 480));
    ASSERT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 160);
    RECT outer = WindowRectInClient(open);
    ::SetWindowPos(open.Child->m_hWnd, nullptr, 0, 0, outer.right - outer.left + 480,
                   outer.bottom - outer.top + 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    ASSERT_EQ(camera->Cx, 640);
    EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 640);
    EXPECT_GT(SharpSteps(open.View->m_hWnd, 10, 50, 140), 100) << "where the small window was";
    EXPECT_GT(SharpSteps(open.View->m_hWnd, 300, 400, 300), 220) << "where it grew";
    // Full screen from a small window.
    Resize(open, 160);
    Show(open, Stripes(640, 480));
    ASSERT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 160);
    ASSERT_TRUE(BeginFullScreen(*open.View));
    ::UpdateWindow(open.View->FullScreen);
    Pump();
    EXPECT_EQ(LumoViewInsides::Bitmap(*open.View).GetWidth(), 640);
    EndFullScreen();
    // Three pictures came, and the decodes again at another size counted as none.
    EXPECT_EQ(ViewFrameCounters().Decoded.load() - decoded, 2);
}

// Pictures that keep coming and cannot be shown are not taken for a camera that sends nothing:
// the marker says why, before any picture and after one.
TEST_F(CameraWindow, PicturesThatCannotBeShownAreMarkedWithTheReason) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Frame;
        bool PictureFirst;
        const char* Marker;
    } cases[] = {
        {"65500 x 65500", fixtures::WithAnnouncedSize(FlatJpeg(64, 48, 0, 0, 255), 65500, 65500),
         false,
         "pictures from this camera cannot be shown: 65500 x 65500 is larger than 640 x 480"},
        {"5000 scans", fixtures::ManyScans(5000), true,
         "pictures from this camera cannot be shown: a picture of more than 100 scans"},
        {"641 x 480", FlatJpeg(641, 480, 0, 0, 255), true,
         "pictures from this camera cannot be shown: 641 x 480 is larger than 640 x 480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CameraRecord* camera = AddCamera(320, 240, 20 * Numbers, 20 * Numbers);
        camera->StatisticsBgColor = RGB(255, 0, 255);
        camera->StatisticsTextColor = RGB(0, 0, 0);
        Open& open = OpenWindow(camera);
        if (c.PictureFirst)
            Show(open, FlatJpeg(320, 240, 0, 0, 255));
        // The camera sends on, and the application's tick looks at the picture once a second.
        ULONGLONG lastTick = 0;
        bool marked = PumpUntil(
            [&] {
                Show(open, c.Frame);
                if (::GetTickCount64() - lastTick >= 1000) {
                    lastTick = ::GetTickCount64();
                    open.View->WatchPicture(*camera);
                }
                return std::string(LumoViewInsides::MarkerText(*open.View)) == c.Marker &&
                       MarkerPixels(open.View->m_hWnd, *camera) > 100;
            },
            30000);
        EXPECT_TRUE(marked) << "marker: " << LumoViewInsides::MarkerText(*open.View);
        EXPECT_EQ(open.View->FramePool().Outstanding(), 0);
        Close(open);
    }
}

} // namespace
