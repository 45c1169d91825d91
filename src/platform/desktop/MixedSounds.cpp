/*
 * Starts the leaving tune on the live mix and returns its length in seconds, 0 without a clip.
 */
#include "platform/desktop/MixedSounds.h"

#include "host/audio/ClipBank.h"
#include "host/audio/LiveMix.h"

namespace mb {

double MixedSounds::playLeaveTune() {
    const ClipAudio* tune = clips_.find(kLeaveTune);
    if (!tune) return 0;
    mix_.playOwn(tune);
    return static_cast<double>(tune->frames()) / kSampleRate;
}

}  // namespace mb
