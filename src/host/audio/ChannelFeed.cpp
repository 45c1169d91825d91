/*
 * Turns the state of the scene's audio channels into mixer commands by comparing each frame with
 * the one before. update() sends a changed volume cap, then finds or makes a record for each
 * channel and lets follow() append Play, Set or Stop; records whose channel was not met are
 * dropped at the end. The records sit in a vector with a map from component address to position
 * beside it, so the two must change together.
 */
#include "host/audio/ChannelFeed.h"

#include <algorithm>
#include <utility>

#include "host/components/AudioChannel.h"
#include "host/core/Engine.h"

namespace mb {

ChannelFeed::ChannelFeed(ClipLookup clips) : clips_(std::move(clips)) {}

ChannelFeed::Watched ChannelFeed::fresh(const std::shared_ptr<Component>& component,
                                        const AudioChannel& channel) {
    Watched w;
    w.channel = component;
    w.id = nextId_++;
    // With three starts counted, a playing channel is stored with two, so follow() sees a restart
    // and plays from startedFrom().
    w.starts = channel.timesStarted();
    // A channel that already plays when first seen began this frame: it plays from its start.
    if (channel.isPlaying() && channel.isActiveAndEnabled()) --w.starts;
    return w;
}

ChannelFeed::Watched& ChannelFeed::watch(const std::shared_ptr<Component>& component,
                                         const AudioChannel& channel,
                                         std::vector<MixerCommand>& out) {
    auto it = index_.find(component.get());
    if (it != index_.end()) {
        Watched& w = watched_[it->second];
        // The map's key is a raw address, which a new component can reuse; the weak pointer tells
        // the two apart.
        if (w.channel.lock() == component) return w;
        // A new channel where a destroyed one lived.
        if (w.sounding) out.push_back({MixerCommand::Kind::Stop, w.id});
        w = fresh(component, channel);
        return w;
    }
    index_[component.get()] = watched_.size();
    watched_.push_back(fresh(component, channel));
    // Valid only until the next push_back, which may move the vector; update() passes it straight
    // to follow().
    return watched_.back();
}

void ChannelFeed::follow(Watched& w, const AudioChannel& channel, double frameSeconds,
                         std::vector<MixerCommand>& out) {
    w.seen = true;
    const bool audible = channel.isPlaying() && channel.isActiveAndEnabled();
    const bool restarted = channel.timesStarted() != w.starts;
    const float volume = std::clamp(channel.volume, 0.0f, 1.0f);
    if (audible && (!w.sounding || restarted || channel.clip.name != w.clip)) {
        // A play starts where the host began it; a channel shown again goes on where it stood.
        const double from = restarted ? channel.startedFrom() : w.position;
        MixerCommand c{MixerCommand::Kind::Play, w.id, clips_(channel.clip.name)};
        // Clamped before the cast, since a negative count would become a huge unsigned offset.
        c.from = static_cast<std::size_t>(std::max<std::int64_t>(0, framesIn(from)));
        c.volume = volume;
        c.loop = channel.loop;
        out.push_back(c);
    } else if (audible && (volume != w.volume || channel.loop != w.loop)) {
        MixerCommand c{MixerCommand::Kind::Set, w.id};
        c.volume = volume;
        c.loop = channel.loop;
        out.push_back(c);
    } else if (!audible && w.sounding && !reachedTheEnd(w, channel, frameSeconds)) {
        out.push_back({MixerCommand::Kind::Stop, w.id});
    }
    // Stored last, because the tests above and reachedTheEnd() need the previous frame's values.
    w.sounding = audible;
    w.starts = channel.timesStarted();
    w.clip = channel.clip.name;
    w.volume = volume;
    w.loop = channel.loop;
    w.position = channel.position();
}

bool ChannelFeed::reachedTheEnd(const Watched& w, const AudioChannel& channel,
                                double frameSeconds) const {
    // The host stops a channel on the frame that reaches the clip's end; the mixer's voice ends
    // by itself within that frame's span.
    if (channel.isPaused() || channel.timesStarted() != w.starts || channel.clip.name != w.clip)
        return false;
    const std::optional<double> length = channel.engine().clipLength(w.clip);
    // With a 2 s clip last seen at 1.99 s, a 0.016 s frame passes the end and no Stop is sent;
    // from 1.5 s it does not, so the channel was stopped early. An unknown length counts as not
    // ended.
    return length && w.position + frameSeconds + kTimeEpsilon >= *length;
}

void ChannelFeed::update(Engine& engine, std::vector<MixerCommand>& out) {
    // A stored 150 is held to 100 and gives a volume of 1.0; 80 gives 0.8.
    const int cap =
        std::clamp(engine.settings().getInt(kVolumeCapSetting, kDefaultVolumeCapPercent), 0, 100);
    if (cap != capPercent_) {
        MixerCommand c{MixerCommand::Kind::Cap};
        c.volume = static_cast<float>(cap) / 100.0f;
        out.push_back(c);
        capPercent_ = cap;
    }

    for (Watched& w : watched_) w.seen = false;
    engine.forEachObject([&](GameObject& object) {
        for (const std::shared_ptr<Component>& component : object.components())
            if (const auto* channel = dynamic_cast<const AudioChannel*>(component.get()))
                follow(watch(component, *channel, out), *channel, engine.time().realDeltaTime, out);
    });

    // Channels that went away with their objects fall silent.
    const std::size_t before = watched_.size();
    // A record still unseen after the walk has lost its channel, and its Stop must go out before
    // the id is erased with it.
    std::erase_if(watched_, [&out](const Watched& w) {
        if (w.seen) return false;
        if (w.sounding) out.push_back({MixerCommand::Kind::Stop, w.id});
        return true;
    });
    // Erasing shifts the later records down, so the stored positions are rebuilt.
    if (watched_.size() != before) {
        index_.clear();
        for (std::size_t i = 0; i < watched_.size(); ++i)
            if (auto c = watched_[i].channel.lock()) index_[c.get()] = i;
    }
}

// The records keep their last position, so a later update() resumes a channel that still plays
// from there.
void ChannelFeed::stopAll(std::vector<MixerCommand>& out) {
    for (Watched& w : watched_) {
        if (w.sounding) out.push_back({MixerCommand::Kind::Stop, w.id});
        w.sounding = false;
    }
}

}  // namespace mb
