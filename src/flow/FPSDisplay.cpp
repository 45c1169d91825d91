#include "flow/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "host/core/Engine.h"

namespace mb {

namespace {

// Fixed-point text with that many decimals, halves rounded away from zero as the readout's
// number format does; positive infinity reads "Infinity".
std::string fixed(double value, int decimals) {
    if (std::isinf(value) && value > 0) return "Infinity";
    const double scale = decimals == 0 ? 1 : std::pow(10.0, decimals);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::round(value * scale) / scale);
    return text;
}

}  // namespace

void FPSDisplay::describe(ClassBuilder<FPSDisplay>& c) {
    c.field("deltaTime", &FPSDisplay::deltaTime);
}

void FPSDisplay::awake() {
    engine().dontDestroyOnLoad(gameObject());
}

void FPSDisplay::update() {
    // The newest frame weighs a tenth; the time scale does not touch the real frame time.
    const float frame = static_cast<float>(engine().time().realDeltaTime);
    deltaTime += (frame - deltaTime) * 0.1f;
}

void FPSDisplay::onOverlay(Overlay& overlay) {
    const int w = overlay.screenWidth(), h = overlay.screenHeight();
    overlay.label(rectFor(w, h), readout(deltaTime), styleFor(h));
}

std::string FPSDisplay::readout(float smoothedSeconds) {
    const double ms = static_cast<double>(smoothedSeconds) * 1000.0;
    const double fps = 1.0 / static_cast<double>(smoothedSeconds);
    return fixed(ms, 1) + " ms (" + fixed(fps, 0) + " fps)";
}

TextStyle FPSDisplay::styleFor(int screenHeight) {
    TextStyle style;
    style.alignment = TextAnchor::UpperCenter;
    style.fontSize = (2 * screenHeight) / 30;
    style.color = {230, 69, 79, 255};
    return style;
}

ScreenRect FPSDisplay::rectFor(int screenWidth, int screenHeight) {
    return {0, 0, static_cast<float>(screenWidth), static_cast<float>((2 * screenHeight) / 100)};
}

}  // namespace mb
