#pragma once

#include <cstdint>

namespace mb {

// The fixed step does not add up exactly in binary (30 steps of 1/60 fall just short of 0.5), so
// a time within this of a target has reached it.
inline constexpr double kTimeEpsilon = 1e-6;

// The clock of the frame loop. Scaled time stops at time scale 0; real time never does.
struct GameTime {
    std::uint64_t frame = 0;   // frames run so far; the first frame is 1
    double time = 0;           // scaled seconds since start
    double deltaTime = 0;      // scaled duration of this frame
    double realTime = 0;       // real seconds since start
    double realDeltaTime = 0;  // real duration of this frame
    float timeScale = 1;
};

}  // namespace mb
