/*
 * Tests the random input generator and the soak command that feeds its events to a running engine.
 * The generator is first checked alone, by collecting its script lines without running them; then
 * soaks go through the script runner on small made-up scenes, where the exit code and the error
 * text are the result. The last test runs the real program with its real scenes. Fixed seeds
 * matter throughout, since the expected event numbers depend on them.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "RunProgram.h"
#include "script/RandomInput.h"
#include "script/ScriptRunner.h"

namespace {

class RandomInputTest : public EngineTest {
protected:
    // Each call builds a new generator, so a sequence depends on the seed and the loaded scene and
    // not on earlier calls. One event may give several script lines, which are joined here in
    // order.
    std::vector<std::string> lines(std::uint64_t seed, int events) {
        mb::RandomInput input(*engine, seed);
        std::vector<std::string> out;
        for (int i = 0; i < events; ++i)
            for (std::string& line : input.next()) out.push_back(std::move(line));
        return out;
    }
    // Returns the runner's exit code, 0 for success. Messages gather in errors across calls until
    // a test clears them.
    int runScript(const std::string& script) {
        mb::ScriptRunner runner(*engine, errors);
        std::istringstream in(script);
        return runner.run(in, "soak.txt");
    }
    std::ostringstream errors;
};

TEST_F(RandomInputTest, TheSameSeedGivesTheSameEventsAndEveryKindComes) {
    makeEngine();
    loadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "rect": {"size": [80, 40]}, "components": [{"type": "UiImage"},
                                                                  {"type": "UiButton"}]},
        {"name": "Off", "active": false, "components": [{"type": "UiButton"}]}]}]})");
    const std::vector<std::string> first = lines(11, 2000);
    EXPECT_EQ(lines(11, 2000), first);
    // Guards against a generator that ignores its seed, which would pass the comparison above.
    EXPECT_NE(lines(12, 2000), first);
    std::set<std::string> commands;
    for (const std::string& line : first) {
        // The command is the word before the first space; a line without one is taken whole,
        // because find then gives npos.
        commands.insert(line.substr(0, line.find(' ')));
        if (line.rfind("click ", 0) == 0) {
            EXPECT_EQ(line, "click Go") << "shown buttons only";
        }
    }
    // Equality of the sets fails on a kind that never comes as well as on one that is not listed
    // here.
    EXPECT_EQ(commands, (std::set<std::string>{"click", "frames", "key", "move", "press", "release",
                                               "tap", "timescale", "touches", "wait"}));
}

// Counts how often the launch scene is built.
class LaunchProbe : public mb::Component {
public:
    static void describe(mb::ClassBuilder<LaunchProbe>&) {}
    // Static, so the count outlives the component when its scene is replaced. It also outlives a
    // test, so it is set to zero before the engine starts.
    static inline int awakes = 0;
    void awake() override { ++awakes; }
};

// Each scene after the launch scene comes in turn (the app never opens the launch scene again:
// it holds the services of the whole run), and a failing event names the seed and the event.
TEST_F(RandomInputTest, ASoakVisitsEveryLaterSceneAndTellsHowToReplayAFailure) {
    // The type must be registered before the engine builds the launch scene that names it.
    registry.add<LaunchProbe>("LaunchProbe");
    makeEngineWithScenes(
        {{"Launch", R"({"objects": [{"name": "P", "components": [{"type": "LaunchProbe"}]}]})"},
         {"Second", R"({"objects": [{"name": "A"}]})"},
         {"Third", R"({"objects": [{"name": "B", "colour": 1}]})"}});
    LaunchProbe::awakes = 0;
    ASSERT_TRUE(engine->start());
    EXPECT_EQ(runScript("soak 150 4\nexpect-scene Second\n"), 0) << errors.str();
    // This longer run reaches Third, whose unknown key makes the load fail, so it ends at event
    // 200 of the 1000 with exit code 1.
    EXPECT_EQ(runScript("soak 1000 4\n"), 1);
    EXPECT_EQ(errors.str(), "soak: seed 4, event 200: (scene change)\n" +
                                (assets.path() / "scenes/Third.json").string() +
                                ": B: unknown key \"colour\"\n");
    // One awake, from the start, shows that neither soak went back to the launch scene.
    EXPECT_EQ(LaunchProbe::awakes, 1);
}

TEST_F(RandomInputTest, BadSoakLinesSayWhatIsWrong) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"soak 10", "soak.txt:1: usage: soak EVENTS SEED\n"},
        {"soak ten 1", "soak.txt:1: soak: \"ten\" is not a number of events\n"},
        {"soak -1 1", "soak.txt:1: soak: \"-1\" is not a number of events\n"},
        {"soak 10 x", "soak.txt:1: soak: \"x\" is not a seed (a whole number)\n"},
    };
    makeEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Empties the collected text so that each case sees only its own message.
        errors.str("");
        EXPECT_EQ(runScript(std::string(c.line) + "\n"), 1);
        EXPECT_EQ(errors.str(), c.message);
    }
}

// The real scenes, through the executable, as the soak tool runs them.
TEST(RandomInputRunner, ASoakOverTheRealScenesEndsCleanly) {
    TempFolder folder;
    const ProgramRun run = runMusicBox(folder, "soak 1500 2024\n", "--ad-autoclose 1 --dev-keys");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // rfind with position 0 matches only at the start, so each line on the error stream must begin
    // with "ads: " and any other output fails the test.
    for (const std::string& line : linesOf(run.err)) EXPECT_EQ(line.rfind("ads: ", 0), 0u) << line;
}

}  // namespace
