#pragma once

#include <vector>

#include "host/components/Animator.h"
#include "host/scene/Reflect.h"

namespace mb {

// The animation state machines of one mode's characters; entries may be empty.
struct AnimatorList {
    std::vector<Ref<Animator>> animators;
    static void describe(RecordBuilder<AnimatorList>& r) {
        r.field("animators", &AnimatorList::animators);
    }
};

}  // namespace mb
