/*
 * Runs the music box program without a window on short scripts and judges it from outside, by its
 * exit code, its output streams and the dump files it writes. Each test has its own temporary
 * folder for the script and the stored data, so no run sees what another test left behind. A
 * script that passes exits with 0; a failing line or a broken asset ends the run with 1 and a
 * message on the error stream.
 */
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "host/base/JsonData.h"

namespace {

TEST(HeadlessRunner, TheSplashLeadsToTheMenuWithinThreeSeconds) {
    TempFolder folder;
    // The scene check is made by the script itself: a wrong scene after three seconds would show
    // here as exit code 1 and a message.
    const ProgramRun run = runMusicBox(folder, "wait 3\nexpect-scene MainScene\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(HeadlessRunner, TheTourVisitsAPianoSceneAndComesBack) {
    TempFolder folder;
    // The script is the one kept with the assets, so renaming an object or scene that it mentions
    // can fail this test.
    const ProgramRun run = runMusicBox(
        folder, readText(std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets/scripts/tour.txt"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST(HeadlessRunner, BadLinesAndFailedExpectationsNameTheirLine) {
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"wait 3\nexpect-scene Piano\n",
         "script.txt:2: expected scene \"Piano\", the current scene is \"MainScene\""},
        {"# a comment\n\njump 3\n", "script.txt:3: unknown command \"jump\""},
        {"wait soon\n", "script.txt:1: wait: \"soon\" is not a number of seconds (0 to 86400)"},
        {"wait 1e300\n", "script.txt:1: wait: \"1e300\" is not a number of seconds (0 to 86400)"},
        {"wait 3\nclick Nowhere_btn\n",
         "script.txt:2: click: no shown object named \"Nowhere_btn\""},
        {"press 10\n", "script.txt:1: usage: press X Y"},
        {"expect-log Nothing like this\n",
         "script.txt:1: the log has no line \"Nothing like this\""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const ProgramRun run = runMusicBox(folder, c.script);
        EXPECT_EQ(run.exitCode, 1) << c.script;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Exactly one line end means exactly one message: the run stops at the first bad line and
        // adds nothing after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST(HeadlessRunner, ABrokenSceneFileGivesOneClearMessageAndExitCodeOne) {
    TempFolder folder;
    const auto assets = folder.path() / "assets";
    // The scene is broken in a copy, so the source folder stays as it is for the other tests.
    std::filesystem::copy(std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets", assets,
                          std::filesystem::copy_options::recursive);
    std::string scene = readText(assets / "scenes/MainScene.json");
    // The 20 characters are the operation's name, 18 letters, and its two quotes. Only the first
    // mention is replaced, and the expected message places it at Piano_btn.
    scene.replace(scene.find("\"OnClickChangeScene\""), 20, "\"FlyAway\"");
    // The unnamed stream closes at the end of this statement, so the changed scene is fully
    // written before the program starts.
    std::ofstream(assets / "scenes/MainScene.json", std::ios::trunc) << scene;

    const ProgramRun run = runMusicBox(folder, "wait 3\nexpect-scene MainScene\n",
                                       "--assets '" + assets.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        run.err,
        (assets / "scenes/MainScene.json").string() +
            ": Slots/PianoSlot/PianoCanvas/Piano_btn: UiButton: onClick: [0]: UiManager has no "
            "operation \"FlyAway\"\n");
}

TEST(HeadlessRunner, DumpWritesEveryObjectWithItsState) {
    TempFolder folder;
    const auto dump = folder.path() / "menu.json";
    const ProgramRun run = runMusicBox(folder, "wait 3\ndump " + dump.string() + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto data = mb::parseJson(readText(dump));
    ASSERT_TRUE(data) << data.error();
    EXPECT_EQ(data->find("scene")->asString(), "MainScene");
    // Both pointers lead into the parsed data and are valid as long as it lives. They start as
    // null so that an object missing from the dump fails the checks below instead of being read.
    const mb::Data* button = nullptr;
    const mb::Data* black = nullptr;
    for (const mb::Data& o : data->find("objects")->asArray()) {
        if (o.find("path")->asString() == "Slots/PianoSlot/PianoCanvas/Piano_btn") button = &o;
        if (o.find("name")->asString() == "BlackScreen") black = &o;
    }
    ASSERT_NE(button, nullptr);
    ASSERT_NE(black, nullptr);
    EXPECT_FALSE(black->find("shown")->asBool());  // the fade-in is over
    const auto& components = button->find("components")->asArray();
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[1].find("type")->asString(), "UiButton");
    EXPECT_TRUE(components[1].find("fields")->find("interactable")->asBool());
    const mb::Data& binding = components[1].find("fields")->find("onClick")->asArray()[0];
    EXPECT_EQ(binding.find("op")->asString(), "OnClickChangeScene");
    EXPECT_EQ(binding.find("arg")->asString(), "Slots/PianoSlot/PianoCanvas/Piano_btn");
}

TEST(HeadlessRunner, SameScriptSameSeedSameOutput) {
    TempFolder folder;
    const std::string script =
        "wait 3\nclick Piano_btn\nwait 2\nclick Return_btn\nwait 2\nexpect-scene MainScene\nwait "
        "40\n";
    // A fixed seed and a fixed clock take away two sources of difference between the runs.
    const std::string options = "--seed 7 --now 2026-12-22T09:00:00";
    const ProgramRun first = runMusicBox(folder, script, options);
    // The same fresh install again on the same device, whose advertising id comes from the
    // system's entropy, not from the seed.
    const std::string id = readText(folder.path() / "data/advertising_id");
    // The first run leaves its stored data behind, and a second run on top of it would not be a
    // fresh install.
    std::filesystem::remove_all(folder.path() / "data");
    std::filesystem::create_directories(folder.path() / "data");
    std::ofstream(folder.path() / "data/advertising_id") << id;
    const ProgramRun second = runMusicBox(folder, script, options);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    // Two empty outputs would also be equal, so the first must hold something for the comparison
    // to mean anything.
    EXPECT_NE(first.out, "");
    EXPECT_EQ(first.out, second.out);
}

}  // namespace

namespace {

TEST(HeadlessRunner, EndlessInputWithoutALineEndStopsAtTheLineCap) {
    TempFolder folder;
    // The device gives zero bytes without end and never a line end, so a reader without a cap on
    // line length would never finish.
    const ProgramRun run =
        runMusicBoxWith(folder, "--headless --data-dir '" + (folder.path() / "data").string() +
                                    "' --script /dev/zero");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "/dev/zero:1: the line is longer than 64 KiB\n");
}

TEST(HeadlessRunner, AnEngineFailureRaisedByACallLineNamesTheLine) {
    TempFolder folder;
    const ProgramRun run =
        runMusicBox(folder, "wait 3\ncall SceneLoader SceneLoader LoadScene 99\nwait 1\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("script.txt:2: scene list position 99 is not in the scene list"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
