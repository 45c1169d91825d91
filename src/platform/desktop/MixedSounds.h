#pragma once

#include "platform/desktop/ChildLock.h"

namespace mb {

class ClipBank;
class LiveMix;

// The desktop's own sounds, played through the live mix from the clips of the assets.
class MixedSounds : public DesktopSounds {
public:
    static constexpr const char* kLeaveTune = "leave_tune";

    MixedSounds(const ClipBank& clips, LiveMix& mix) : clips_(clips), mix_(mix) {}
    double playLeaveTune() override;

private:
    const ClipBank& clips_;
    LiveMix& mix_;
};

}  // namespace mb
