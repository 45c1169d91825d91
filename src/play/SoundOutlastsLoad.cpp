/*
 * Both frame callbacks run one check, which first waits for a load to rescue the object from and,
 * once it is kept, waits for the sound to end.
 */
#include "play/SoundOutlastsLoad.h"

#include "host/components/AudioChannel.h"
#include "host/core/Engine.h"

namespace mb {

void SoundOutlastsLoad::describe(ClassBuilder<SoundOutlastsLoad>&) {}

void SoundOutlastsLoad::update() {
    follow();
}

void SoundOutlastsLoad::animate(const GameTime&) {
    follow();
}

void SoundOutlastsLoad::follow() {
    const AudioChannel* channel = gameObject().getComponent<AudioChannel>();
    // A paused channel counts as sounding, so pausing it does not get the kept object destroyed.
    const bool sounding = channel && (channel->isPlaying() || channel->isPaused());
    if (kept_) {
        if (!sounding) engine().destroy(gameObject());
        return;
    }
    if (!sounding || gameObject().transform().parent() || !engine().sceneLoadPending()) return;
    engine().dontDestroyOnLoad(gameObject());
    kept_ = true;
}

void SoundOutlastsLoad::dumpState(Data& state) const {
    state.set("kept", kept_);
}

}  // namespace mb
