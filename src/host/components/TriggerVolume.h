#pragma once

#include "host/components/HitBox.h"

namespace mb {

// A trigger volume: when an enabled hit box of another object comes to overlap it, the
// components of this object get their trigger moment with that hit box.
class TriggerVolume : public Component {
public:
    static void describe(ClassBuilder<TriggerVolume>& c) {
        c.field("size", &TriggerVolume::size).field("offset", &TriggerVolume::offset);
    }
    void joinKindLists(KindLists& kinds) override { kinds.join(*this); }
    Vec2 size{1, 1};
    Vec2 offset;
    Box box() const { return kept_.get(transform(), size, offset); }

private:
    KeptWorldBox kept_;
};

}  // namespace mb
