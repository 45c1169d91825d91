#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/audio/Mixer.h"
#include "host/base/VolumeCap.h"

namespace mb {

class AudioChannel;
class Component;
class Engine;

// Watches the engine's audio channels after each frame and tells the mixer what changed, for the
// span of sound that frame covers: a channel that starts, restarts or resumes plays from where
// the host says it began; one that stops, pauses, is hidden or goes away fades out; one that
// reached its clip's end this frame sounds that end to the last frame; volume and loop follow the
// channel. It also passes the master volume cap from the stored settings on.
class ChannelFeed {
public:
    using ClipLookup = std::function<const ClipAudio*(const std::string& clip)>;

    explicit ChannelFeed(ClipLookup clips);

    // Appends the commands that bring the mixer to the channels as this frame left them, in the
    // order of the scene's objects.
    void update(Engine& engine, std::vector<MixerCommand>& out);
    // Appends the commands that fade every sounding channel out.
    void stopAll(std::vector<MixerCommand>& out);

private:
    struct Watched {
        std::weak_ptr<Component> channel;
        std::uint32_t id = 0;
        bool sounding = false;
        int starts = 0;
        std::string clip;
        float volume = 1;
        bool loop = false;
        bool seen = false;
        double position = 0;  // as the host had it after the last frame
    };

    Watched fresh(const std::shared_ptr<Component>& component, const AudioChannel& channel);
    Watched& watch(const std::shared_ptr<Component>& component, const AudioChannel& channel,
                   std::vector<MixerCommand>& out);
    void follow(Watched& w, const AudioChannel& channel, double frameSeconds,
                std::vector<MixerCommand>& out);

    bool reachedTheEnd(const Watched& w, const AudioChannel& channel, double frameSeconds) const;

    ClipLookup clips_;
    std::vector<Watched> watched_;
    std::unordered_map<const Component*, std::size_t> index_;
    std::uint32_t nextId_ = 0;
    int capPercent_ = -1;
};

}  // namespace mb
