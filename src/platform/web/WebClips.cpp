#include "platform/web/WebClips.h"

namespace mb {

float* WebClips::reserve(const std::string& name, std::size_t frames) {
    const auto [clip, added] = clips_.try_emplace(name);
    if (!added) return nullptr;
    clip->second.audio.samples.assign(frames * kOutputChannels, 0.0f);
    return clip->second.audio.samples.data();
}

void WebClips::arrived(const std::string& name) {
    const auto clip = clips_.find(name);
    if (clip == clips_.end() || clip->second.arrived) return;
    clip->second.arrived = true;
    ++ready_;
}

const ClipAudio* WebClips::find(const std::string& name) const {
    const auto clip = clips_.find(name);
    return clip != clips_.end() && clip->second.arrived ? &clip->second.audio : nullptr;
}

}  // namespace mb
