#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "host/audio/ClipAudio.h"
#include "platform/web/WebClipMap.h"

namespace mb {

class Engine;

// The clips' sound as the browser decodes it, held only while the app may play it: the clips of
// the scene shown, of the scene whose load is asked for (the fade gives its decoding time), those
// the objects that outlive scenes share, and the clip of every audio channel there is. A clip's
// room, its whole length, is made when the page has decoded it (so that a scene's load spends no
// frame on the memory of all its clips) or when the mixer asks for the clip first: then it is
// silence until the page fills it, and the mixer plays it from the start all the same, so that a
// clip asked for before it arrived sounds from the place the host has reached once it arrives,
// and ends where the host ends it. A clip no longer wanted is let go once the mix has faded out
// whatever played it; the page keeps its encoded bytes, so that a later scene decodes it again
// without fetching. A room never moves while held, so the mixer may hold it; all of this happens
// on the page's one thread.
class WebClips {
public:
    // Asks the page to decode a clip's file and fill its room (room(), arrived()).
    using Fetch =
        std::function<void(const std::string& name, const std::string& file, std::size_t frames)>;
    // How long a clip let go stays held: the mix's fade-out of whatever played it, with room to
    // spare for the commands still on their way to the mixer.
    static constexpr std::uint64_t kHoldAfterFrames = kSampleRate / 10;

    WebClips() = default;  // no map: every clip is silent
    WebClips(WebClipMap map, Fetch fetch);

    // After each frame: holds what the engine may play, asking the page for what is not held yet
    // (the shortest first: a tap's sounds), and marks the rest to be let go. `mixedFrames`: the
    // frames the mix has made so far.
    void follow(const Engine& engine, std::uint64_t mixedFrames);
    // Lets go of the clips marked at least kHoldAfterFrames of mixing ago; with no frames, of all
    // the marked ones at once (nothing mixes, so no voice plays them).
    void letGo(std::optional<std::uint64_t> mixedFrames);

    // The page: room for a held clip's decoded sound, zeroed (made now if the mixer has not
    // asked for the clip yet); nullptr for a clip not held (let go while it was decoding),
    // already arrived, or of another length.
    float* room(const std::string& name, std::size_t frames);
    // Whether room() would give room, without making it (the page asks before decoding).
    bool awaits(const std::string& name, std::size_t frames) const;
    // The held clip's sound is all in its room.
    void arrived(const std::string& name);

    // The mixer's lookup: the clip's sound, silent until it arrives. A clip of the map not held
    // (one the logic names that no scene file does) is held and asked for now; nullptr for a
    // clip the map does not know, which plays as a clip without sound.
    const ClipAudio* find(const std::string& name);

    bool holds(const std::string& name) const { return held_.count(name) > 0; }
    bool hasArrived(const std::string& name) const;
    // Clips that have arrived since the start, and the bytes of the rooms held now.
    std::size_t ready() const { return ready_; }
    std::size_t heldBytes() const;
    // Clips held whose sound has not arrived yet.
    std::size_t waiting() const;
    const WebClipMap& map() const { return map_; }

private:
    struct Clip {
        ClipAudio audio;
        std::size_t frames = 0;
        bool arrived = false;
        std::optional<std::uint64_t> unwantedSince;  // the mixed frames when it was let go
    };
    Clip* hold(const std::string& name);
    static ClipAudio& roomOf(Clip& clip);

    WebClipMap map_;
    Fetch fetch_;
    std::map<std::string, Clip> held_;
    std::set<std::string> wanted_;  // this frame's, kept to spare the allocations
    std::size_t ready_ = 0;
};

}  // namespace mb
