#pragma once

#include <filesystem>

#include "host/audio/LiveMix.h"
#include "platform/web/WebAudioOutput.h"
#include "platform/web/WebClips.h"
#include "platform/web/WebSound.h"

namespace mb {

// The web's sound: the host's own mixer (the channels' feed, the volume cap, the limiter and the
// fades), as the desktop plays it, fed from the clips the browser decoded and played through the
// AudioWorklet. The mix starts at the first tap; after each frame the clips the engine may play
// are decoded and the others let go (WebClips). One at a time: the page's calls into the wasm
// reach the one made last.
class MixedWebSound final : public WebSound {
public:
    // `clipsFolder` holds clips.json (WebClipMap); the clips it names are fetched from the
    // served web/.
    explicit MixedWebSound(const std::filesystem::path& clipsFolder);
    ~MixedWebSound() override;
    MixedWebSound(const MixedWebSound&) = delete;
    MixedWebSound& operator=(const MixedWebSound&) = delete;

    void unlocked() override;
    void afterFrame(Engine& engine) override;

    WebClips& clips() { return clips_; }
    WebAudioOutput& output() { return output_; }

private:
    WebClips clips_;
    LiveMix mix_;
    WebAudioOutput output_;
    bool started_ = false;
    bool unlockedOnce_ = false;
};

}  // namespace mb
