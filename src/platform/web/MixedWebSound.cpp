#include "platform/web/MixedWebSound.h"

#include <emscripten/emscripten.h>

#include "platform/web/WebAudioGlue.h"

namespace mb {

namespace {

MixedWebSound* current = nullptr;

}  // namespace

MixedWebSound::MixedWebSound(const std::filesystem::path& clipsFolder)
    : mix_([this](const std::string& name) { return clips_.find(name); }) {
    current = this;
    mb_audio_load_clips(clipsFolder.c_str());
}

MixedWebSound::~MixedWebSound() {
    output_.stop();
    if (current == this) current = nullptr;
}

void MixedWebSound::unlocked() {
    if (started_ || unlockedOnce_) return;
    started_ = unlockedOnce_ = true;
    // The web output always starts: the page tells the player itself when the browser gives no
    // sound, and the app plays on silently.
    (void)output_.start(mix_);
}

void MixedWebSound::afterFrame(Engine& engine) {
    // Without a worklet to play it the mix is never asked for sound, so it is not fed either:
    // its commands would only pile up. Once it plays, the feed starts from the channels as they
    // are, each sounding one from where the host says it began.
    if (!started_) return;
    const int state = mb_audio_state();
    if (state == 0) {
        output_.stop();
        started_ = false;
    }
    if (state != 1) return;
    mix_.afterFrame(engine);
    mb_audio_pump();
}

}  // namespace mb

extern "C" {

EMSCRIPTEN_KEEPALIVE float* mb_audio_clip_room(const char* name, int frames) {
    if (!mb::current || frames < 0) return nullptr;
    return mb::current->clips().reserve(name, static_cast<std::size_t>(frames));
}

EMSCRIPTEN_KEEPALIVE void mb_audio_clip_arrived(const char* name) {
    if (mb::current) mb::current->clips().arrived(name);
}

EMSCRIPTEN_KEEPALIVE float* mb_audio_render(int frames) {
    if (!mb::current || frames <= 0) return nullptr;
    return mb::current->output().render(static_cast<std::size_t>(frames));
}
}
