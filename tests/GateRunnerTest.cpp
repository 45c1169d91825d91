/*
 * Runs one-line scripts against a small made-up gate scene and checks which answer button was
 * clicked, or which error was written. The scene is built as JSON text from a question and its
 * answers, loaded into an engine, and driven by a script runner that also knows the game's own
 * commands. Results are read back from the buttons' click counts and from the error stream. The
 * last test checks instead that a dump holds the stored settings and the state of the ads.
 */
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/UiButton.h"
#include "host/components/UiText.h"
#include "launch/GameScriptCommands.h"
#include "script/ScriptRunner.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace {

// A gate as the runner sees it: a question text and answer buttons, each showing its number on
// a text child.
std::string gateScene(const std::string& question, const std::vector<std::string>& answers,
                      bool shown = true) {
    // Each button's text begins with a comma, because the buttons follow the question in the same
    // JSON array. With no answers the string stays empty and the array is still valid.
    std::string buttons;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const std::string name = "Answer_" + std::to_string(i);
        // Buttons 150 wide stand 200 apart, so they do not overlap and a click on one cannot land
        // on its neighbour.
        buttons += R"(, {"name": ")" + name + R"(", "position": [)" + std::to_string(200 * i) +
                   R"(, -200], "rect": {"size": [150, 150]},
            "components": [{"type": "UiImage"}, {"type": "UiButton"}], "children": [
              {"name": ")" +
                   name + R"(_txt", "rect": {"size": [150, 150]},
               "components": [{"type": "UiText", "text": ")" +
                   answers[i] + R"("}]}]})";
    }
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Gate", "active": )" +
           std::string(shown ? "true" : "false") + R"(, "children": [
          {"name": "Question", "rect": {"size": [400, 100]},
           "components": [{"type": "UiText", "text": ")" +
           question + R"("}]})" + buttons + "]}]}]}";
}

class GateRunner : public EngineTest {
protected:
    // Clears the errors of an earlier run, adds the game's commands before the script is read, and
    // returns the runner's exit code: 0 when the script passes, 1 when a line fails. The name "s"
    // is what messages start with, as in "s:1:".
    int run(const std::string& script) {
        errors.str("");
        std::istringstream in(script);
        mb::ScriptRunner runner(*engine, errors);
        for (const mb::RunnerCommand& c : mb::gameScriptCommands()) runner.addCommand(c);
        return runner.run(in, "s");
    }
    // How often each answer button was clicked.
    std::vector<int> clicks(std::size_t buttons) {
        // Finds the buttons by the names gateScene gave them, so the count passed in must not
        // exceed the number of answers in the scene.
        std::vector<int> out;
        for (std::size_t i = 0; i < buttons; ++i)
            out.push_back(
                object("Answer_" + std::to_string(i)).getComponent<mb::UiButton>()->clicks());
        return out;
    }
    std::ostringstream errors;
};

TEST_F(GateRunner, AnswerReadsTheQuestionAndClicksAButtonThatShowsTheSumOrOneThatDoesNot) {
    struct Case {
        std::string line;
        std::string question;
        std::vector<std::string> answers;
        std::vector<int> clicks;
    };
    // When several buttons qualify, the first is clicked. For 7+5 with 9, 12, 20, 12 a correct
    // answer takes index 1 and leaves the second 12 alone. For 1+1 with 2, 2, 2, 29 a wrong answer
    // has to pass over three buttons to reach index 3.
    const Case cases[] = {
        {"answer correct", "7+5=?", {"9", "12", "20", "12"}, {0, 1, 0, 0}},
        {"answer wrong", "7+5=?", {"12", "9", "20", "12"}, {0, 1, 0, 0}},
        {"answer correct", "14+14=?", {"28", "5", "6", "7"}, {1, 0, 0, 0}},
        {"answer wrong", "1+1=?", {"2", "2", "2", "29"}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " on " + c.question);
        // A new engine and scene for each case bring new buttons, so the click counts start from
        // zero.
        makeEngine();
        loadScene(gateScene(c.question, c.answers));
        ASSERT_EQ(run(c.line + "\n"), 0) << errors.str();
        EXPECT_EQ(clicks(c.answers.size()), c.clicks);
    }
}

TEST_F(GateRunner, AnswerFailsWithTheReasonWhenItCannot) {
    struct Case {
        std::string line;
        std::string scene;
        std::string error;
    };
    // Messages are compared whole, with the script's name and line. The question "+5=?" has no
    // first number and must be refused, not read as 0+5, even though a button shows 5.
    const Case cases[] = {
        {"answer", gateScene("7+5=?", {"12"}), "s:1: usage: answer correct|wrong\n"},
        {"answer right", gateScene("7+5=?", {"12"}), "s:1: usage: answer correct|wrong\n"},
        {"answer correct", gateScene("7+5=?", {"12"}, false),
         "s:1: answer: the parental gate is not shown (no shown text named \"Question\")\n"},
        {"answer correct", gateScene("7+5=?", {"11", "13"}),
         "s:1: answer: no shown answer button shows the sum 12\n"},
        {"answer wrong", gateScene("7+5=?", {"12", "12"}),
         "s:1: answer: no shown answer button shows anything but the sum 12\n"},
        {"answer correct", gateScene("7 plus 5", {"12"}),
         "s:1: answer: the question \"7 plus 5\" does not read as a+b=?\n"},
        {"answer correct", gateScene("+5=?", {"5"}),
         "s:1: answer: the question \"+5=?\" does not read as a+b=?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        makeEngine();
        loadScene(c.scene);
        EXPECT_EQ(run(c.line + "\n"), 1);
        EXPECT_EQ(errors.str(), c.error);
    }
}

TEST_F(GateRunner, DumpWritesTheStoredSettingsAndWhatTheAdServiceShows) {
    // The network goes into the devices before makeEngine, so that the engine is built with it.
    mb::SimulatedAdNetwork ads(mb::AdNetworkConfig{}, 1);
    devices.ads = &ads;
    makeEngine();
    engine->settings().setInt("LastOpenedIndex", 2);
    engine->settings().setInt("levelCount", 7);
    // The network is started and pumped before a banner is created and shown. No interstitial is
    // requested, which is why the dump has to report none showing.
    ads.initialize();
    ads.pump(1);
    ads.createBanner("b", mb::BannerPosition::BottomCenter);
    ads.showBanner("b");
    // The scene has no objects, so what the checks below find in the dump comes from the settings
    // and the ad network.
    loadScene(R"({"objects": []})");
    const auto file = data.path() / "dump.json";
    ASSERT_EQ(run("dump " + file.string() + "\n"), 0) << errors.str();
    const auto dump = mb::readJsonFile(file);
    ASSERT_TRUE(dump) << dump.error();
    const mb::Data* settings = dump->find("settings");
    // The find results are pointers, so this stops the test before a missing section is
    // dereferenced.
    ASSERT_TRUE(settings && settings->isObject());
    EXPECT_EQ(settings->find("LastOpenedIndex")->asNumber(), 2);
    EXPECT_EQ(settings->find("levelCount")->asNumber(), 7);
    const mb::Data* screen = dump->find("ads");
    ASSERT_TRUE(screen && screen->isObject());
    EXPECT_TRUE(screen->find("bannerShown")->asBool());
    EXPECT_TRUE(screen->find("bannerCreated")->asBool());
    EXPECT_FALSE(screen->find("interstitialShowing")->asBool());
}

}  // namespace
