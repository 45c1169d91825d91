#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/audio/ClipAudio.h"

namespace mb {

// What the mixer is told about a channel. A channel is a number the teller chooses; a channel
// sounds one clip at a time.
struct MixerCommand {
    enum class Kind : std::uint8_t {
        Play,  // sound `clip` from frame `from` (a playing one fades out meanwhile)
        Stop,  // fade out
        Set,   // new volume and loop of what is sounding
        Cap,   // the master volume cap, `volume`
    };
    Kind kind = Kind::Stop;
    std::uint32_t channel = 0;
    const ClipAudio* clip = nullptr;  // nullptr: a clip without sound
    std::size_t from = 0;
    float volume = 1;
    bool loop = false;
};

// Mixes the sounding channels into one stereo stream. Every start and every stop fades over
// kFadeFrames and volume changes ease over as long (linear ramps, against clicks and zipper
// noise), so that the waveform never jumps. The sum is scaled by the master volume cap and passes
// a peak limiter with instant attack and exponential release: a loud sum is turned down at once,
// and comes back up over a fraction of a second, so the output never exceeds the cap. A NaN or an
// infinity in the sum (a clip holding one, or a NaN volume) is heard as silence, so that every
// sample given to the sound card is finite. With every voice busy, a new sound takes the place
// of the fading voice nearest to silence, if there is one (voice stealing).
//
// The mixer neither allocates nor locks: the desktop runs it on the audio thread. The clips it is
// given must outlive it.
class Mixer {
public:
    static constexpr std::size_t kMaxVoices = 64;
    static constexpr float kDefaultCap = 0.4f;  // about -8 dB below full scale

    explicit Mixer(float cap = kDefaultCap);

    void apply(const MixerCommand& command);
    // Writes `frames` stereo frames (2 * frames floats).
    void render(float* out, std::size_t frames);

    float cap() const { return capTarget_; }
    // Voices still sounding, fading ones included.
    std::size_t voicesSounding() const;

private:
    struct Voice {
        const ClipAudio* clip = nullptr;  // nullptr: free
        std::uint32_t channel = 0;
        bool releasing = false;  // fading out, freed once silent
        bool loop = false;
        std::size_t cursor = 0;  // the next frame of the clip
        float fade = 0;          // the start and stop fade, 0 to 1
        float gain = 0;          // the channel's volume as heard, easing towards `volume`
        float volume = 1;
    };

    Voice* current(std::uint32_t channel);
    Voice* freeVoice();
    void mixVoice(Voice& v, float* out, std::size_t frames);

    std::array<Voice, kMaxVoices> voices_{};
    float cap_;
    float capTarget_;
    float limiterGain_ = 1;
    float limiterRelease_;
};

}  // namespace mb
