/*
 * Opens the Lullabies scene with different stored sleep minutes and checks what they do to the
 * music's volume and the dimming layer. openLullabies has to run first, because it builds the
 * engine that the other helpers step and read. The first test samples the fade at chosen scene
 * times for each stored value. The second plays one script of taps with the timer off and on,
 * strips what the timer may change, and compares the rest as text.
 */
#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "LaunchFixture.h"
#include "RecordingAnalytics.h"
#include "corner/SleepTimer.h"
#include "host/base/JsonData.h"
#include "host/base/Log.h"
#include "host/components/Animator.h"
#include "host/components/AudioChannel.h"
#include "host/core/SceneDump.h"
#include "platform/drawing/Motion.h"
#include "vocabulary/StoredSettings.h"

namespace {

// The Lullabies scene opened as a launch opens it, at ten frames a second and ten times the
// speed: one scaled second a frame.
class SleepTimerRun : public LaunchTest {
protected:
    void openLullabies(int storedMinutes) {
        devices.analytics = &analytics;
        devices.diagnostics = &diagnostics;
        makeEngine(10);
        engine->setClockStart(*mb::DateTime::parseIso("2026-03-02T20:00:00"));
        // Stored before start, so the value is already there when the scene opens.
        engine->settings().setInt(mb::settings::kLullabySleepMinutes, storedMinutes);
        ASSERT_TRUE(engine->start("Lullabies")) << *engine->fatalError();
        frames(1);
        // At ten frames a second a step is 0.1 s, and ten times that is one scaled second, so
        // until overshoots its target by less than one second.
        engine->setTimeScale(10);
    }
    // Frames up to that many scaled seconds since the scene opened.
    void until(double sceneSeconds) {
        while (engine->time().time < sceneSeconds - 1e-6) engine->step();
    }
    float volume() { return object("Channel_0").getComponent<mb::AudioChannel>()->volume; }
    bool dimShown() { return object("SleepDim").activeSelf(); }
    // How dark the dimming layer is drawn, 0 to 1.
    float dimAlpha() { return mb::lookOf(*object("SleepDim").getComponent<mb::Animator>()).alpha; }
    // Press and release each get their own step, so a tap made at the faster speed also moves the
    // scene on by two scaled seconds.
    void tap(const std::string& name) {
        const mb::Vec3 at = object(name).transform().position();
        engine->input().setPointer(true, {at.x, at.y});
        engine->step();
        engine->input().setPointer(false, {at.x, at.y});
        engine->step();
    }

