#pragma once

#include <string>

#include "host/core/Overlay.h"
#include "host/scene/Reflect.h"

namespace mb {

// A diagnostic readout across the top of the screen: the smoothed real frame time and the frame
// rate it makes. It exists only where scene data places it, and then survives every scene load,
// keeping its running average.
class FPSDisplay : public Component {
public:
    static void describe(ClassBuilder<FPSDisplay>& c);

    // Smoothed real frame time in seconds.
    float deltaTime = 0;

    void awake() override;
    void update() override;
    void onOverlay(Overlay& overlay) override;

    // The readout for a smoothed frame time: "16.7 ms (60 fps)".
    static std::string readout(float smoothedSeconds);
    // The label's style and rectangle on a screen of that size in pixels.
    static TextStyle styleFor(int screenHeight);
    static ScreenRect rectFor(int screenWidth, int screenHeight);
};

}  // namespace mb
