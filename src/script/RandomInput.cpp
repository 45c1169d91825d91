/*
 * Plays random input from a seed as script lines, and reports a failure with its seed and event
 * number. next draws a kind of event by weight and turns it into one or more lines;
 * playRandomInput runs them in order through runLine, changes the scene after a fixed number of
 * events and stops at the first error. The draws share one generator, so adding or reordering them
 * changes what a known seed plays.
 */
#include "script/RandomInput.h"

#include <array>
#include <cstdio>

#include "host/components/UiButton.h"

namespace mb {

namespace {

// How often each kind of event comes, out of the sum.
enum class Kind { Tap, Click, Drag, Hold, Fingers, TimeScale, Wait, Frames, Key };
struct Weight {
    Kind kind;
    int weight;
};
// The weights add up to 100, so they read as percentages, but next sums them itself and another
// total works too.
constexpr std::array<Weight, 9> kWeights = {{{Kind::Tap, 25},
                                             {Kind::Click, 20},
                                             {Kind::Drag, 15},
                                             {Kind::Hold, 4},
                                             {Kind::Fingers, 8},
                                             {Kind::TimeScale, 5},
                                             {Kind::Wait, 15},
                                             {Kind::Frames, 5},
                                             {Kind::Key, 3}}};

// 1 stands twice, so normal speed comes up in 2 of 7 draws.
constexpr std::array<const char*, 7> kTimeScales = {"0", "0.25", "0.5", "1", "1", "2", "4"};
constexpr std::array<const char*, 4> kKeys = {"I", "O", "P", "Escape"};

}  // namespace

// Both ends can come up, which is why callers pick an index up to size - 1; low must not exceed
// high.
int RandomInput::between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

std::string RandomInput::position() {
    // Lets points fall outside the screen as well: a width of 1920 gives x from -40 to 1960.
    const int margin = 40;
    return std::to_string(between(-margin, engine_.screenWidth() + margin)) + " " +
           std::to_string(between(-margin, engine_.screenHeight() + margin));
}

std::string RandomInput::seconds(double low, double high) {
    // Whole milliseconds, so that the line reads back as exactly what ran.
    const int ms = between(static_cast<int>(low * 1000), static_cast<int>(high * 1000));
    char text[32];
    // The padding keeps the value right: 1005 ms gives 1.005, where a bare 5 would read as 1.5.
    std::snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    return text;
}

std::vector<std::string> RandomInput::shownButtons() const {
    std::vector<std::string> names;
    engine_.forEachObject([&names](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const auto& c : o.components()) {
            if (dynamic_cast<const UiButton*>(c.get()) && c->enabled()) {
                names.push_back(o.name());
                // Leaves after the first match, so an object with several buttons is listed once.
                return;
            }
        }
    });
    return names;
}

std::vector<std::string> RandomInput::next() {
    int total = 0;
    for (const Weight& w : kWeights) total += w.weight;
    // A pick of 50 passes Tap (50 - 25 = 25) and Click (25 - 20 = 5) and lands in Drag, as 5 is
    // below 15.
    int pick = between(0, total - 1);
    Kind kind = kWeights.front().kind;
    for (const Weight& w : kWeights) {
        if (pick < w.weight) {
            kind = w.kind;
            break;
        }
        pick -= w.weight;
    }
    switch (kind) {
        case Kind::Tap:
            return {"tap " + position()};
        case Kind::Click: {
            const std::vector<std::string> buttons = shownButtons();
            if (buttons.empty()) return {"tap " + position()};
            return {"click " + buttons[static_cast<std::size_t>(
                                   between(0, static_cast<int>(buttons.size()) - 1))]};
        }
        case Kind::Drag: {
            // Press and release belong to one event, so no scene change comes between them.
            std::vector<std::string> lines = {"press " + position()};
            for (int i = between(1, 8); i > 0; --i) lines.push_back("move " + position());
            lines.push_back("release");
            return lines;
        }
        case Kind::Hold:
            return {"press " + position(), "wait " + seconds(0.1, 2), "release"};
        case Kind::Fingers:
            return {"move " + position(), "touches " + std::to_string(between(2, 5)),
                    "wait " + seconds(0, 0.5), "touches 0"};
        case Kind::TimeScale:
            return {std::string("timescale ") + kTimeScales[static_cast<std::size_t>(between(
                                                    0, static_cast<int>(kTimeScales.size()) - 1))]};
        case Kind::Wait:
            return {"wait " + seconds(0, 3)};
        case Kind::Frames:
            return {"frames " + std::to_string(between(1, 10))};
        case Kind::Key:
            return {
                std::string("key ") +
                kKeys[static_cast<std::size_t>(between(0, static_cast<int>(kKeys.size()) - 1))]};
    }
    // Only a kind without a case above gets here, and it plays nothing.
    return {};
}

std::string playRandomInput(Engine& engine, std::uint64_t seed, long long events,
                            long long eventsPerScene,
                            const std::function<std::string(const std::string&)>& runLine,
                            std::ostream& errors) {
    RandomInput input(engine, seed);
    // The first scene of the list is the launch scene, which the app opens once (it holds the
    // services that live for the whole run): the soak starts wherever the run is and visits the
    // others in turn.
    const std::vector<std::string>& list = engine.sceneList();
    // A list of one scene or none gives an empty range, and the run then stays in its scene.
    const std::vector<std::string> scenes(list.size() > 1 ? list.begin() + 1 : list.end(),
                                          list.end());
    const auto failed = [&](long long event, const std::string& line, std::string error) {
        errors << "soak: seed " << seed << ", event " << event << ": " << line << "\n";
        // An empty result means success to the caller, so a fatal error without text is returned
        // as stopped.
        return error.empty() ? "stopped" : error;
    };
    for (long long event = 0; event < events; ++event) {
        if (!scenes.empty() && event % eventsPerScene == 0) {
            // With 100 events per scene and 3 scenes, events 0, 100 and 200 load the three in turn
            // and event 300 the first again.
            engine.loadScene(
                scenes[static_cast<std::size_t>(event / eventsPerScene) % scenes.size()]);
            // Gives the load a frame to take effect before the next event.
            std::string error = runLine("frames 1");
            if (!error.empty() || engine.fatalError())
                return failed(event, "(scene change)", std::move(error));
        }
        for (const std::string& line : input.next()) {
            std::string error = runLine(line);
            if (!error.empty() || engine.fatalError()) return failed(event, line, std::move(error));
        }
    }
    return "";
}

}  // namespace mb
