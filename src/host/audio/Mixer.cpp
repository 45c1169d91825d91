#include "host/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mb {

namespace {

constexpr float kFadeStep = 1.0f / static_cast<float>(kFadeFrames);
// The cap moves the whole mix at full scale: it eases four times slower than a fade.
constexpr float kCapStep = kFadeStep / 4;
// The limiter's gain comes back up with this time constant once the sum is quieter again: a
// one-pole smoother, whose coefficient per frame is 1 - exp(-1 / (time constant * sample rate)).
constexpr double kLimiterReleaseSeconds = 0.1;

// Stops exactly at the target instead of stepping past it and swinging around it.
float approach(float value, float target, float step) {
    if (value < target) return std::min(target, value + step);
    return std::max(target, value - step);
}

// A NaN or an infinity in the sum (a clip file holding one, or changed under the mix) becomes
// silence. fabs(NaN) <= max is as false as fabs(inf) <= max: one comparison and a select per
// sample, without a branch, where the limiter would pass a NaN (it fails every comparison) and
// make one of an infinity (inf * 0).
float finiteOrSilence(float sample) {
    return std::fabs(sample) <= std::numeric_limits<float>::max() ? sample : 0.0f;
}

// A volume from 0 to 1; a NaN, which std::clamp passes, is silence.
float unitVolume(float volume) {
    return volume >= 0 ? std::min(volume, 1.0f) : 0.0f;
}

}  // namespace

Mixer::Mixer(float cap)
    : cap_(cap),
      capTarget_(cap),
      limiterRelease_(
          static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * kSampleRate)))) {}

// Skips fading voices, so Set and Stop reach the channel's newest sound and cannot revive an old
// one.
Mixer::Voice* Mixer::current(std::uint32_t channel) {
    for (Voice& v : voices_)
        if (v.clip && !v.releasing && v.channel == channel) return &v;
    return nullptr;
}

// Returns nullptr when all voices are taken and none is fading; the new sound is then dropped.
Mixer::Voice* Mixer::freeVoice() {
    Voice* quietest = nullptr;
    for (Voice& v : voices_) {
        if (!v.clip) return &v;
        if (v.releasing && (!quietest || v.fade < quietest->fade)) quietest = &v;
    }
    // Every voice busy: the fading voice nearest to silence gives way.
    return quietest;
}

void Mixer::apply(const MixerCommand& c) {
    switch (c.kind) {
        case MixerCommand::Kind::Cap:
            capTarget_ = unitVolume(c.volume);
            return;
        case MixerCommand::Kind::Set:
            if (Voice* v = current(c.channel)) {
                v->volume = unitVolume(c.volume);
                v->loop = c.loop;
            }
            return;
        case MixerCommand::Kind::Stop:
            if (Voice* v = current(c.channel)) v->releasing = true;
            return;
        case MixerCommand::Kind::Play:
            break;
    }
    if (Voice* old = current(c.channel)) old->releasing = true;
    if (!c.clip || c.clip->frames() == 0) return;
    std::size_t from = c.from;
    if (from >= c.clip->frames()) {
        if (!c.loop) return;
        from %= c.clip->frames();
    }
    Voice* v = freeVoice();
    if (!v) return;
    const float volume = unitVolume(c.volume);
    *v = Voice{c.clip, c.channel, false, c.loop, from, 0.0f, volume, volume};
}

void Mixer::mixVoice(Voice& v, float* out, std::size_t frames) {
    const float* src = v.clip->data();
    const std::size_t length = v.clip->frames();
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.cursor >= length) {
            if (!v.loop) break;
            v.cursor = 0;
        }
        if (v.releasing) {
            v.fade -= kFadeStep;
            if (v.fade <= 0) break;
        } else if (v.fade < 1) {
            v.fade = std::min(1.0f, v.fade + kFadeStep);
        }
        v.gain = approach(v.gain, v.volume, kFadeStep);
        const float g = v.fade * v.gain;
        out[2 * i] += src[2 * v.cursor] * g;
        out[2 * i + 1] += src[2 * v.cursor + 1] * g;
        ++v.cursor;
    }
    if ((v.cursor >= length && !v.loop) || (v.releasing && v.fade <= 0)) v = Voice{};
}

void Mixer::render(float* out, std::size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (Voice& v : voices_)
        if (v.clip) mixVoice(v, out, frames);
    for (std::size_t i = 0; i < frames; ++i) {
        cap_ = approach(cap_, capTarget_, kCapStep);
        // Only finite sums reach the cap and the limiter, so that the limiter's gain stays
        // finite and the output within the cap.
        float& left = out[2 * i];
        float& right = out[2 * i + 1];
        left = finiteOrSilence(left) * cap_;
        right = finiteOrSilence(right) * cap_;
        // The peak limiter: the gain eases back towards one (the release), and drops at once to
        // what keeps this frame under the cap (the attack, without look-ahead).
        limiterGain_ += (1.0f - limiterGain_) * limiterRelease_;
        const float peak = std::max(std::fabs(left), std::fabs(right)) * limiterGain_;
        if (peak > cap_) limiterGain_ *= cap_ / peak;
        left = std::clamp(left * limiterGain_, -cap_, cap_);
        right = std::clamp(right * limiterGain_, -cap_, cap_);
    }
}

std::size_t Mixer::voicesSounding() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

}  // namespace mb
