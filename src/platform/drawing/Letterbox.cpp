/*
 * Computes the even scale and the bars that fit one screen inside another.
 */
#include "platform/drawing/Letterbox.h"

#include <algorithm>

namespace mb {

Letterbox Letterbox::fit(int logicalWidth, int logicalHeight, int windowWidth, int windowHeight) {
    Letterbox box;
    box.logicalWidth = logicalWidth;
    box.logicalHeight = logicalHeight;
    // A zero-sized window keeps scale 1, so toLogical has no zero to divide by.
    if (logicalWidth <= 0 || logicalHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return box;
    const float lw = static_cast<float>(logicalWidth), lh = static_cast<float>(logicalHeight);
    const float ww = static_cast<float>(windowWidth), wh = static_cast<float>(windowHeight);
    // 1920x1080 in 960x1080 takes min(0.5, 1) = 0.5, leaving bars of (1080 - 540) / 2 = 270.
    box.scale = std::min(ww / lw, wh / lh);
    box.offsetX = (ww - lw * box.scale) / 2;
    box.offsetY = (wh - lh * box.scale) / 2;
    return box;
}

}  // namespace mb
