/*
 * Counts each cheer and starts whichever of the two effects is present, so a missing jingle does
 * not hold back the confetti.
 */
#include "play/WinCheer.h"

namespace mb {

void WinCheer::describe(ClassBuilder<WinCheer>& c) {
    c.field("jingle", &WinCheer::jingle)
        .field("confetti", &WinCheer::confetti)
        .op("Cheer", &WinCheer::Cheer);
}

void WinCheer::Cheer() {
    ++cheers_;
    if (AudioChannel* channel = jingle.get()) channel->play();
    if (ParticleEmitter* burst = confetti.get()) burst->play();
}

void WinCheer::dumpState(Data& state) const {
    state.set("cheers", cheers_);
}

}  // namespace mb
