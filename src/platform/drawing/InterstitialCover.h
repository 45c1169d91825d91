#pragma once

#include <vector>

#include "host/core/Math.h"
#include "platform/drawing/Letterbox.h"

namespace mb {

class AdService;

// What a shown interstitial does to the window's pointer: it covers the app, so the presses that
// begin on it reach only its close button, and the pointer's own press that began on it is kept
// from the app until it lifts. Each press that began since the last frame counts where it
// began, not only the pointer going down: that edge misses a tap right after another press (the
// pointer never looked up in between) and a finger tapping while another rests on the screen.
class InterstitialCover {
public:
    // A mouse button or any finger went down at this window point.
    void pressBegan(Vec2 windowPoint) { presses_.push_back(windowPoint); }
    // Forgets the presses since the last frame (a scripted run feeds its own pointer).
    void forgetPresses() { presses_.clear(); }
    // Once a frame, with the pointer as the window saw it (`pressBegan`: its own press began
    // since the last frame): closes the interstitial when a press began on its close button, and
    // returns whether the app sees the pointer down.
    bool filter(AdService* ads, int screenWidth, const Letterbox& box, bool down, bool pressBegan);

private:
    std::vector<Vec2> presses_;
    bool swallowing_ = false;  // the pointer's press began on the interstitial
    bool wasDown_ = false;
};

}  // namespace mb
