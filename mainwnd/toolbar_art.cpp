#include "mainwnd/toolbar_art.h"

namespace lumo {

ToolBarArt ToolBarArtFor(int32_t dpi) {
    static constexpr int32_t Sizes[] = {16, 24, 32};
    ToolBarArt art;
    // 16 * dpi / 96 reaches a size exactly when dpi * 16 >= size * 96, in 64 bits.
    for (int32_t i = 1; i < 3; ++i)
        if (int64_t{dpi} * 16 >= int64_t{Sizes[i]} * 96)
            art = {Sizes[i], i};
    return art;
}

} // namespace lumo
