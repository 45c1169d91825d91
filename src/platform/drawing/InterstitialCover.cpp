/*
 * Decides once a frame whether the app sees the pointer down. While an interstitial shows, presses
 * gathered since the last frame may close it, and a newly begun pointer press starts swallowing,
 * which hides that press until it lifts.
 */
#include "platform/drawing/InterstitialCover.h"

#include <algorithm>

#include "host/ports/AdService.h"
#include "platform/drawing/SceneDrawing.h"

namespace mb {

bool InterstitialCover::filter(AdService* ads, int screenWidth, const Letterbox& box, bool down,
                               bool pressBegan) {
    if (ads && ads->screen().interstitialShowing) {
        const ScreenRect close = SceneDrawing::interstitialCloseButton(screenWidth);
        const auto onClose = [&](Vec2 at) {
            const Vec2 p = box.toLogical(at);
            return p.x >= close.x && p.x <= close.x + close.width && p.y >= close.y &&
                   p.y <= close.y + close.height;
        };
        if (std::any_of(presses_.begin(), presses_.end(), onClose)) ads->closeInterstitial();
        // A press held since before it showed goes on as it was.
        if (down && (!wasDown_ || pressBegan)) swallowing_ = true;
    }
    presses_.clear();
    wasDown_ = down;
    // Checked even after the interstitial is gone, so the held pointer press that closed it stays
    // hidden.
    if (!swallowing_) return down;
    if (!down) swallowing_ = false;
    return false;
}

}  // namespace mb
