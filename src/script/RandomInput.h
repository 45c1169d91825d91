#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "host/core/Engine.h"

namespace mb {

// Seeded random input for soak runs, as the script lines of one event at a time: taps and drags
// anywhere on the screen (a little beyond its edges too), clicks on shown buttons, presses held
// for a while, several fingers at once, keys, time-scale changes, waits and single frames. The
// same seed and the same engine state give the same lines, so a failing event can be replayed.
class RandomInput {
public:
    RandomInput(const Engine& engine, std::uint64_t seed) : engine_(engine), random_(seed) {}

    std::vector<std::string> next();

private:
    int between(int low, int high);  // both included
    std::string position();
    std::string seconds(double low, double high);
    // The names of the shown objects with an enabled button.
    std::vector<std::string> shownButtons() const;

    const Engine& engine_;
    std::mt19937_64 random_;
};

// Plays `events` events drawn from `seed`, each line through `runLine` (which returns an error
// text, or ""), and loads the next scene of the engine's scene list every `eventsPerScene` events,
// whichever way the buttons lead in between; the first scene of the list, the launch scene, is
// left to the launch, as the app never opens it again. Stops at the first failing line or engine
// error: writes the seed, the event's number and the line to `errors` and returns the line's error
// ("stopped" for an engine error, which the engine tells itself).
std::string playRandomInput(Engine& engine, std::uint64_t seed, long long events,
                            long long eventsPerScene,
                            const std::function<std::string(const std::string&)>& runLine,
                            std::ostream& errors);

}  // namespace mb
