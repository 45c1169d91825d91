/*
 * Turns an animator's current state into a change of position, turn, size and opacity. lookOf
 * finds the state and its phase, motionFor picks a motion from words in the state's name, and
 * lookAt evaluates that motion's curve. Nothing is kept between calls, so the same state and time
 * give the same look.
 */
#include "platform/drawing/Motion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "host/components/Animator.h"

namespace mb {

namespace {

constexpr float kPi = 3.14159265f;

struct MotionWord {
    std::string_view word;
    MotionKind kind;
};

// The first word found in the state's name decides; the order puts the longer words first.
constexpr MotionWord kWords[] = {
    {"moonrise", MotionKind::Rise}, {"splash", MotionKind::Splash}, {"landing", MotionKind::Bounce},
    {"climb", MotionKind::Rise},    {"twirl", MotionKind::Spin},    {"dance", MotionKind::Bounce},
    {"cheer", MotionKind::Bounce},  {"jump", MotionKind::Bounce},   {"hop", MotionKind::Bounce},
    {"wiggle", MotionKind::Sway},   {"sway", MotionKind::Sway},     {"rock", MotionKind::Sway},
    {"wave", MotionKind::Sway},     {"walk", MotionKind::Sway},     {"nod", MotionKind::Sway},
    {"spin", MotionKind::Spin},     {"float", MotionKind::Float},   {"fly", MotionKind::Float},
    {"sleep", MotionKind::Float},   {"fade", MotionKind::Fade},     {"tap", MotionKind::Tap},
    {"move", MotionKind::Tap},      {"idle", MotionKind::Idle},     {"glow", MotionKind::Pulse},
};

}  // namespace

MotionKind motionFor(std::string_view stateName) {
    if (stateName.empty()) return MotionKind::None;
    std::string lower(stateName);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Words match anywhere in the name: "IdleWave" holds both "wave" and "idle" and gets Sway,
    // because "wave" stands earlier in the table.
    for (const MotionWord& w : kWords)
        if (lower.find(w.word) != std::string::npos) return w.kind;
    // Any other state is a sound or an action of its object: a short pulse shows it.
    return MotionKind::Pulse;
}

Look lookAt(MotionKind kind, float phase) {
    // Time past the clip's end holds the final pose instead of running the curve on.
    const float p = std::clamp(phase, 0.0f, 1.0f);
    const float wave = std::sin(2 * kPi * p);
    Look look;
    switch (kind) {
        case MotionKind::None:
            break;
        case MotionKind::Idle:
            look.scale = 1 + 0.03f * wave;
            break;
        case MotionKind::Bounce:
            // Half a sine wave: zero at both ends, with the peak lift of a quarter height at phase
            // 0.5.
            look.lift = 0.25f * std::sin(kPi * p);
            look.scale = 1 + 0.05f * std::sin(kPi * p);
            break;
        case MotionKind::Sway:
            look.rotation = 12 * wave;
            break;
        case MotionKind::Spin:
            look.rotation = 360 * p;
            break;
        case MotionKind::Pulse:
            look.scale = 1 + 0.12f * std::sin(kPi * p);
            break;
        case MotionKind::Float:
            look.lift = 0.08f * wave;
            break;
        case MotionKind::Fade:
            look.alpha = 1 - p;
            break;
        case MotionKind::Splash: {
            const float grow = std::min(1.0f, p * 2);
            // Grows quickly, then eases: at phase 0.25 grow is 0.5 and the scale is already 0.6 +
            // 0.4 * 0.75 = 0.9; full size comes at 0.5.
            look.scale = 0.6f + 0.4f * (1 - (1 - grow) * (1 - grow));
            look.alpha = std::min(1.0f, p * 4);
            break;
        }
        case MotionKind::Tap:
            // The absolute value makes two downward dips per clip, at phases 0.25 and 0.75.
            look.lift = -0.15f * std::fabs(std::sin(2 * kPi * p));
            break;
        case MotionKind::Rise:
            look.lift = -0.4f * (1 - p);
            look.alpha = std::min(1.0f, 0.3f + p);
            break;
    }
    return look;
}

Look lookOf(const Animator& animator) {
    if (!animator.isActiveAndEnabled()) return {};
    for (const AnimState& s : animator.states) {
        if (s.name != animator.currentState()) continue;
        // A state without length counts as finished, which avoids dividing by zero; a Fade is then
        // fully transparent.
        const float phase = s.length > 0 ? animator.stateTime() / s.length : 1;
        return lookAt(motionFor(s.name), phase);
    }
    return {};
}

}  // namespace mb
