#pragma once

#include <optional>
#include <set>

namespace mb {

// Keeps a toddler who mashes the keyboard inside the app. While engaged, the window's close
// button and single keys do not leave; a grown-up leaves by holding Escape for three seconds
// while no other key is down (a child leaning on the keyboard holds many). Time is the frame
// clock's, in seconds.
class ChildLock {
public:
    static constexpr double kHoldSeconds = 3;

    ChildLock(bool engaged, int escapeKey) : engaged_(engaged), escapeKey_(escapeKey) {}

    bool engaged() const { return engaged_; }
    // Whether a request to close the window leaves the app.
    bool allowsClose() const { return !engaged_; }

    void keyDown(int key, double now);
    void keyUp(int key, double now);
    // Every key let go (the window lost the keyboard).
    void releaseAll();
    // Whether Escape has been held alone for the whole hold by now.
    bool holdComplete(double now) const;
    // How long Escape has been held alone, 0 when it is not.
    double heldFor(double now) const;
    // How long one key, whichever it is, has been the only one down; 0 when none or several are.
    double singleKeyHeldFor(double now) const;

private:
    void restartHold(double now);

    bool engaged_;
    int escapeKey_;
    std::set<int> down_;
    std::optional<double> aloneSince_;
    std::optional<double> singleSince_;
};

}  // namespace mb
