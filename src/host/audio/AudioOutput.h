#pragma once

#include "host/base/Result.h"

namespace mb {

class LiveMix;

// A device that plays a live mix: the desktop backend starts one once its window is open, calls
// the mix's afterFrame() after every frame, and stops the output before the mix goes away.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts asking the mix for sound, or says why no sound plays.
    virtual Status start(LiveMix& mix) = 0;
    virtual void stop() = 0;
    // Seconds of sound the device asks for at a time: the delay the output adds.
    virtual double bufferSeconds() const = 0;
};

}  // namespace mb
