/*
 * Plays through mode switches on a small scene and checks what the canvas does with the shared
 * player: which mode is shown, which pictures the buttons carry, which channels sound and which
 * figures appear. A tap goes straight to the canvas's handler, so no pointer is involved unless a
 * test sets one. The scene's name decides the extra behaviour: sound pictures in Sounds,
 * held-finger play in Piano, figures and a night animation in Lullabies. Accepted taps start a
 * short lock, so tests that tap again either let 0.7 s pass first or check that the tap is
 * refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModeFixture.h"
#include "RecordingAnalytics.h"
#include "host/components/SpriteRenderer.h"
#include "host/components/UiButton.h"
#include "host/components/UiImage.h"
#include "reporting/AdController.h"
#include "reporting/AnalyticsEvents.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace {

// Three modes with a character and a layer each, mode buttons "0" to "2", a "Menu" button and a
// button "7" for a mode that does not exist,
// two sound buttons, a night object and four figures.
const char* kCanvasScene = R"({"objects":[
    {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"0","position":[-200,400],"rect":{"size":[100,100]},"components":[{"type":"UiImage","sprite":"a_lit"},{"type":"UiButton"}]},
        {"name":"1","position":[0,400],"rect":{"size":[100,100]},"components":[{"type":"UiImage","sprite":"b_dim"},{"type":"UiButton"}]},
        {"name":"2","position":[200,400],"rect":{"size":[100,100]},"components":[{"type":"UiImage","sprite":"c_dim"},{"type":"UiButton"}]},
        {"name":"Menu","position":[400,400],"rect":{"size":[100,100]},"components":[{"type":"UiImage"},{"type":"UiButton"}]},
        {"name":"7","position":[600,400],"rect":{"size":[100,100]},"components":[{"type":"UiImage"},{"type":"UiButton"}]},
        {"name":"Sound_0","position":[-100,-300],"rect":{"size":[100,100]},"components":[{"type":"UiImage","sprite":"cow"}]},
        {"name":"Sound_1","position":[100,-300],"rect":{"size":[100,100]},"components":[{"type":"UiImage","sprite":"pig"}]}]},
    {"name":"Modes","children":[
        {"name":"Mode_0","children":[{"name":"Layer","components":[{"type":"Parallax","speed":1}]},
            {"name":"Bear","components":[{"type":"Animator","parameters":[{"name":"dance"}]}]}]},
        {"name":"Mode_1","active":false,"children":[{"name":"Layer","components":[{"type":"Parallax","speed":1}]},
            {"name":"Cat","components":[{"type":"Animator","parameters":[{"name":"dance"}]}]}]},
        {"name":"Mode_2","active":false,"children":[{"name":"Layer","components":[{"type":"Parallax","speed":1}]},
            {"name":"Owl","components":[{"type":"Animator","parameters":[{"name":"dance"}]}]}]}]},
    {"name":"NightMode","components":[{"type":"Animator","entry":"moonrise","states":[{"name":"moonrise","length":4}]}]},
    {"name":"Figures","children":[
        {"name":"Figure_0","active":false,"components":[{"type":"SpriteRenderer","sprite":"sheep"}]},
        {"name":"Figure_1","active":false,"components":[{"type":"SpriteRenderer","sprite":"sheep"}]},
        {"name":"Figure_2","active":false,"components":[{"type":"SpriteRenderer","sprite":"sheep"}]},
        {"name":"Figure_3","active":false,"components":[{"type":"SpriteRenderer","sprite":"sheep"}]}]},
    {"name":"Audio","children":[
        {"name":"Channel_0","components":[{"type":"AudioChannel"}]},
        {"name":"Channel_1","components":[{"type":"AudioChannel"}]}]},
    {"name":"Click","components":[{"type":"AudioChannel","clip":"click"}]},
    {"name":"Game","components":[{"type":"GameManager","modesParent":"Modes",
        "animatorList":[{"animators":["Modes/Mode_0/Bear"]},{"animators":["Modes/Mode_1/Cat"]},{"animators":["Modes/Mode_2/Owl"]}],
        "clickSound":"Click",
        "soundsList":[{"audioClips":["tune_a","moo"]},{"audioClips":["tune_b","oink"]},{"audioClips":["tune_c","baa"]}],
        "audioSource":["Audio/Channel_0","Audio/Channel_1"],"waitForStopMusicScs":2,
        "parallaxModes":["Modes/Mode_0/Layer","Modes/Mode_1/Layer","Modes/Mode_2/Layer"],
        "NightMode":"NightMode"}]},
    {"name":"Modes canvas","components":[{"type":"CanvasManager",
        "chooseButtonImgs":["Canvas/0","Canvas/1","Canvas/2"],
        "chooseButtonActiveSprites":["a_lit","b_lit","c_lit"],
        "chooseButtonInActiveSprites":["a_dim","b_dim","c_dim"],
        "soundImgs":["Canvas/Sound_0","Canvas/Sound_1"],
        "spritesForSounds":[{"sprites":["cow","pig"]},{"sprites":["lion","frog"]},{"sprites":["dog","cat"]}],
        "ragacAnims":["Figures/Figure_0","Figures/Figure_1","Figures/Figure_2","Figures/Figure_3"],
        "ragacAnimsImg":["Figures/Figure_0","Figures/Figure_1","Figures/Figure_2","Figures/Figure_3"],
        "ragacAnimsSprites":["sheep","star","firefly"]}]}]})";

// The click clip is left out: the tests count only how often it starts, not how long it lasts.
const std::vector<std::string> kCanvasClips = {"tune_a", "tune_b", "tune_c", "moo", "oink", "baa"};

class ModeCanvas : public ModeTest {
protected:
    // Builds a new engine on each call, so a loop that opens the scene again carries over no lock,
    // sound or active mode. References taken from the earlier scene must not be used after it.
    void open(const std::string& sceneName) { openScene(kCanvasScene, sceneName, kCanvasClips); }
    // The handler is given only the button; the mode comes from the name of the object it sits on,
    // as the "Menu" and "7" cases show.
    void tapMode(const std::string& button) {
        canvas().OnClickChangeMode(object(button).getComponent<mb::UiButton>());
    }
    // Counts the starts of the click sound, which tells an accepted tap from an ignored one even
    // when the mode does not change.
    int clicks() { return channel("Click").timesStarted(); }
    std::string sprite(const std::string& image) {
        return object(image).getComponent<mb::UiImage>()->sprite.name;
    }
    // Reads each figure's own flag, in order from Figure_0 to Figure_3.
    std::vector<bool> figuresShown() {
        std::vector<bool> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(object("Figure_" + std::to_string(i)).activeSelf());
        return out;
    }
};

TEST_F(ModeCanvas, ASwitchShowsOnlyTheChosenModeMarksItsButtonAndStopsEveryChannel) {
    open("Instruments");
    // Two channels are set going so that the switch has to silence both, not only the one its own
    // mode would use next.
    game().PlaySounds(0);
    game().PlaySounds(1);
    tapMode("2");
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(game().ActiveModeIndex, 2);
    EXPECT_FALSE(object("Mode_0").activeSelf());
    EXPECT_FALSE(object("Mode_1").activeSelf());
    EXPECT_TRUE(object("Mode_2").activeSelf());
    EXPECT_FALSE(channel("Channel_0").isPlaying());
    EXPECT_FALSE(channel("Channel_1").isPlaying()) << "also a channel of another slot";
    EXPECT_EQ(sprite("0"), "a_dim");
    EXPECT_EQ(sprite("1"), "b_dim");
    EXPECT_EQ(sprite("2"), "c_lit");
    EXPECT_EQ(sprite("Sound_0"), "cow") << "sound pictures change in the Sounds scene only";

    // Tapped again after the lock, the active mode's switch runs again: its characters rest.
    mb::Animator& owl = animator("Owl");
    // A value set by hand, so the later 0 can only come from the second switch.
    owl.setFloat("dance", 3);
    seconds(0.7);
    tapMode("2");
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(owl.getFloat("dance"), 0);
}

TEST_F(ModeCanvas, TapsWithinTheLockAreIgnoredSilentlyOnAnyButton) {
    struct Case {
        double after;
        bool accepted;
    };
    // The lock ends somewhere after 0.68 s and no later than 0.7 s. A refused tap leaves the click
    // count at 1 and mode 1 active.
    for (const Case& c : {Case{0.5, false}, Case{0.68, false}, Case{0.7, true}, Case{1.0, true}}) {
        SCOPED_TRACE(c.after);
        open("Instruments");
        tapMode("1");
        seconds(c.after);
        tapMode("2");
        EXPECT_EQ(clicks(), c.accepted ? 2 : 1);
        EXPECT_EQ(game().ActiveModeIndex, c.accepted ? 2 : 1);
        EXPECT_EQ(object("Mode_2").activeSelf(), c.accepted);
    }
}

TEST_F(ModeCanvas, ANameThatIsNoModeIndexOnlyClicksAndTakesTheLock) {
    // "Menu" is no number, while "7" is one but lies beyond the three modes; both must take the
    // same path.
    for (const char* name : {"Menu", "7"}) {
        SCOPED_TRACE(name);
        open("Instruments");
        game().PlaySounds(1);
        tapMode(name);
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(game().ActiveModeIndex, 0);
        EXPECT_TRUE(object("Mode_0").activeSelf());
        // The channel plays on, so the switch stopped before it reached the sounds, although the
        // click was heard.
        EXPECT_TRUE(channel("Channel_1").isPlaying());
        // Even a tap that changed nothing holds the lock: a valid button pressed right after it is
        // ignored until 0.7 s have gone by.
        tapMode("1");
        EXPECT_EQ(clicks(), 1) << "locked";
        seconds(0.7);
        tapMode("1");
        EXPECT_EQ(game().ActiveModeIndex, 1);
    }
}

TEST_F(ModeCanvas, SoundButtonsShowTheNewModesPictures) {
    open("Sounds");
    // Row 1 of spritesForSounds is lion and frog, and row 2 is dog and cat: the mode picks the row
    // and the button's place picks the entry.
    tapMode("1");
    EXPECT_EQ(sprite("Sound_0"), "lion");
    EXPECT_EQ(sprite("Sound_1"), "frog");
    seconds(0.7);
    tapMode("2");
    EXPECT_EQ(sprite("Sound_0"), "dog");
    EXPECT_EQ(sprite("Sound_1"), "cat");
}

TEST_F(ModeCanvas, APianoSwitchStartsTheNewPieceOnlyUnderAHeldFingerWithCharactersAtRest) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        open("Piano");
        game().SelectPianoBtns();
        seconds(1);
        // Only this differs between the two runs. The piano was pressed through SelectPianoBtns in
        // both, so it is the pointer's state, not that earlier press, that decides whether the new
        // piece starts.
        if (held) pointer(true, {1800, 100});
        tapMode("1");
        mb::AudioChannel& piece = channel("Channel_0");
        EXPECT_EQ(piece.isPlaying(), held);
        EXPECT_EQ(game().musicPlaying, held);
        EXPECT_EQ(animator("Cat").getFloat("dance"), 0);
        // No layer moves in either run, not even when the new piece is already sounding.
        for (int m = 0; m < 3; ++m) EXPECT_FALSE(layerRuns(m)) << m;
        if (held) {
            EXPECT_EQ(piece.clip.name, "tune_b");
            EXPECT_EQ(piece.position(), 0);
        }
    }
}

TEST_F(ModeCanvas, AfterAPianoSwitchTheNextPressStartsTheNewPieceFromItsBeginning) {
    open("Piano");
    playThenLetGo();
    // Makes sure there is a paused piece that could wrongly be resumed; position 0 below would
    // mean little otherwise.
    ASSERT_TRUE(channel("Channel_0").isPaused());
    tapMode("2");
    game().SelectPianoBtns();
    EXPECT_EQ(channel("Channel_0").clip.name, "tune_c");
    // The channel was paused about 3 s into tune_a; the new clip must not inherit that position.
    EXPECT_EQ(channel("Channel_0").position(), 0);
    EXPECT_TRUE(layerRuns(2));
    EXPECT_GE(animator("Owl").getFloat("dance"), 1);
}

TEST_F(ModeCanvas, LullabyFiguresAppearOneByOneAndEverySwitchShowsThemAgain) {
    open("Lullabies");
    const double opened = engine->time().time;
    // Takes a time since the scene opened and runs only the part not yet elapsed, so small frame
    // roundings do not add up over the test. Times must be given in rising order.
    auto at = [&](double t) { seconds(t - (engine->time().time - opened)); };
    at(1.05);
    // The figures come 1.1 s apart, the first at 1.1 s, so just before that none is shown.
    EXPECT_EQ(figuresShown(), (std::vector<bool>{false, false, false, false}));
    at(1.1);
    EXPECT_EQ(figuresShown(), (std::vector<bool>{true, false, false, false}));
    at(2.2);
    EXPECT_EQ(figuresShown(), (std::vector<bool>{true, true, false, false}));

    // A switch at 2.5 s hides them all; the first sequence goes on at 3.3 and 4.4 s, the new one
    // shows all four at 3.6, 4.7, 5.8 and 6.9 s.
    at(2.5);
    mb::Animator& night = animator("NightMode");
    // Shows that the night animation has moved on, so the 0 after the switch means a real restart.
    ASSERT_GT(night.stateTime(), 2);
    tapMode("1");
    EXPECT_EQ(figuresShown(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(night.stateTime(), 0) << "the night starts over";
    EXPECT_TRUE(channel("Channel_0").isPlaying());
    EXPECT_EQ(channel("Channel_0").clip.name, "tune_b");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            object("Figure_" + std::to_string(i)).getComponent<mb::SpriteRenderer>()->sprite.name,
            "star")
            << "also while hidden";
    // The old sequence still has Figure_2 and Figure_3 to show, at 3.3 and 4.4 s, while the new
    // one begins again with Figure_0 at 3.6 s and Figure_1 at 4.7 s. That is why the third figure
    // appears before the first, and all four are visible by 4.7 s.
    const std::vector<std::pair<double, std::vector<bool>>> timeline = {
        {3.25, {false, false, false, false}}, {3.3, {false, false, true, false}},
        {3.6, {true, false, true, false}},    {4.4, {true, false, true, true}},
        {4.65, {true, false, true, true}},    {4.7, {true, true, true, true}},
    };
    for (const auto& [t, shown] : timeline) {
        at(t);
        EXPECT_EQ(figuresShown(), shown) << "at " << t << " s";
    }
}

TEST_F(ModeCanvas, TappingTheActiveModeAgainRunsTheWholeSwitchAgain) {
    open("Lullabies");
    tapMode("1");
    // Long enough to be past the lock and to bring out two figures, at 1.1 and 2.2 s, which the
    // second tap then has to hide.
    seconds(2.2);
    ASSERT_EQ(figuresShown(), (std::vector<bool>{true, true, false, false}));
    mb::AudioChannel& lullaby = channel("Channel_0");
    // The tolerance of 0.02 s is a little more than one frame at 60 frames per second, about
    // 0.0167 s.
    ASSERT_NEAR(lullaby.position(), 2.2, 0.02);
    tapMode("1");
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(lullaby.position(), 0) << "the lullaby starts again from its beginning";
    EXPECT_TRUE(lullaby.isPlaying());
    EXPECT_EQ(figuresShown(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(ModeCanvas, TheSceneStartReportsTheLevelHidesTheBannerAndAStrayCanvasStaysUnregistered) {
    RecordingAnalytics analytics;
    mb::SimulatedAdNetwork ads(*mb::AdNetworkConfig::fromMode("fill"), 1);
    // Set before makeEngine, and the scenes are loaded by hand, because openScene would build
    // another engine and drop the banner and the services prepared here.
    devices.analytics = &analytics;
    devices.ads = &ads;
    makeEngine();
    ads.createBanner(mb::AdController::bannerAdUnitId, mb::BannerPosition::BottomCenter);
    ads.showBanner(mb::AdController::bannerAdUnitId);
    // The banner must really be on screen first, or finding it hidden at the end would prove
    // nothing.
    ASSERT_TRUE(ads.screen().bannerVisible);
    loadScene(kReporterServices, "SplashScreen");
    // The services object has to be marked before the next load, which would otherwise remove it
    // together with its scene.
    engine->dontDestroyOnLoad(object("Services"));
    setClipLengths(kCanvasClips);
    loadScene(kCanvasScene, "Sounds");
    EXPECT_TRUE(analytics.names().empty()) << "the level starts before the canvas's first frame";
    // The second canvas joins before the first frame runs, so both canvases start in the same
    // frame and the single level_start shows that the stray one reports nothing.
    mb::GameObject& stray = engine->createObject("Stray");
    mb::CanvasManager& second = stray.addComponent<mb::CanvasManager>();
    frames(1);
    EXPECT_EQ(analytics.names(), std::vector<std::string>{"level_start"});
    EXPECT_FALSE(ads.screen().bannerVisible);
    EXPECT_NE(mb::CanvasManager::instance.get(), &second);
    // Unlike a second GameManager, which takes its object away with it, a second canvas leaves its
    // object alone.
    EXPECT_TRUE(engine->find("Stray")) << "it stays in the scene";
}

}  // namespace
