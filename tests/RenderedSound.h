#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "host/audio/ClipAudio.h"
#include "host/audio/WavFile.h"

// The left side of a WAV file a run rendered with --render-audio.
inline std::vector<float> leftSide(const std::filesystem::path& wav) {
    mb::ClipAudio audio;
    EXPECT_EQ(mb::readWav(wav, audio), "");
    std::vector<float> left;
    for (std::size_t i = 0; i < audio.frames(); ++i) left.push_back(audio.samples[2 * i]);
    return left;
}

// The root mean square of the samples from one time to another, in seconds.
inline double rms(const std::vector<float>& s, double from, double to) {
    const auto a = static_cast<std::size_t>(std::max(0.0, from) * mb::kSampleRate);
    const auto b = std::min(s.size(), static_cast<std::size_t>(to * mb::kSampleRate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}
