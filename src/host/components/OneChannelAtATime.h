#pragma once

#include <vector>

#include "host/components/AudioChannel.h"
#include "host/scene/Reflect.h"

namespace mb {

class AudioChannel;

// A group of audio channels of which one sounds at a time: when one starts, the others that are
// playing stop, each fading out over the mixer's 5 ms, so that a new tap takes over from the last
// sound rather than piling up under it. It watches the channels' start counts after the logic has
// run, so whatever starts a channel (a button, a key, a script) is followed, and the logic that
// starts them knows nothing of it.
class OneChannelAtATime : public Component {
public:
    static void describe(ClassBuilder<OneChannelAtATime>& c);

    std::vector<Ref<AudioChannel>> channels;

    void start() override;
    void update() override;

private:
    std::vector<int> starts_;  // each channel's start count when last looked at
};

}  // namespace mb
