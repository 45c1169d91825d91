#pragma once

#include <cstdint>
#include <random>

namespace mb {

// The shared random generator, seeded per run. The mapping to ranges is our own, so a seed gives
// the same numbers on every standard library.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : engine_(seed) {}
    void reseed(std::uint64_t seed) { engine_.seed(seed); }

    // An integer in [min, max); min when the range is empty.
    int range(int min, int max);
    // A float in [min, max], both ends included.
    float range(float min, float max);

private:
    std::mt19937_64 engine_;
};

}  // namespace mb