    // Both recorders outlive a single openLullabies call, so a test that opens the scene
    // repeatedly clears the one it reads before each run.
    RecordingAnalytics analytics;
    mb::Log diagnostics;
};

TEST_F(SleepTimerRun, AfterTheStoredMinutesTheLullabyFadesOutOverThirtySecondsAndTheScreenDims) {
    struct Case {
        int stored;
        int fadesAfter;  // minutes; 0: never
        int messages;
    };
    // 15 is not one of the accepted lengths: it leaves one diagnostic line on opening and then
    // behaves like 0, with no fade.
    for (const Case c :
         {Case{10, 10, 0}, Case{20, 20, 0}, Case{30, 30, 0}, Case{0, 0, 0}, Case{15, 0, 1}}) {
        SCOPED_TRACE(c.stored);
        diagnostics.clear();
        openLullabies(c.stored);
        EXPECT_EQ(static_cast<int>(diagnostics.lines().size()), c.messages);
        if (c.fadesAfter == 0) {
            // Forty minutes is past the longest setting and its fade, 30 minutes and 30 seconds,
            // so a fade started by mistake at any of the listed lengths would show here.
            until(40 * 60);
            EXPECT_EQ(volume(), 1);
            EXPECT_FALSE(dimShown());
            EXPECT_TRUE(object("Channel_0").getComponent<mb::AudioChannel>()->isPlaying());
            continue;
        }
        const double from = c.fadesAfter * 60.0;
        until(from - 1);
        EXPECT_EQ(volume(), 1);
        EXPECT_FALSE(dimShown());
        // Halfway through the fade: 15 of 30 seconds gives 1 - 15/30 = 0.5 for the volume and 0.5
        // for the dimming. A scaled second is worth about 0.033, so 0.02 allows for roughly 0.6 s.
        until(from + 15);
        EXPECT_NEAR(volume(), 0.5, 0.02);
        EXPECT_TRUE(dimShown());
        EXPECT_NEAR(dimAlpha(), 0.5, 0.02);
        until(from + 29);
        // One second before the end about 1/30, or 0.033, of the volume is left, which lies
        // between the two bounds.
        EXPECT_GT(volume(), 0);
        EXPECT_LT(volume(), 0.05);
        until(from + 30);
        EXPECT_EQ(volume(), 0);
        EXPECT_NEAR(dimAlpha(), 1, 1e-4);
        // Asleep for good: a new lullaby chosen afterwards stays silent, the screen dark.
        until(from + 40);
        tap("2");
        until(from + 60);
        // The changed clip proves that the tap reached the mode, so the zero volume below is not
        // just a missed tap.
        EXPECT_EQ(object("Channel_0").getComponent<mb::AudioChannel>()->clip.name,
                  "lullaby_au_clair_de_la_lune");
        EXPECT_EQ(volume(), 0);
        EXPECT_NEAR(dimAlpha(), 1, 1e-4);
    }
}

// The same taps with the timer off and with it set: the mode's logic plays, shows, reports and
// stores the same; only the music's volume and the dimming layer differ.
TEST_F(SleepTimerRun, TheTimerChangesNothingTheModeDecidesReportsOrStores) {
    struct Run {
        std::vector<std::string> events;
        std::vector<std::string> log;
        std::string settings;
        std::string scene;
    };
    auto play = [&](int minutes) {
        // Each run on a fresh device.
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            std::filesystem::remove_all(entry.path());
        analytics.sent.clear();
        openLullabies(minutes);
        Run run;
        until(100);
        tap("1");
        // With ten minutes stored the fade runs from 600 to 630 s, so the three taps fall before
        // it, during it and after it.
        until(610);
        tap("2");
        until(700);
        tap("0");
        until(720);
        // Dumped before Return_btn is tapped, while the Lullabies objects are still in the scene.
        nlohmann::json dump = nlohmann::json::parse(mb::toJson(mb::SceneDump::scene(*engine)));
        nlohmann::json kept = nlohmann::json::array();
        for (nlohmann::json& o : dump["objects"]) {
            const std::string path = o["path"];
            // The timer's own objects are left out. Of the channels only the volume is erased
            // below, so their other dumped fields still have to match.
            if (path.starts_with("SleepCanvas") || path == "SleepTimer") continue;
            for (nlohmann::json& c : o["components"])
                if (c["type"] == "AudioChannel") c["fields"].erase("volume");
            kept.push_back(o);
        }
        run.scene = kept.dump(1);
        // The stored minutes are the input that differs between the runs, 0 against 10, so they
        // would always break the comparison.
        dump["settings"].erase(mb::settings::kLullabySleepMinutes);
        run.settings = dump["settings"].dump();
        tap("Return_btn");
        frames(30);
        EXPECT_EQ(engine->currentSceneName(), "MainScene");
        for (const auto& e : analytics.sent) {
            std::string line = e.name;
            for (const auto& [key, value] : e.params)
                line +=
                    " " + key + "=" +
                    std::visit(
                        [](const auto& v) -> std::string {
                            // std::to_string takes no std::string, so the choice has to be made at
                            // compile time for each type the variant holds.
                            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                                return v;
                            else
                                return std::to_string(v);
                        },
                        value);
            run.events.push_back(line);
        }
        run.log = engine->log().lines();
        return run;
    };
    const Run off = play(0);
    const Run set = play(10);
    EXPECT_EQ(set.scene, off.scene);
    EXPECT_EQ(set.settings, off.settings);
    EXPECT_EQ(set.events, off.events);
    EXPECT_EQ(set.log, off.log);
    // Stops the test on too few events, since back() on an empty vector is undefined. The 12
    // characters compared next are the event name without its parameters.
    ASSERT_GE(off.events.size(), 2u);
    EXPECT_EQ(off.events.back().substr(0, 12), "level_finish");
}

}  // namespace
