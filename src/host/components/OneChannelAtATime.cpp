/*
 * Compares each channel's start count with the one noted a frame earlier to find the newest sound,
 * then stops the other playing channels.
 */
#include "host/components/OneChannelAtATime.h"

#include <cstddef>

namespace mb {

void OneChannelAtATime::describe(ClassBuilder<OneChannelAtATime>& c) {
    c.field("channels", &OneChannelAtATime::channels);
}

void OneChannelAtATime::start() {
    starts_.clear();
    for (const Ref<AudioChannel>& ref : channels) {
        const AudioChannel* channel = ref.get();
        starts_.push_back(channel ? channel->timesStarted() : 0);
    }
}

void OneChannelAtATime::update() {
    // A list that changed length takes its present counts as the new baseline, which also keeps
    // the indexing below in range.
    if (starts_.size() != channels.size()) start();
    // The latest started, the last of the list when several started since the last frame.
    const AudioChannel* latest = nullptr;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const AudioChannel* channel = channels[i].get();
        const int starts = channel ? channel->timesStarted() : 0;
        // Counts going from {1, 0} to {1, 1} make the second channel the latest; one that has
        // already ended again takes over nothing.
        if (starts != starts_[i] && channel && channel->isPlaying()) latest = channel;
        starts_[i] = starts;
    }
    if (!latest) return;
    for (const Ref<AudioChannel>& ref : channels)
        if (AudioChannel* channel = ref.get(); channel && channel != latest && channel->isPlaying())
            channel->stop();
}

}  // namespace mb
