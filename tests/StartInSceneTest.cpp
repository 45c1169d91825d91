/*
 * Checks that the engine can start directly in a chosen scene and still have the objects that a
 * normal launch brings along from its first scene. The fixture tests start an engine inside the
 * test and compare the paths of its objects, first with the real scenes and then with small scene
 * files that cover the good and the failing cases. The program tests run the whole program with
 * the --scene option and look at its exit code and output.
 */
#include <gtest/gtest.h>

#include "LaunchFixture.h"
#include "RecordingAnalytics.h"
#include "RunProgram.h"

namespace {

class StartInScene : public LaunchTest {
protected:
    // Paths come in the order the engine visits the objects, so comparing two lists checks the
    // order as well as the presence of each object.
    std::vector<std::string> objectPaths() {
        std::vector<std::string> paths;
        engine->forEachObject([&](mb::GameObject& o) { paths.push_back(o.path()); });
        return paths;
    }
};

// The piano scene opened directly holds what it holds after the road from the splash.
TEST_F(StartInScene, ASceneOpenedDirectlyHasTheServicesOfALaunch) {
    RecordingAnalytics analytics;

    makeEngine();
    ASSERT_TRUE(engine->start());
    // The limit keeps the test from hanging when the main scene is never reached.
    for (int i = 0; i < 600 && engine->currentSceneName() != "MainScene"; ++i) engine->step();
    ASSERT_TRUE(engine->loadSceneNow("Piano"));
    // Taken now because the next makeEngine replaces this engine and its objects.
    const std::vector<std::string> byTheRoad = objectPaths();

    // Set only for the second engine, so nothing from the first launch can be among the recorded
    // events.
    devices.analytics = &analytics;
    makeEngine();
    ASSERT_TRUE(engine->start("Piano")) << *engine->fatalError();
    EXPECT_EQ(engine->currentSceneName(), "Piano");
    EXPECT_EQ(objectPaths(), byTheRoad);
    // A fatal check inside a helper only leaves the helper; this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(checkLaunchServices());

    frames(1);
    mb::AnalyticsEvents::instance->StartLevel();
    // Exactly one event: the direct start must not have reported anything by itself. Being fatal,
    // the check also guards the index below.
    ASSERT_EQ(analytics.sent.size(), 1u);
    EXPECT_EQ(analytics.sent[0].name, "level_start");
    ASSERT_FALSE(analytics.sent[0].params.empty());
    EXPECT_EQ(analytics.sent[0].params[0],
              (std::pair<std::string, mb::AnalyticsValue>{"level_name", std::string("piano")}));
}

TEST_F(StartInScene, TheServicesPartAndTheSceneName) {
    const std::string keeper =
        R"({"objects": [{"name": "Keeper", "components": [{"type": "Player"}]}]})";
    // First includes the part itself and Second does not. Starting in First must therefore give
    // one Keeper, not two, while Second can get it only through the list's services entry.
    const SceneFiles scenes = {{"First", R"({"objects": [{"include": "parts/Keep.json"}]})"},
                               {"Second", R"({"objects": [{"name": "Own"}]})"}};
    const std::string list = (assets.path() / "scenes" / "scenes.json").string();
    // An empty `services` means a list that names no services part, and an empty `scene` means a
    // start without a scene name.
    struct Case {
        const char* what;
        SceneFiles parts;
        std::string services;
        std::string scene;
        std::vector<std::string> objects;  // empty: the start fails with `message`
        std::string message;
    };
    // In the good cases the scene's own objects come before those of the services part, as in
    // "Own", "Keeper". The messages of the failing ones lead from the list file down to the cause;
    // for the broken part that is the include, the part, the object, the component and the field.
    const std::vector<Case> cases = {
        {"first scene", {{"parts/Keep.json", keeper}}, "parts/Keep.json", "", {"Keeper"}, ""},
        {"first scene by name",
         {{"parts/Keep.json", keeper}},
         "parts/Keep.json",
         "First",
         {"Keeper"},
         ""},
        {"another scene",
         {{"parts/Keep.json", keeper}},
         "parts/Keep.json",
         "Second",
         {"Own", "Keeper"},
         ""},
        {"a list without services", {{"parts/Keep.json", keeper}}, "", "Second", {"Own"}, ""},
        {"unknown scene",
         {{"parts/Keep.json", keeper}},
         "parts/Keep.json",
         "Third",
         {},
         "scene \"Third\" is not in the scene list (" + list + ")"},
        {"missing services part",
         {},
         "parts/Keep.json",
         "Second",
         {},
         list + ": services includes parts/Keep.json: parts/Keep.json: cannot be read: No such "
                "file or directory"},
        {"broken services part",
         {{"parts/Keep.json", R"({"objects": [{"name": "Keeper", "components": [
              {"type": "Player", "speed": 1}]}]})"}},
         "parts/Keep.json",
         "Second",
         {},
         list + ": services includes parts/Keep.json: parts/Keep.json: Keeper: Player: speed: "
                "no such field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeEngineWithScenes(scenes, c.parts, c.services);
        const bool started = engine->start(c.scene);
        // An empty object list marks a case that must fail, so a good case always has to name at
        // least one object.
        EXPECT_EQ(started, !c.objects.empty());
        if (started) {
            EXPECT_EQ(engine->currentSceneName(), c.scene.empty() ? "First" : c.scene);
            EXPECT_EQ(objectPaths(), c.objects);
        } else {
            // Fatal, because the next line reads the message and there would be none to read.
            ASSERT_TRUE(engine->fatalError());
            EXPECT_EQ(*engine->fatalError(), c.message);
            // Also holds for Second with a bad services part: its own object is valid, yet it must
            // not be left behind.
            EXPECT_TRUE(engine->roots().empty()) << "nothing is created";
        }
    }
}

TEST(StartInSceneProgram, SceneOptionOpensThatSceneWithTheServicesRunning) {
    TempFolder folder;
    // The script starts the level itself through the Services object, which exists only if the
    // direct start brought it in. The wait of one second before the click is what the last line
    // reports as "Seconds: 1", and the wait after it gives the change to MainScene time to finish.
    const ProgramRun run = runMusicBox(folder,
                                       "expect-scene Piano\n"
                                       "frames 1\n"
                                       "call Services AnalyticsEvents StartLevel\n"
                                       "expect-log [*****] Level started (Tallybox event) - "
                                       "Scene: Piano\n"
                                       "wait 1\n"
                                       "click Return_btn\n"
                                       "wait 1.5\n"
                                       "expect-scene MainScene\n"
                                       "expect-log [*****] Level finished (Tallybox event) - "
                                       "Seconds: 1 Scene: Piano\n",
                                       "--scene Piano");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(StartInSceneProgram, AnUnknownSceneIsOneMessageAndExitCodeTwo) {
    TempFolder folder;
    const ProgramRun run = runMusicBox(folder, "wait 1\n", "--scene Piano_2");
    EXPECT_EQ(run.exitCode, 2);
    // The message lists the scenes by name and in order, so adding, renaming or moving a scene
    // changes this text.
    EXPECT_EQ(run.err,
              "musicbox: --scene: \"Piano_2\" is not one of SplashScreen, MainScene, Piano, "
              "Instruments, Sounds, Lullabies, MiniGame_0, MiniGame_1, MiniGame_2, MiniGame_3, "
              "MiniGame_4, MiniGame_5, MiniGame_6, MiniGame_7\n");
    // The refusal goes to the error output alone.
    EXPECT_EQ(run.out, "");
}

}  // namespace
