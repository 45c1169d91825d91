#pragma once

#include <utility>

#include "host/audio/ChannelFeed.h"
#include "platform/desktop/DesktopSounds.h"

namespace mb {

class ClipBank;
class LiveMix;

// The desktop's own sounds, played through the live mix from the clips of the assets.
class MixedSounds : public DesktopSounds {
public:
    static constexpr const char* kLeaveTune = "leave_tune";

    MixedSounds(ChannelFeed::ClipLookup clips, LiveMix& mix)
        : clips_(std::move(clips)), mix_(mix) {}
    MixedSounds(const ClipBank& clips, LiveMix& mix);
    double playLeaveTune() override;

private:
    ChannelFeed::ClipLookup clips_;
    LiveMix& mix_;
};

}  // namespace mb
