#pragma once

#include <filesystem>

#include "host/audio/LiveMix.h"
#include "platform/web/WebAudioOutput.h"
#include "platform/web/WebClips.h"
#include "platform/web/WebSound.h"

namespace mb {

// The web's sound: the host's own mixer (the channels' feed, the volume cap, the limiter and the
// fades), as the desktop plays it, fed from the clips the browser decoded and played through the
// AudioWorklet. The clips start loading when it is made; the mix starts at the first tap. One
// at a time: the page's calls into the wasm reach the one made last.
class MixedWebSound final : public WebSound {
public:
    // `clipsFolder` holds clips.json and the clips it names.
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
