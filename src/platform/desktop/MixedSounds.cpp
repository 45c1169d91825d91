/*
 * Looks up the leave tune, starts it in the live mix and returns its length in seconds, or 0
 * without a clip.
 */
#include "platform/desktop/MixedSounds.h"

#include "host/audio/ClipBank.h"
#include "host/audio/LiveMix.h"

namespace mb {

// The lookup holds a reference to the bank, which must outlive this object.
MixedSounds::MixedSounds(const ClipBank& clips, LiveMix& mix)
    : MixedSounds([&clips](const std::string& name) { return clips.find(name); }, mix) {}

double MixedSounds::playLeaveTune() {
    const ClipAudio* tune = clips_(kLeaveTune);
    if (!tune) return 0;
    mix_.playOwn(tune);
    return static_cast<double>(tune->frames()) / kSampleRate;
}

}  // namespace mb
