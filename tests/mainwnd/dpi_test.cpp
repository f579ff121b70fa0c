// The main window, its bars, its dialogs and a camera window on a screen of another DPI. The rig
// runs this program at 96, 144 and 192 dpi, each time in a Wine prefix of its own whose
// LogPixels says so (tests/support/at_dpi.sh, which names the DPI in LUMO_DPI). What the user
// reads and clicks grows with the DPI; a camera's picture keeps its pixels.
#include "mainwnd_test_support.h"

#include "shell/lumo_app.h"
#include "camlink/camera_record.h"
#include "camlink/status_text.h"
#include "display/camera_window.h"
#include "display/child_frame.h"
#include "display/frame_counters.h"
#include "display/lumo_view.h"
#include "mainwnd/main_frame.h"
#include "res/resource.h"
#include "tests/support/camsim_client.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/lumo_view_insides.h"
#include "tests/support/screen_pixels.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace mainwndtest {
namespace {

using testsupport::BitmapPixels;
using testsupport::PumpUntil;
using testsupport::WindowPixels;

UINT RigDpi() {
    const char* dpi = std::getenv("LUMO_DPI");
    return dpi ? static_cast<UINT>(std::atoi(dpi)) : 96;
}

// The toolbar's art is drawn at 16, 24 and 32 pixels; the rig's three DPIs take one each.
struct Art {
    UINT Dpi;
    int Size;
    UINT Bitmap;
};
constexpr Art Arts[] = {{96, 16, 128}, {144, 24, 150}, {192, 32, 151}};

const Art& ArtAt(UINT dpi) {
    for (const Art& art : Arts)
        if (art.Dpi == dpi)
            return art;
    ADD_FAILURE() << "no art size known for " << dpi << " dpi";
    return Arts[0];
}

SIZE ClientSize(HWND window) {
    RECT r = {};
    ::GetClientRect(window, &r);
    return {r.right, r.bottom};
}

LOGFONTA FontOf(HWND window, int fallback) {
    auto font = reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0));
    LOGFONTA description = {};
    ::GetObjectA(font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(fallback), sizeof description,
                 &description);
    return description;
}

// The status bar's font as the system describes it for that DPI.
LONG StatusFontHeight(UINT dpi) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    EXPECT_TRUE(
        ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi));
    return metrics.lfStatusFont.lfHeight;
}

