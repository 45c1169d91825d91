#include "platform/desktop/ChildLock.h"

namespace mb {

void ChildLock::restartHold(double now) {
    if (down_.size() == 1)
        singleSince_ = now;
    else
        singleSince_.reset();
    if (down_.size() == 1 && down_.count(escapeKey_))
        aloneSince_ = now;
    else
        aloneSince_.reset();
}

void ChildLock::keyDown(int key, double now) {
    if (!down_.insert(key).second) return;  // a key held down repeats; the hold goes on
    restartHold(now);
}

void ChildLock::keyUp(int key, double now) {
    if (down_.erase(key) == 0) return;
    restartHold(now);
}

void ChildLock::releaseAll() {
    down_.clear();
    aloneSince_.reset();
    singleSince_.reset();
}

double ChildLock::heldFor(double now) const {
    return aloneSince_ ? now - *aloneSince_ : 0;
}

double ChildLock::singleKeyHeldFor(double now) const {
    return singleSince_ ? now - *singleSince_ : 0;
}

bool ChildLock::holdComplete(double now) const {
    // The frame clock adds up fixed steps that fall a hair short of whole seconds.
    return aloneSince_ && heldFor(now) + 1e-6 >= kHoldSeconds;
}

}  // namespace mb
