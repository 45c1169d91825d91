#pragma once

// How an animation state machine moves what it animates on the desktop. The host's animator
// keeps states and their clocks but no key frames, so the picture of an animated object is
// moved by the kind of its current state, read from the state's name: a "hop" bounces, a "sway"
// rocks, a "fade" fades out.

#include <string_view>

namespace mb {

class Animator;

// A change to where and how a picture is drawn.
struct Look {
    float lift = 0;      // upward offset, in fractions of the picture's height
    float rotation = 0;  // degrees clockwise on the screen
    float scale = 1;
    float alpha = 1;
};

enum class MotionKind { None, Idle, Bounce, Sway, Spin, Pulse, Float, Fade, Splash, Tap, Rise };

// The kind of motion a state of that name shows.
MotionKind motionFor(std::string_view stateName);
// The look of a motion at a point of its clip: phase 0 at the start, 1 at the end.
Look lookAt(MotionKind kind, float phase);
// The look of an animator now: none while it is disabled or hidden.
Look lookOf(const Animator& animator);

}  // namespace mb