class HighDpi : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        ASSERT_EQ(::GetDpiForSystem(), RigDpi()) << "the rig's LogPixels did not take";
        // Room for a 640 x 480 picture below the bars at 200 %, on the rig's 1600 x 1200 screen.
        apptest::SetRawDwords("Settings", {{"MainCx", 1400}, {"MainCy", 1150}});
    }
    void TearDown() override {
        theApp.Control.StopCameras(0);
        FreeCameras(theApp.CameraList);
        StartedApp::TearDown();
    }

    // The bar's art and buttons are those of dpi: its images drawn at that size (the very
    // pixels of that bitmap, not another size stretched) and its buttons the images plus the
    // bar's padding.
    static void ExpectToolBarAt(CMainFrame* frame, UINT dpi) {
        const Art& art = ArtAt(dpi);
        HIMAGELIST images = frame->ToolBarImages.GetSafeHandle();
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(reinterpret_cast<HIMAGELIST>(frame->ToolBar.SendMessage(TB_GETIMAGELIST)),
                  images);
        int cx = 0, cy = 0;
        ASSERT_TRUE(::ImageList_GetIconSize(images, &cx, &cy));
        EXPECT_EQ(cx, art.Size);
        EXPECT_EQ(cy, art.Size);
        EXPECT_EQ(::ImageList_GetImageCount(images), LUMO_TOOLBAR_BUTTON_COUNT);

        auto size = static_cast<DWORD>(frame->ToolBar.SendMessage(TB_GETBUTTONSIZE));
        auto padding = static_cast<DWORD>(frame->ToolBar.SendMessage(TB_GETPADDING));
        EXPECT_EQ(LOWORD(size), art.Size + LOWORD(padding));
        EXPECT_EQ(HIWORD(size), art.Size + HIWORD(padding));
        EXPECT_GE(ClientSize(frame->ToolBar.m_hWnd).cy, HIWORD(size));

        IMAGEINFO first = {};
        ASSERT_TRUE(::ImageList_GetImageInfo(images, 0, &first));
        HBITMAP drawn = static_cast<HBITMAP>(
            ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(art.Bitmap), IMAGE_BITMAP, 0,
                         0, LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS));
        ASSERT_NE(drawn, nullptr);
        BITMAP whole = {};
        ::GetObjectA(drawn, sizeof whole, &whole);
        std::vector<uint32_t> source = BitmapPixels(drawn, whole.bmWidth, whole.bmHeight);
        BITMAP list = {};
        ::GetObjectA(first.hbmImage, sizeof list, &list);
        std::vector<uint32_t> shown = BitmapPixels(first.hbmImage, list.bmWidth, list.bmHeight);
        ::DeleteObject(drawn);
        ASSERT_FALSE(source.empty());
        ASSERT_FALSE(shown.empty());
        int same = 0, opaque = 0;
        for (int y = 0; y < art.Size; ++y) {
            for (int x = 0; x < art.Size; ++x) {
                uint32_t want = source[static_cast<size_t>(y) * whole.bmWidth + x];
                if (want == 0xC0C0C0) // the transparent colour, which the list masks out
                    continue;
                ++opaque;
                same += shown[static_cast<size_t>(y + first.rcImage.top) * list.bmWidth + x +
                              first.rcImage.left] == want;
            }
        }
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(same, opaque) << "the first button's image is not the art of its size";
    }

    // A started camera of a camsim camera whose pictures are width x height, its window's
    // picture area the same size.
    CameraRecord* StartCamera(int width, int height) {
        std::string error;
        std::string size = std::to_string(width) + "x" + std::to_string(height);
        EXPECT_TRUE(Sim.Start("--count 1 --size " + size, &error)) << error;
        CameraRecord* camera = AddSimCamera(1, Sim.Port());
        camera->X = 10;
        camera->Y = 10;
        camera->Cx = width;
        camera->Cy = height;
        // Ten a second: pictures at full speed would only load the machine.
        camera->Speed = 10;
        int64_t decoded = ViewFrameCounters().Decoded.load();
        theApp.Control.StartCameras(0);
        EXPECT_TRUE(PumpUntil([&] { return ViewFrameCounters().Decoded.load() > decoded; }))
            << "no picture arrived";
        return camera;
    }

    camsim::Session Sim;
};

TEST_F(HighDpi, ToolBarArtAndButtonsAreThoseOfTheScreensDpi) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(::GetDpiForWindow(frame->m_hWnd), RigDpi());
    ExpectToolBarAt(frame, RigDpi());
}

TEST_F(HighDpi, StatusBarFontIsTheSystemsOneForTheDpi) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    LOGFONTA font = FontOf(frame->StatusBar.m_hWnd, DEFAULT_GUI_FONT);
    EXPECT_EQ(font.lfHeight, StatusFontHeight(RigDpi()));
    EXPECT_GT(ClientSize(frame->StatusBar.m_hWnd).cy, -font.lfHeight);
}

