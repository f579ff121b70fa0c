// The OS-free parts behind the main window: the placement clamp and the camera command state,
// run in both trees (natively under the sanitizers).
#include "app/camera_menu_state.h"
#include "display/frame_geometry.h"
#include "mainwnd/arrange_geometry.h"
#include "mainwnd/placement.h"
#include "mainwnd/toolbar_art.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

const lumo::ScreenMetrics Screen = {1600, 1200, 4, 4, 19, 19};

TEST(MainPlacement, ClampRules) {
    struct Case {
        lumo::Placement Stored;
        bool Frameless;
        lumo::Placement Want;
    } cases[] = {
        {{0, 0, 0, 0}, false, {0, 0, 800, 600}},             // first start
        {{100, 200, 640, 480}, false, {100, 200, 640, 480}}, // fits
        {{1500, 1100, 640, 480}, false, {960, 720, 640, 480}},
        {{1500, 1100, 640, 480}, true, {964, 724, 640, 480}},
        {{3, 41, 640, 480}, false, {0, 0, 640, 480}},  // inside the frame and caption margins
        {{4, 42, 640, 480}, false, {4, 42, 640, 480}}, // just clear of them
        {{-900, -900, 640, 480}, true, {-4, -42, 640, 480}},
        // Sizes from a damaged registry: no overflow, and the window still starts on screen.
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, false, {0, 0, INT_MAX, INT_MAX}},
        {{INT_MIN, INT_MIN, 640, 480}, false, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        lumo::Placement got = lumo::ClampMainPlacement(c.Stored, Screen, c.Frameless);
        SCOPED_TRACE(std::to_string(c.Stored.X) + "," + std::to_string(c.Stored.Y));
        EXPECT_EQ(got.X, c.Want.X);
        EXPECT_EQ(got.Y, c.Want.Y);
        EXPECT_EQ(got.Cx, c.Want.Cx);
        EXPECT_EQ(got.Cy, c.Want.Cy);
    }
}

// The first window grows with the screen's scale, as far as the work area lets it, and is never
// smaller than at 96 dpi.
TEST(MainPlacement, TheFirstSizeGrowsWithTheDpiWithinTheWorkArea) {
    struct Case {
        int32_t Dpi, WorkWidth, WorkHeight;
        int32_t Cx, Cy;
    } cases[] = {
        {96, 1600, 1200, 800, 600},    {144, 1600, 1200, 1200, 900}, {192, 1600, 1200, 1600, 1200},
        {192, 1920, 1040, 1600, 1040}, {120, 1920, 1040, 1000, 750}, {192, 640, 480, 800, 600},
        {72, 1600, 1200, 800, 600},    {0, 1600, 1200, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Dpi) + " dpi in " + std::to_string(c.WorkWidth) + " x " +
                     std::to_string(c.WorkHeight));
        lumo::Placement got = lumo::FirstMainSize(c.Dpi, c.WorkWidth, c.WorkHeight);
        EXPECT_EQ(got.Cx, c.Cx);
        EXPECT_EQ(got.Cy, c.Cy);
    }
}

