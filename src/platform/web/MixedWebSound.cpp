#include "platform/web/MixedWebSound.h"

#include <emscripten/emscripten.h>

#include <iostream>

#include "platform/web/WebAudioGlue.h"

namespace mb {

namespace {

MixedWebSound* current = nullptr;

WebClips clipsFrom(const std::filesystem::path& clipsFolder) {
    Result<WebClipMap> map = WebClipMap::read(clipsFolder / "clips.json");
    if (!map) {
        std::cerr << "musicbox: " << map.error() << "; the clips play as silence\n";
        return {};
    }
    return WebClips(std::move(*map),
                    [](const std::string& name, const std::string& file, std::size_t frames) {
                        mb_audio_fetch_clip(name.c_str(), file.c_str(), static_cast<int>(frames));
                    });
}

}  // namespace

MixedWebSound::MixedWebSound(const std::filesystem::path& clipsFolder)
    : clips_(clipsFrom(clipsFolder)),
      mix_([this](const std::string& name) { return clips_.find(name); }) {
    current = this;
}

MixedWebSound::~MixedWebSound() {
    output_.stop();
    if (current == this) current = nullptr;
}

void MixedWebSound::unlocked() {
    if (started_ || unlockedOnce_) return;
    started_ = unlockedOnce_ = true;
    // The encoded clips are small: all of them come now, so that a scene's decoding waits for
    // no network. Their sound is decoded only for the scenes that play it.
    for (const auto& [name, clip] : clips_.map().clips) mb_audio_keep_file(clip.file.c_str());
    // The web output always starts: the page tells the player itself when the browser gives no
    // sound, and the app plays on silently.
    (void)output_.start(mix_);
}

void MixedWebSound::afterFrame(Engine& engine) {
    // Without a worklet to play it the mix is never asked for sound, so it is not fed either:
    // its commands would only pile up. Once it plays, the feed starts from the channels as they
    // are, each sounding one from where the host says it began.
    const int state = started_ ? mb_audio_state() : 0;
    if (started_ && state == 0) {
        output_.stop();
        started_ = false;
    }
    if (state == 1) mix_.afterFrame(engine);
    clips_.follow(engine, output_.framesMixed());
    // Whatever the mix was told plays a clip must have reached the mixer and faded out before
    // the clip goes; a mix that plays no more holds none.
    if (!started_)
        clips_.letGo(std::nullopt);
    else if (mix_.backlog() == 0)
        clips_.letGo(output_.framesMixed());
    if (state == 1) mb_audio_pump();
}

}  // namespace mb

extern "C" {

EMSCRIPTEN_KEEPALIVE float* mb_audio_clip_room(const char* name, int frames) {
    if (!mb::current || frames < 0) return nullptr;
    return mb::current->clips().room(name, static_cast<std::size_t>(frames));
}

EMSCRIPTEN_KEEPALIVE int mb_audio_clip_awaited(const char* name, int frames) {
    return mb::current && frames >= 0 &&
           mb::current->clips().awaits(name, static_cast<std::size_t>(frames));
}

EMSCRIPTEN_KEEPALIVE void mb_audio_clip_arrived(const char* name) {
    if (mb::current) mb::current->clips().arrived(name);
}

EMSCRIPTEN_KEEPALIVE float* mb_audio_render(int frames) {
    if (!mb::current || frames <= 0) return nullptr;
    return mb::current->output().render(static_cast<std::size_t>(frames));
}

EMSCRIPTEN_KEEPALIVE int mb_audio_clips_waiting() {
    return mb::current ? static_cast<int>(mb::current->clips().waiting()) : 0;
}

EMSCRIPTEN_KEEPALIVE double mb_audio_clip_bytes() {
    return mb::current ? static_cast<double>(mb::current->clips().heldBytes()) : 0;
}
}