// The dialog manager's base units of a font: the average width of the letters and the height.
SIZE BaseUnits(const LOGFONTA& description) {
    HFONT font = ::CreateFontIndirectA(&description);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(dc, &metrics);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent = {};
    ::GetTextExtentPoint32A(dc, letters, 52, &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    return {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

RECT FromDialogUnits(const RECT& units, SIZE base) {
    return {::MulDiv(units.left, base.cx, 4), ::MulDiv(units.top, base.cy, 8),
            ::MulDiv(units.right, base.cx, 4), ::MulDiv(units.bottom, base.cy, 8)};
}

// Each dialog's 8-point font is 8 points at the screen's DPI, and its controls are placed in
// the units of that font: the OK button grows with the DPI.
TEST_F(HighDpi, DialogFontsAndControlsScaleWithTheDpi) {
    struct Dialog {
        const char* Name;
        UINT Command;
        RECT Ok; // in dialog units: left, top, right, bottom
    } dialogs[] = {
        {"custom size", ID_WINDOW_SIZE_CUSTOM, {20, 62, 70, 76}},
        {"preferences", ID_FILE_PREFERENCES, {25, 300, 75, 314}},
        {"camera setup", ID_CAMERA_SETUP, {210, 18, 260, 32}},
    };
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const UINT dpi = RigDpi();
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.Name);
        LOGFONTA font = {};
        RECT ok = {};
        bool opened = false;
        dialogtest::WhenDialogOpens([&](HWND dialog) {
            opened = true;
            font = FontOf(dialog, SYSTEM_FONT);
            ::GetWindowRect(::GetDlgItem(dialog, IDOK), &ok);
            ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
            dialogtest::Click(dialog, IDCANCEL);
        });
        frame->SendMessage(WM_COMMAND, d.Command);
        ASSERT_TRUE(opened);
        EXPECT_EQ(font.lfHeight, -::MulDiv(8, static_cast<int>(dpi), 72));

        RECT want = FromDialogUnits(d.Ok, BaseUnits(font));
        EXPECT_NEAR(ok.left, want.left, 1);
        EXPECT_NEAR(ok.top, want.top, 1);
        EXPECT_NEAR(ok.right, want.right, 1);
        EXPECT_NEAR(ok.bottom, want.bottom, 1);

        LOGFONTA at96 = font;
        at96.lfHeight = -::MulDiv(8, 96, 72);
        RECT unscaled = FromDialogUnits(d.Ok, BaseUnits(at96));
        double scale = dpi / 96.0;
        EXPECT_NEAR(double(ok.right - ok.left) / (unscaled.right - unscaled.left), scale, 0.15);
        EXPECT_NEAR(double(ok.bottom - ok.top) / (unscaled.bottom - unscaled.top), scale, 0.15);
    }
}

// The frame around a camera window grows with the DPI; the picture inside it keeps its stored
// size, and a 640 x 480 picture is shown pixel for pixel.
TEST_F(HighDpi, ACameraPictureKeepsItsPixelsInsideALargerFrame) {
    ASSERT_NE(Start(), nullptr);
    CameraRecord* camera = StartCamera(640, 480);
    ASSERT_NE(CameraView(*camera), nullptr);
    HWND view = CameraView(*camera)->m_hWnd;
    HWND frame = ::GetParent(view);
    SIZE picture = ClientSize(view);
    EXPECT_EQ(picture.cx, 640);
    EXPECT_EQ(picture.cy, 480);
    EXPECT_EQ(ClientSize(frame).cx, 640);
    EXPECT_EQ(ClientSize(frame).cy, 480);

    RECT framed = {0, 0, 640, 480};
    ASSERT_TRUE(::AdjustWindowRectExForDpi(&framed, CAMERA_FRAMED, FALSE, 0, RigDpi()));
    RECT outer = {};
    ::GetWindowRect(frame, &outer);
    EXPECT_EQ(outer.right - outer.left, framed.right - framed.left);
    EXPECT_EQ(outer.bottom - outer.top, framed.bottom - framed.top);

    // Nothing is pumped from the picture's paint to here, so screen and bitmap hold one frame.
    CImage& bitmap = LumoViewInsides::Bitmap(*CameraView(*camera));
    ASSERT_EQ(bitmap.GetWidth(), 640);
    ASSERT_EQ(bitmap.GetHeight(), 480);
    std::vector<uint32_t> decoded = BitmapPixels(bitmap, 640, 480);
    std::vector<uint32_t> shown = WindowPixels(view, 640, 480);
    ASSERT_EQ(decoded.size(), shown.size());
    size_t differ = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
        differ += decoded[i] != shown[i];
    EXPECT_EQ(differ, 0u) << "the picture is not shown 1:1";
}

// Moving to a monitor of another DPI: the system suggests the window's new rectangle, which it
// takes; the bars take the art and fonts of the new DPI, and a camera's picture keeps its size.
TEST_F(HighDpi, ADpiChangeTakesTheSuggestedRectangleAndRescalesTheBars) {
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CameraRecord* camera = StartCamera(320, 240);
    ASSERT_NE(CameraView(*camera), nullptr);
    const UINT other = RigDpi() == 96 ? 192 : 96;
    for (UINT dpi : {other, RigDpi()}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        RECT suggested = {40, 30, 40 + static_cast<LONG>(dpi) * 7, 30 + static_cast<LONG>(dpi) * 5};
        frame->SendMessage(WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                           reinterpret_cast<LPARAM>(&suggested));
        RECT now = {};
        ::GetWindowRect(frame->m_hWnd, &now);
        EXPECT_TRUE(::EqualRect(&now, &suggested));
        ExpectToolBarAt(frame, dpi);
        EXPECT_EQ(FontOf(frame->StatusBar.m_hWnd, DEFAULT_GUI_FONT).lfHeight,
                  StatusFontHeight(dpi));

        // The camera area lies between the bars as they are now.
        RECT bar = {}, area = {};
        ::GetWindowRect(frame->ToolBar.m_hWnd, &bar);
        ::GetWindowRect(frame->m_hWndMDIClient, &area);
        EXPECT_EQ(area.top, bar.bottom);

        SIZE picture = ClientSize(CameraView(*camera)->m_hWnd);
        EXPECT_EQ(picture.cx, 320);
        EXPECT_EQ(picture.cy, 240);
        EXPECT_EQ(camera->Cx, 320);
        EXPECT_EQ(camera->Cy, 240);
    }
}

// The first window, with no stored size, grows with the screen's scale as far as the work area
// allows, and shows every button of the toolbar.
TEST_F(HighDpi, TheFirstWindowGrowsWithTheDpiAndShowsTheWholeToolBar) {
    apptest::RemoveOrvantaKey();
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const int dpi = static_cast<int>(RigDpi());
    RECT work = {};
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    RECT outer = {};
    frame->GetWindowRect(&outer);
    EXPECT_EQ(outer.right - outer.left,
              std::max<LONG>(800, std::min<LONG>(800 * dpi / 96, work.right - work.left)));
    EXPECT_EQ(outer.bottom - outer.top,
              std::max<LONG>(600, std::min<LONG>(600 * dpi / 96, work.bottom - work.top)));

    RECT client = {}, bar = {};
    frame->GetClientRect(&client);
    ::MapWindowPoints(frame->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    frame->ToolBar.GetClientRect(&bar);
    ::MapWindowPoints(frame->ToolBar.m_hWnd, nullptr, reinterpret_cast<POINT*>(&bar), 2);
    auto count = static_cast<int>(frame->ToolBar.SendMessage(TB_BUTTONCOUNT));
    EXPECT_GE(count, LUMO_TOOLBAR_BUTTON_COUNT);
    for (int i = 0; i < count; ++i) {
        RECT item = {};
        ASSERT_TRUE(frame->ToolBar.SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i),
                                               reinterpret_cast<LPARAM>(&item)));
        ::MapWindowPoints(frame->ToolBar.m_hWnd, nullptr, reinterpret_cast<POINT*>(&item), 2);
        RECT seen = {};
        ::IntersectRect(&seen, &item, &bar);
        ::IntersectRect(&seen, &seen, &client);
        EXPECT_TRUE(::EqualRect(&seen, &item))
            << "button " << i << " of " << count << " at " << item.left << ".." << item.right
            << " is not wholly inside the bar and the window, which end at " << bar.right << " and "
            << client.right;
    }
}

