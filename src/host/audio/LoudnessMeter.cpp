/*
 * Measures loudness by feeding samples to libebur128 and counting the frames fed, since that count
 * decides how the result is read. Below one gating block the meter is asked for a plain window
 * over the whole sound, otherwise for the gated integrated value. If the library's state could not
 * be created, adding does nothing and the result is silence.
 */
#include "host/audio/LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

#include "host/audio/ClipAudio.h"

namespace mb {

namespace {

// The block of EBU R128's momentary loudness, which the integrated loudness gates.
constexpr std::size_t kBlockMilliseconds = 400;

}  // namespace

struct LoudnessMeter::State {
    ebur128_state* meter = ebur128_init(kOutputChannels, kSampleRate, EBUR128_MODE_I);
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (meter) ebur128_destroy(&meter);
    }
};

LoudnessMeter::LoudnessMeter() : state_(std::make_unique<State>()) {}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const float* samples, std::size_t frames) {
    if (!state_->meter || frames == 0) return;
    ebur128_add_frames_float(state_->meter, samples, frames);
    frames_ += frames;
}

double LoudnessMeter::loudness() const {
    constexpr double kSilence = -std::numeric_limits<double>::infinity();
    if (!state_->meter || frames_ == 0) return kSilence;
    double lufs = kSilence;
    // Rounds down: 399.9 ms counts as 399 and takes the window path, and less than 1 ms gives 0,
    // which is reported as silence.
    const std::size_t milliseconds = frames_ * 1000 / kSampleRate;
    if (milliseconds >= kBlockMilliseconds) {
        if (ebur128_loudness_global(state_->meter, &lufs) != EBUR128_SUCCESS) return kSilence;
    } else if (milliseconds == 0 ||
               ebur128_loudness_window(state_->meter, static_cast<unsigned long>(milliseconds),
                                       &lufs) != EBUR128_SUCCESS) {
        return kSilence;
    }
    // Minus infinity is thus the one non-finite value callers can get.
    return std::isfinite(lufs) ? lufs : kSilence;
}

double loudnessOf(const float* samples, std::size_t frames) {
    LoudnessMeter meter;
    meter.add(samples, frames);
    return meter.loudness();
}

}  // namespace mb
