#pragma once

#include <optional>

namespace mb {

class ChildLock;

// When the locked window tells a grown-up how to leave: on the splash, and again whenever one
// key is held alone for a second (a grown-up trying a key to get out), for a few seconds after.
// A child mashing the keyboard holds several keys or taps them, so it seldom shows for them.
class LeaveHint {
public:
    static constexpr double kHeldKeySeconds = 1;
    static constexpr double kShowSeconds = 4;

    // Whether the hint shows in this frame; `now` is the frame clock's, in seconds.
    bool shows(const ChildLock& lock, bool splash, double now);

private:
    std::optional<double> until_;
};

}  // namespace mb
