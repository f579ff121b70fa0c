// Plain rectangles, sizes, points and frame thicknesses in pixels, shared by the layers' window
// arithmetic. No OS types, so that arithmetic is tested natively.
#pragma once

#include <cstdint>

namespace lumo {

// A rectangle by its four edges, in the order of a Win32 RECT.
struct Box {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const Box&) const = default;
};

struct Size {
    int32_t Width = 0;
    int32_t Height = 0;
};

struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const Point&) const = default;
};

// A frame's thickness on each side (a window's caption is part of Top).
struct FrameBorders {
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;
};

} // namespace lumo