// A main window stored where no monitor is any more goes onto the nearest work area, as large as
// it was where that fits; one that shares a pixel with a work area stays where it is.
TEST(MainPlacement, OffEveryScreenGoesOntoTheNearestWorkArea) {
    // The primary monitor with its taskbar at the bottom, a smaller one left of it and lower.
    const lumo::Edges work[] = {{0, 0, 1920, 1040}, {-1280, 200, 0, 1224}};
    struct Case {
        const char* Name;
        lumo::Placement Stored;
        lumo::Placement Want;
    } cases[] = {
        {"on the primary", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"one pixel on the second", {-1279 - 800 + 1, 1223, 800, 600}, {-2078, 1223, 800, 600}},
        {"far beyond, right and down", {5000, 5000, 800, 600}, {1120, 440, 800, 600}},
        {"far left", {-3000, 0, 800, 600}, {-1280, 200, 800, 600}},
        {"in the corner above the second", {-1000, -700, 800, 600}, {0, 0, 800, 600}},
        {"touching the right edge", {1920, 100, 800, 600}, {1120, 100, 800, 600}},
        {"larger than the work area", {5000, 5000, 2500, 1300}, {0, 0, 1920, 1040}},
        {"taller only", {-3000, 0, 800, 1300}, {-1280, 200, 800, 1024}},
        // Values from a damaged registry: no overflow, and the window lands on a screen.
        {"largest", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 0, 1920, 1040}},
        {"smallest", {INT_MIN, INT_MIN, 640, 480}, {-1280, 200, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        lumo::Placement got = lumo::OntoNearestWorkArea(c.Stored, work, 2);
        EXPECT_EQ(got.X, c.Want.X);
        EXPECT_EQ(got.Y, c.Want.Y);
        EXPECT_EQ(got.Cx, c.Want.Cx);
        EXPECT_EQ(got.Cy, c.Want.Cy);
    }
    // Without any monitor to go to it stays as it is.
    lumo::Placement alone = lumo::OntoNearestWorkArea({5000, 5000, 800, 600}, work, 0);
    EXPECT_EQ(alone.X, 5000);
    EXPECT_EQ(alone.Y, 5000);
}

// A camera window stored wholly outside the camera area comes inside it, its size kept; one
// larger than the area starts at its top left corner.
TEST(CameraPlacement, WhollyOutsideComesInside) {
    const lumo::Box area = {0, 0, 800, 500};
    struct Case {
        const char* Name;
        int32_t X, Y, Width, Height;
        lumo::Box Want;
    } cases[] = {
        {"inside", 10, 20, 320, 240, {10, 20, 330, 260}},
        {"partly outside", 700, 400, 320, 240, {700, 400, 1020, 640}},
        {"far right and down", 5000, 5000, 320, 240, {480, 260, 800, 500}},
        {"left and above", -3000, -900, 320, 240, {0, 0, 320, 240}},
        {"just left of it", -320, 100, 320, 240, {0, 100, 320, 340}},
        {"larger than the area", 2000, 0, 1000, 700, {0, 0, 1000, 700}},
        {"extremes", INT_MIN, INT_MIN, 320, 240, {0, 0, 320, 240}},
        {"largest", INT_MAX, INT_MAX, INT_MAX, INT_MAX, {0, 0, INT_MAX, INT_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(lumo::InsideIfWhollyOutside(c.X, c.Y, c.Width, c.Height, area), c.Want);
    }
}

// The window's placement comes in workspace coordinates and is stored in screen coordinates,
// which the next start creates the window at: save and start again, and the window stays where
// it was, wherever the taskbar is docked.
TEST(MainPlacement, StoredInScreenCoordinatesWhereverTheTaskbarIs) {
    const lumo::Edges primary = {0, 0, 1920, 1080};
    const lumo::Edges second = {1920, -200, 3200, 824};
    struct Case {
        const char* Name;
        lumo::Edges Monitor;
        lumo::Edges Work;
    } cases[] = {
        {"no taskbar", primary, primary},
        {"taskbar at the top", primary, {0, 40, 1920, 1080}},
        {"taskbar at the left", primary, {62, 0, 1920, 1080}},
        {"taskbar at the bottom", primary, {0, 0, 1920, 1040}},
        {"second monitor, taskbar at its top", second, {1920, -170, 3200, 824}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int dx = c.Work.Left - c.Monitor.Left;
        int dy = c.Work.Top - c.Monitor.Top;
        lumo::Placement stored = {c.Monitor.Left + 100, c.Monitor.Top + 120, 640, 480};
        for (int cycle = 0; cycle < 3; ++cycle) {
            // The window created at the stored screen position reads back shifted.
            lumo::Edges normal = {stored.X - dx, stored.Y - dy, stored.X - dx + stored.Cx,
                                  stored.Y - dy + stored.Cy};
            stored = lumo::NormalPlacementOnScreen(normal, c.Monitor, c.Work);
        }
        EXPECT_EQ(stored.X, c.Monitor.Left + 100);
        EXPECT_EQ(stored.Y, c.Monitor.Top + 120);
        EXPECT_EQ(stored.Cx, 640);
        EXPECT_EQ(stored.Cy, 480);
    }
}

TEST(CameraCommandState, MarksFollowActiveRunningAndTimer) {
    CameraRecord running, inactive, stopped;
    running.Number = 1;
    running.Active = 1;
    running.Running = 1;
    inactive.Number = 2;
    inactive.Running = 1; // a stale flag of an inactive camera shows nothing
    stopped.Number = 7;
    stopped.Active = 1;
    running.Next = &inactive;
    inactive.Next = &stopped;
    using S = lumo::CommandState;
    struct Case {
        unsigned Id;
        bool Timer;
        S Want;
    } cases[] = {
        {4001, false, {1, -1}},
        {5001, false, {0, -1}},
        {4002, false, {0, 0}},
        {5002, false, {0, 0}},
        {4007, false, {0, -1}},
        {5007, false, {1, -1}},
        {4003, false, {-1, -1}}, // no record of that number
        {ID_CAMERA_START_ALL, false, {0, -1}},
        {ID_CAMERA_START_ALL, true, {1, -1}},
        {ID_CAMERA_STOP_ALL, false, {1, -1}},
        {ID_CAMERA_STOP_ALL, true, {0, -1}},
        {ID_FILE_QUIT, true, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        S got = lumo::CameraCommandState(&running, c.Id, ID_CAMERA_START_ALL, ID_CAMERA_STOP_ALL,
                                         c.Timer);
        EXPECT_EQ(got.Check, c.Want.Check);
        EXPECT_EQ(got.Enable, c.Want.Enable);
    }
    running.Next = nullptr; // the records are the test's, not a list to free
}

// The 4:3 coupling of the custom size dialog and the fixed sizes: product first, then a
// division that truncates toward zero; typed extremes stay within 32 bits.
TEST(PictureSides, FourToThreeTruncatedAndBounded) {
    struct Case {
        int32_t Given, Height, Width;
    } cases[] = {
        {640, 480, 853},
        {100, 75, 133},
        {320, 240, 426},
        {121, 90, 161},
        {0, 0, 0},
        {-7, -5, -9},
        {INT32_MAX, 1610612735, INT32_MAX},
        {INT32_MIN, -1610612736, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lumo::HeightForWidth(c.Given), c.Height) << c.Given;
        EXPECT_EQ(lumo::WidthForHeight(c.Given), c.Width) << c.Given;
    }
}

using lumo::Point;
using lumo::Size;

std::vector<Point> Laid(void (*layout)(std::span<const Size>, int32_t, std::span<Point>),
                        const std::vector<Size>& sizes, int32_t overlap) {
    std::vector<Point> at(sizes.size());
    layout(sizes, overlap, at);
    return at;
}

TEST(Arrangement, TilesAndRowsOfThreeWindows) {
    const std::vector<Size> three = {{336, 276}, {336, 276}, {176, 156}};
    EXPECT_EQ(Laid(lumo::TileSideBySide, three, 0),
              (std::vector<Point>{{0, 0}, {336, 0}, {672, 0}}));
    EXPECT_EQ(Laid(lumo::TileStacked, three, 0), (std::vector<Point>{{0, 0}, {0, 276}, {0, 552}}));
    EXPECT_EQ(Laid(lumo::ArrangeRows, three, 0), (std::vector<Point>{{0, 0}, {336, 0}, {0, 276}}));
    // Frameless neighbours share their frame line: two 320-wide windows, frame width 2.
    int32_t overlap = lumo::OverlapCorrection(1, 1, 2);
    EXPECT_EQ(Laid(lumo::TileSideBySide, {{320, 240}, {320, 240}}, overlap),
              (std::vector<Point>{{0, 0}, {318, 0}}));
    EXPECT_EQ(Laid(lumo::ArrangeRows, {{320, 240}, {320, 240}, {320, 240}}, overlap),
              (std::vector<Point>{{0, 0}, {318, 0}, {0, 238}}));
    EXPECT_TRUE(Laid(lumo::ArrangeRows, {}, 0).empty());
}

TEST(Arrangement, OverlapOnlyForFramelessOverlappingWindows) {
    EXPECT_EQ(lumo::OverlapCorrection(1, 1, 5), 5);
    EXPECT_EQ(lumo::OverlapCorrection(0, 1, 5), 0);
    EXPECT_EQ(lumo::OverlapCorrection(1, 0, 5), 0);
    EXPECT_EQ(lumo::OverlapCorrection(2, 1, 5), 0);
}

TEST(Arrangement, RowsHoldTheSmallestSquareCount) {
    const std::pair<int32_t, int32_t> counts[] = {{0, 0},  {1, 1},    {2, 2},  {4, 2},
                                                  {5, 3},  {9, 3},    {10, 4}, {16, 4},
                                                  {17, 5}, {998, 32}, {-1, 0}};
    for (auto [n, perRow] : counts)
        EXPECT_EQ(lumo::WindowsPerRow(n), perRow) << n;
    // Rows as high as their tallest window; every row starts at x = 0.
    std::vector<Size> five = {{100, 50}, {100, 80}, {100, 60}, {150, 40}, {100, 40}};
    EXPECT_EQ(Laid(lumo::ArrangeRows, five, 0),
              (std::vector<Point>{{0, 0}, {100, 0}, {200, 0}, {0, 80}, {150, 80}}));
    std::vector<Size> four(4, Size{100, 75});
    EXPECT_EQ(Laid(lumo::ArrangeRows, four, 0),
              (std::vector<Point>{{0, 0}, {100, 0}, {0, 75}, {100, 75}}));
}

TEST(Arrangement, BoxFramesAndCorners) {
    EXPECT_EQ(lumo::BoundingBox({}), (lumo::Box{32767, 32767, 0, 0}));
    const lumo::Box windows[] = {{10, 20, 346, 296}, {346, 20, 682, 296}, {10, 296, 186, 452}};
    EXPECT_EQ(lumo::BoundingBox(windows), (lumo::Box{10, 20, 682, 452}));

    // Twice the right edge, whatever the left one is; the caption counts in the top edge.
    lumo::FrameBorders frame = {3, 4, 23, 4};
    EXPECT_EQ(lumo::FramedAt(50, 60, 320, 240, frame), (lumo::Box{50, 60, 378, 327}));

    // A work area that ends left of a right-docked taskbar.
    lumo::Box work = {0, 0, 1500, 1200};
    EXPECT_EQ(lumo::CornerPosition(lumo::Corner::TopLeft, work, 400, 300), (Point{0, 0}));
    EXPECT_EQ(lumo::CornerPosition(lumo::Corner::TopRight, work, 400, 300), (Point{1100, 0}));
    EXPECT_EQ(lumo::CornerPosition(lumo::Corner::BottomLeft, work, 400, 300), (Point{0, 900}));
    EXPECT_EQ(lumo::CornerPosition(lumo::Corner::BottomRight, {100, 50, 1600, 1170}, 400, 300),
              (Point{1200, 870}));
}

// The largest drawing that 16 pixels at the DPI reach: 150 % and 200 % exactly, and what lies
// between or beyond them, down to nonsense from a broken display driver.
TEST(ToolBarArt, LargestDrawingTheScaledSizeReaches) {
    struct Case {
        int32_t Dpi, Size, Index;
    } cases[] = {
        {96, 16, 0},  {120, 16, 0}, {143, 16, 0},       {144, 24, 1}, {168, 24, 1}, {191, 24, 1},
        {192, 32, 2}, {480, 32, 2}, {INT32_MAX, 32, 2}, {72, 16, 0},  {0, 16, 0},   {-144, 16, 0},
    };
    for (const Case& c : cases) {
        lumo::ToolBarArt art = lumo::ToolBarArtFor(c.Dpi);
        EXPECT_EQ(art.Size, c.Size) << c.Dpi;
        EXPECT_EQ(art.Index, c.Index) << c.Dpi;
    }
}

} // namespace
