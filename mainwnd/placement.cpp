#include "mainwnd/placement.h"

#include "display/frame_geometry.h"

#include <algorithm>

namespace lumo {

Placement FirstMainSize(int32_t dpi, int32_t workWidth, int32_t workHeight) {
    auto side = [dpi](int32_t at96, int32_t room) {
        int64_t scaled = static_cast<int64_t>(at96) * (dpi > 96 ? dpi : 96) / 96;
        return static_cast<int32_t>(std::max<int64_t>(at96, std::min<int64_t>(scaled, room)));
    };
    return {0, 0, side(800, workWidth), side(600, workHeight)};
}

Placement ClampMainPlacement(Placement p, const ScreenMetrics& s, bool frameless) {
    if (p.Cx == 0)
        p.Cx = 800;
    if (p.Cy == 0)
        p.Cy = 600;
    // 64-bit sums: stored values come from the registry and may be anything.
    auto wide = [](int32_t v) { return static_cast<int64_t>(v); };
    if (wide(p.X) - s.FrameX + p.Cx > s.VirtualWidth)
        p.X = static_cast<int32_t>(wide(s.VirtualWidth) - p.Cx + (frameless ? s.FrameX : 0));
    // Runs after the right-edge test so that the left edge wins: on a 1920 screen a framed window
    // 2000 wide is first put at -80, and here at 0.
    if (wide(p.X) - s.FrameX < 0)
        p.X = frameless ? -s.FrameX : 0;
    if (wide(p.Y) - s.FrameY + p.Cy > s.VirtualHeight)
        p.Y = static_cast<int32_t>(wide(s.VirtualHeight) - p.Cy + (frameless ? s.FrameY : 0));
    if (wide(p.Y) - s.Caption - s.Menu - s.FrameY < 0)
        p.Y = frameless ? -(s.Caption + s.Menu + s.FrameY) : 0;
    return p;
}

Placement NormalPlacementOnScreen(Edges normal, Edges monitor, Edges work) {
    int32_t dx = work.Left - monitor.Left;
    int32_t dy = work.Top - monitor.Top;
    return {normal.Left + dx, normal.Top + dy, normal.Right - normal.Left,
            normal.Bottom - normal.Top};
}

Placement OntoNearestWorkArea(Placement p, const Edges* workAreas, size_t count) {
    const Edges* nearest = nullptr;
    double nearestDistance = 0;
    for (size_t i = 0; i < count; ++i) {
        const Edges& work = workAreas[i];
        // An empty work area could hold no window, so it must not become the nearest.
        if (work.Right <= work.Left || work.Bottom <= work.Top)
            continue;
        int64_t dx = SpanGap(p.X, p.Cx, work.Left, work.Right);
        int64_t dy = SpanGap(p.Y, p.Cy, work.Top, work.Bottom);
        if (dx == 0 && dy == 0)
            return p;
        // In doubles: the squares of registry values overflow 64 bits.
        double distance = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        // The strict comparison keeps the earlier work area when two are equally near.
        if (!nearest || distance < nearestDistance) {
            nearest = &work;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return p;
    int32_t width = nearest->Right - nearest->Left;
    int32_t height = nearest->Bottom - nearest->Top;
    // The size is cut first because the start positions below are worked out from it.
    if (p.Cx > width)
        p.Cx = width;
    if (p.Cy > height)
        p.Cy = height;
    p.X = SpanStartWithin(p.X, p.Cx, nearest->Left, nearest->Right);
    p.Y = SpanStartWithin(p.Y, p.Cy, nearest->Top, nearest->Bottom);
    return p;
}

} // namespace lumo
