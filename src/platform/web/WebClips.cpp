/*
 * Keeps the set of clips in memory in step with what the engine may play. follow works out the
 * wanted names each frame, marks held clips that dropped out and calls hold for those missing,
 * which asks the page to fetch them. The page answers through awaits, room and arrived, while find
 * gives the mixer the same samples, and letGo later erases what has stayed marked long enough.
 */
#include "platform/web/WebClips.h"

#include <algorithm>
#include <vector>

#include "host/components/AudioChannel.h"
#include "host/core/Engine.h"

namespace mb {

WebClips::WebClips(WebClipMap map, Fetch fetch) : map_(std::move(map)), fetch_(std::move(fetch)) {}

// The clip is in held_ with its length set before fetch_ is called, so room and arrived would find
// it even if the answer came within that call. The pointer stays valid while other clips come and
// go, as map entries do not move.
WebClips::Clip* WebClips::hold(const std::string& name) {
    if (const auto it = held_.find(name); it != held_.end()) return &it->second;
    const auto known = map_.clips.find(name);
    if (known == map_.clips.end()) return nullptr;
    Clip& clip = held_[name];
    clip.frames = known->second.frames;
    if (clip.frames == 0)
        clip.arrived = true;  // nothing to decode
    else if (fetch_)
        fetch_(name, known->second.file, clip.frames);
    return &clip;
}

ClipAudio& WebClips::roomOf(Clip& clip) {
    // Sized once, at full length, and left alone afterwards, so whichever of the page and the
    // mixer comes second gets the same samples.
    if (clip.audio.samples.empty()) clip.audio.samples.assign(clip.frames * kOutputChannels, 0.0f);
    return clip.audio;
}

void WebClips::follow(const Engine& engine, std::uint64_t mixedFrames) {
    wanted_ = map_.shared;
    const std::set<std::string>& shown = map_.sceneClips(engine.currentSceneName());
    wanted_.insert(shown.begin(), shown.end());
    if (engine.sceneLoadPending()) {
        const std::set<std::string>& next = map_.sceneClips(engine.pendingSceneName());
        wanted_.insert(next.begin(), next.end());
    }
    engine.forEachObject([this](GameObject& object) {
        for (const std::shared_ptr<Component>& component : object.components())
            if (const auto* channel = dynamic_cast<const AudioChannel*>(component.get()))
                if (!channel->clip.empty()) wanted_.insert(channel->clip.name);
    });

    // The mark keeps the frame count of the moment the clip was first unwanted; renewing it every
    // frame would keep the wait from ever ending. Being wanted again clears it.
    for (auto& [name, clip] : held_) {
        if (wanted_.count(name))
            clip.unwantedSince.reset();
        else if (!clip.unwantedSince)
            clip.unwantedSince = mixedFrames;
    }
    // These point at the names inside wanted_, which stays unchanged until the next follow.
    std::vector<const std::string*> missing;
    for (const std::string& name : wanted_)
        if (!held_.count(name) && map_.clips.count(name)) missing.push_back(&name);
    // Equal lengths fall back on the name, so the order of requests is the same each time.
    std::sort(missing.begin(), missing.end(), [this](const std::string* a, const std::string* b) {
        const std::size_t fa = map_.clips.at(*a).frames, fb = map_.clips.at(*b).frames;
        return fa != fb ? fa < fb : *a < *b;
    });
    for (const std::string* name : missing) hold(*name);
}

void WebClips::letGo(std::optional<std::uint64_t> mixedFrames) {
    std::erase_if(held_, [&](const auto& entry) {
        // An unmarked clip stays in either case. At 48000 frames a second the wait is 4800, so a
        // clip marked at 10000 goes once 14800 frames have been mixed.
        const std::optional<std::uint64_t>& since = entry.second.unwantedSince;
        return since && (!mixedFrames || *mixedFrames >= *since + kHoldAfterFrames);
    });
}

bool WebClips::awaits(const std::string& name, std::size_t frames) const {
    const auto it = held_.find(name);
    return it != held_.end() && !it->second.arrived && it->second.frames == frames;
}

float* WebClips::room(const std::string& name, std::size_t frames) {
    if (!awaits(name, frames)) return nullptr;
    return roomOf(held_.at(name)).samples.data();
}

void WebClips::arrived(const std::string& name) {
    const auto it = held_.find(name);
    // A repeated call must not count the clip twice. Clips of zero length are marked as arrived in
    // hold and so never add to ready_.
    if (it == held_.end() || it->second.arrived) return;
    it->second.arrived = true;
    ++ready_;
}

const ClipAudio* WebClips::find(const std::string& name) {
    Clip* clip = hold(name);
    return clip ? &roomOf(*clip) : nullptr;
}

bool WebClips::hasArrived(const std::string& name) const {
    const auto it = held_.find(name);
    return it != held_.end() && it->second.arrived;
}

std::size_t WebClips::waiting() const {
    return static_cast<std::size_t>(std::count_if(
        held_.begin(), held_.end(), [](const auto& entry) { return !entry.second.arrived; }));
}

std::size_t WebClips::heldBytes() const {
    std::size_t bytes = 0;
    // A clip whose room has not been made yet adds nothing, even though it is held.
    for (const auto& [name, clip] : held_) bytes += clip.audio.samples.size() * sizeof(float);
    return bytes;
}

}  // namespace mb
