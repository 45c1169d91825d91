#include "platform/desktop/LeaveHint.h"

#include "platform/desktop/ChildLock.h"

namespace mb {

bool LeaveHint::shows(const ChildLock& lock, bool splash, double now) {
    if (!lock.engaged()) return false;
    // The frame clock adds up fixed steps that fall a hair short of whole seconds.
    if (lock.singleKeyHeldFor(now) + 1e-6 >= kHeldKeySeconds) until_ = now + kShowSeconds;
    return splash || (until_ && now < *until_);
}

}  // namespace mb
