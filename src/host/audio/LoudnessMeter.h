#pragma once

#include <cstddef>
#include <memory>

namespace mb {

// The loudness of a sound in the mixing format, as EBU R128 (ITU-R BS.1770) measures it with
// libebur128: K-weighted, in LUFS, integrated over 400 ms blocks with the absolute (-70 LUFS) and
// relative (-10 LU) gates, so that the silence around a sound does not lower it. A sound shorter
// than one block (a click) is measured over its whole length instead. Fed piece by piece, so that
// a sound made into a file is measured as it is made.
class LoudnessMeter {
public:
    LoudnessMeter();
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Stereo frames (2 * frames floats, left, right...).
    void add(const float* samples, std::size_t frames);
    // The loudness so far in LUFS; -infinity for silence or no sound.
    double loudness() const;

private:
    struct State;  // libebur128's, whose header stays out of the app's
    std::unique_ptr<State> state_;
    std::size_t frames_ = 0;
};

// The loudness of a whole sound in the mixing format, in LUFS.
double loudnessOf(const float* samples, std::size_t frames);

}  // namespace mb