// What the texts drawn into a picture are written in at dpi: the DC's own font at 96 dpi, the
// system's message font for that DPI elsewhere.
HFONT ExpectedPictureFont(UINT dpi) {
    if (dpi == 96)
        return nullptr;
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    EXPECT_TRUE(
        ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi));
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

// The box the text takes when the window's DC draws it with the flags in the expected font, wrapped
// within width.
SIZE ExpectedTextBox(HWND window, const char* text, int width, UINT flags) {
    HFONT font = ExpectedPictureFont(RigDpi());
    HDC dc = ::GetDC(window);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    RECT box = {0, 0, width, 0};
    ::DrawTextA(dc, text, -1, &box, flags | DT_CALCRECT);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    if (font)
        ::DeleteObject(font);
    return {box.right - box.left, box.bottom - box.top};
}

// The bounds of the pixels in the top rows of a width-wide picture that are (or, with differ,
// are not) of colour, 0x00RRGGBB.
RECT PixelBounds(const std::vector<uint32_t>& pixels, int width, int rows, uint32_t color,
                 bool differ) {
    RECT bounds = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[static_cast<size_t>(y) * width + x] == color) != differ) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    return bounds;
}

// The stop report and the statistics line are written in a font of the screen's DPI, as wide as
// that font makes them, not in a substitute of the 96-dpi size.
TEST_F(HighDpi, TextsInThePictureUseAFontOfTheDpi) {
    ASSERT_NE(Start(), nullptr);
    CameraRecord* live = StartCamera(320, 240);
    ASSERT_NE(CameraView(*live), nullptr);
    const char line[] = "Statistics Mm";
    live->StatisticsFormat = line;
    live->StatisticsTransparent = 0;
    live->StatisticsBgColor = RGB(0xF0, 0x80, 0x10);
    live->StatisticsTextColor = RGB(0xFF, 0xFF, 0xFF);
    live->EmbedStatistics = 1;
    HWND view = CameraView(*live)->m_hWnd;
    SIZE want = ExpectedTextBox(view, line, 320, DT_CENTER | DT_WORDBREAK);
    std::vector<uint32_t> shown;
    RECT cell = {};
    // The opaque cell behind the line is exactly the text's box; a picture painted before the
    // line was asked for has none.
    ASSERT_TRUE(PumpUntil([&] {
        shown = WindowPixels(view, 320, 240);
        cell = PixelBounds(shown, 320, 3 * want.cy, 0xF08010, false);
        return cell.right > cell.left;
    })) << "no statistics line was drawn";
    EXPECT_NEAR(cell.right - cell.left, want.cx, 1);
    EXPECT_NEAR(cell.bottom - cell.top, want.cy, 1);

    // A camera with nothing behind its port stops, and its window shows the report.
    CameraRecord* dead = AddSimCamera(2, 1);
    dead->X = 400;
    dead->Cx = 320;
    dead->Cy = 240;
    theApp.Control.StartCameras(dead->Number);
    ASSERT_TRUE(PumpUntil([&] { return CameraView(*dead) && IsReportText(dead->StatusText); }))
        << "the camera did not stop";
    HWND panel = CameraView(*dead)->m_hWnd;
    want = ExpectedTextBox(panel, dead->StatusText, 320, DT_CENTER | DT_WORDBREAK);
    shown = WindowPixels(panel, 320, 240);
    RECT ink = PixelBounds(shown, 320, 240, 0xB2B2B2, true);
    ASSERT_GT(ink.right, ink.left) << "no report was drawn";
    // The report wraps as that font wraps it: its lines, less the leading above the first and
    // what the last has no letters below the line for, fill the box.
    const LONG lineHeight = ExpectedTextBox(panel, "X", 320, DT_SINGLELINE).cy;
    EXPECT_NEAR(ink.right - ink.left, want.cx, 0.1 * want.cx) << dead->StatusText;
    EXPECT_LE(ink.bottom - ink.top, want.cy) << dead->StatusText;
    EXPECT_GE(ink.bottom - ink.top, want.cy - lineHeight / 2) << dead->StatusText;
}

} // namespace
} // namespace mainwndtest
