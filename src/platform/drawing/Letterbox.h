#pragma once

#include "host/core/Math.h"

namespace mb {

// The host's screen fitted into a window of another size: scaled evenly, centred, with bars on
// the sides or at the top and bottom. Logical points are host screen pixels from the top left.
struct Letterbox {
    float scale = 1;
    float offsetX = 0, offsetY = 0;
    int logicalWidth = 1920, logicalHeight = 1080;

    static Letterbox fit(int logicalWidth, int logicalHeight, int windowWidth, int windowHeight);

    Vec2 toWindow(Vec2 logical) const {
        return {offsetX + logical.x * scale, offsetY + logical.y * scale};
    }
    Vec2 toLogical(Vec2 window) const {
        return {(window.x - offsetX) / scale, (window.y - offsetY) / scale};
    }
    // A window point as the host's pointer reads it: pixels from the bottom left.
    Vec2 toPointer(Vec2 window) const {
        const Vec2 l = toLogical(window);
        return {l.x, static_cast<float>(logicalHeight) - l.y};
    }
};

}  // namespace mb
