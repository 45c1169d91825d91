#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "host/audio/ClipAudio.h"

namespace mb {

// The clips' sound as the browser decoded it: the page fetches each clip's Ogg Vorbis file,
// decodes it, cuts or pads it to the length the native build made it, and copies it into the
// room reserved here. A clip sounds only once it has all arrived; until then it plays as
// silence, as a clip without sound does natively. A clip's sound never moves once reserved, so
// the mixer may hold it.
class WebClips {
public:
    // Room for `frames` stereo frames of the clip, zeroed; nullptr for a clip already there.
    float* reserve(const std::string& name, std::size_t frames);
    // The clip reserved under the name has all arrived.
    void arrived(const std::string& name);

    // The clip's sound; nullptr for an unknown clip or one still on its way.
    const ClipAudio* find(const std::string& name) const;
    std::size_t ready() const { return ready_; }

private:
    struct Clip {
        ClipAudio audio;
        bool arrived = false;
    };
    std::map<std::string, Clip> clips_;
    std::size_t ready_ = 0;
};

}  // namespace mb
