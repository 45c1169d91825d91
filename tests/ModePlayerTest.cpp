/*
 * Exercises the mode player directly, without a canvas: pressing and letting go of the piano,
 * tapping instruments, sound buttons and the finger effect. Tests call its handlers, let engine
 * time run, and read the result from channels, animators and layers. Much of what matters is
 * timing, so waits stop just short of an expected moment and then step over it. The active mode
 * picks the row of clips and characters, and the slot picks both the channel and the clip within
 * that row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ModeFixture.h"
#include "host/components/ParticleEmitter.h"

namespace {

// Two modes of two characters each ("dance" a float, or a bool in the Sounds scene; Mode_1's
// second entry is empty), a layer per mode, three channels and a finger effect.
std::string modeScene(bool soundsScene) {
    // The Sounds scene switches single characters on and off, while the other scenes choose among
    // numbered dances, so the parameter's type has to match the scene.
    const std::string type = soundsScene ? "bool" : "float";
    auto character = [&](const std::string& name) {
        // A raw string ends at the first )" it meets, so the name and the type are joined in
        // between separate pieces.
        return R"({"name":")" + name +
               R"(","components":[{"type":"Animator","parameters":[{"name":"dance","type":")" +
               type + R"("}]}]})";
    };
    // The layer must stay the first child of its mode, because layerRuns looks at child 0, and the
    // paths given to GameManager must match this tree.
    return R"({"objects":[
        {"name":"Main Camera","tag":"MainCamera","position":[0,0,-10],"components":[{"type":"Camera"}]},
        {"name":"Modes","children":[
            {"name":"Mode_0","children":[
                {"name":"Layer","components":[{"type":"Parallax","speed":1}]},)" +
           character("Bear") + "," + character("Bunny") + R"(]},
            {"name":"Mode_1","active":false,"children":[
                {"name":"Layer","components":[{"type":"Parallax","speed":1}]},)" +
           character("Cat") + R"(]}]},
        {"name":"Audio","children":[
            {"name":"Channel_0","components":[{"type":"AudioChannel"}]},
            {"name":"Channel_1","components":[{"type":"AudioChannel"}]},
            {"name":"Channel_2","components":[{"type":"AudioChannel"}]}]},
        {"name":"Click","components":[{"type":"AudioChannel","clip":"click"}]},
        {"name":"Touch","components":[{"type":"ParticleEmitter","loop":true}]},
        {"name":"Game","components":[{"type":"GameManager","modesParent":"Modes",
            "animatorList":[{"animators":["Modes/Mode_0/Bear","Modes/Mode_0/Bunny"]},
                            {"animators":["Modes/Mode_1/Cat",null]}],
            "ActiveModeIndex":0,"clickSound":"Click",
            "soundsList":[{"audioClips":["song_a","moo","baa"]},{"audioClips":["song_b","woof","meow"]}],
            "audioSource":["Audio/Channel_0","Audio/Channel_1","Audio/Channel_2"],
            "waitForStopMusicScs":2,
            "parallaxModes":["Modes/Mode_0/Layer","Modes/Mode_1/Layer"],
            "particleOnTouch":"Touch"}]}]})";
}

class ModePlayer : public ModeTest {
protected:
    // Only the exact name "Sounds" gives bool parameters; any other name gives float ones, which
    // getFloat needs.
    void open(const std::string& sceneName, std::uint64_t seed = 1) {
        openScene(modeScene(sceneName == "Sounds"), sceneName,
                  {"song_a", "song_b", "moo", "baa", "woof", "meow"}, seed);
    }
};

TEST_F(ModePlayer, RegistersWithItsModesAndASecondPlayerRemovesItsObject) {
    open("Piano");
    ASSERT_TRUE(mb::GameManager::instance);
    std::vector<std::string> modes;
    for (const auto& m : game().modes) modes.push_back(m->name());
    // Mode_1 is inactive in the scene and must be listed all the same, in child order.
    EXPECT_EQ(modes, (std::vector<std::string>{"Mode_0", "Mode_1"}));

    mb::GameObject& extra = engine->createObject("Extra");
    extra.addComponent<mb::GameManager>();
    // The duplicate is given one frame to remove itself; the first player must stay registered.
    frames(1);
    EXPECT_EQ(engine->find("Extra"), nullptr);
    EXPECT_EQ(&mb::GameManager::instance->gameObject(), &object("Game"));
}

TEST_F(ModePlayer, PressingTheKeyboardStartsThePieceOneDanceAndTheModesLayerOnly) {
    open("Piano");
    // Every layer is still until the first press.
    EXPECT_FALSE(layerRuns(0));
    EXPECT_FALSE(layerRuns(1));
    game().SelectPianoBtns();
    EXPECT_TRUE(game().musicPlaying);
    EXPECT_TRUE(channel(0).isPlaying());
    EXPECT_EQ(channel(0).clip.name, "song_a");
    EXPECT_TRUE(layerRuns(0));
    EXPECT_FALSE(layerRuns(1));
    const float dance = animator("Bear").getFloat("dance");
    EXPECT_GE(dance, 1);
    EXPECT_LE(dance, 5);
    // One number is drawn for the mode, not one for each character.
    EXPECT_EQ(animator("Bunny").getFloat("dance"), dance) << "the whole mode dances the same";
}

TEST_F(ModePlayer, EveryDanceFromOneToFiveComesUpOverSeeds) {
    std::set<float> dances;
    // The seeds are fixed, so the result is the same on each run. Comparing whole sets also fails
    // on a value outside the range, such as 0 or 6.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        open("Piano", seed);
        game().SelectPianoBtns();
        dances.insert(animator("Bear").getFloat("dance"));
    }
    EXPECT_EQ(dances, (std::set<float>{1, 2, 3, 4, 5}));
}

TEST_F(ModePlayer, EachReleaseHasItsOwnCheckAndOnlyAFreeKeyboardPausesThePiece) {
    open("Piano");
    game().SelectPianoBtns();
    seconds(1);
    // Releases at 0 and 1 s and a press at 0.5 s, with a 2-second wait.
    game().DeselectPianoBtns();
    seconds(0.5);
    game().SelectPianoBtns();
    seconds(0.5);
    game().DeselectPianoBtns();
    seconds(0.95);
    EXPECT_TRUE(channel(0).isPlaying()) << "the check due at 2 s has not come yet";
    seconds(0.05);
    EXPECT_TRUE(channel(0).isPaused()) << "the first release's check finds the keyboard free";
    EXPECT_FALSE(game().musicPlaying);
    EXPECT_FALSE(layerRuns(0));
    EXPECT_EQ(animator("Bear").getFloat("dance"), 0);
    const double pausedAt = channel(0).position();
    // One second before the first release plus the two seconds up to its check.
    EXPECT_NEAR(pausedAt, 3.0, 0.02);
    seconds(1.5);  // past the second check at 3 s: nothing audible changes
    EXPECT_TRUE(channel(0).isPaused());
    EXPECT_EQ(channel(0).position(), pausedAt);
    // Still one start: neither the short press nor the late check played the piece again.
    EXPECT_EQ(channel(0).timesStarted(), 1);
}

TEST_F(ModePlayer, LettingGoAndPressingAgainInTimeKeepsThePieceGoing) {
    open("Piano");
    game().SelectPianoBtns();
    seconds(1);
    game().DeselectPianoBtns();
    seconds(1);
    game().SelectPianoBtns();
    // Runs well past the check, which is due 2 s after the release and finds the keyboard pressed
    // again. The piece has then played 1 + 1 + 3 = 5 s without a break.
    seconds(3);
    EXPECT_TRUE(channel(0).isPlaying());
    EXPECT_EQ(channel(0).timesStarted(), 1) << "no restart";
    EXPECT_NEAR(channel(0).position(), 5, 0.02);
}

TEST_F(ModePlayer, AfterAPauseTheNextPressGoesOnWhereThePiecePaused) {
    open("Piano");
    playThenLetGo();
    ASSERT_TRUE(channel(0).isPaused());
    const double pausedAt = channel(0).position();
    game().SelectPianoBtns();
    EXPECT_TRUE(channel(0).isPlaying());
    // Compared exactly, because no frame runs between the press and the reading.
    EXPECT_EQ(channel(0).position(), pausedAt) << "the channel kept its clip and resumed";
    EXPECT_TRUE(layerRuns(0));
}

TEST_F(ModePlayer, AReleaseAnywhereCountsAsLettingGoOfTheKeyboard) {
    open("Piano");
    pointer(true, {1800, 1000});  // far from any control
    game().SelectPianoBtns();
    seconds(1);
    // DeselectPianoBtns is never called here: lifting the pointer alone has to start the 2-second
    // wait, so the piece still plays after 1.9 s and is paused after 2.05 s.
    pointer(false, {1800, 1000});
    seconds(1.9);
    EXPECT_TRUE(channel(0).isPlaying());
    seconds(0.15);
    EXPECT_TRUE(channel(0).isPaused());
}

TEST_F(ModePlayer, InstrumentTapsShareOneFlagForTheirTimedRest) {
    struct Case {
        double secondTap;
        double restAt;  // seconds after the first tap
    };
    // A second tap at 0.3 s does not put off the rest due at 1.0 s, whereas one at 0.6 s moves it
    // to 1.6 s, a full second after that tap.
    for (const Case& c : {Case{0.3, 1.0}, Case{0.6, 1.6}}) {
        SCOPED_TRACE(c.secondTap);
        open("Instruments");
        mb::Animator& bear = animator("Bear");
        game().OnSelectInstrumentBtn(1);
        EXPECT_GE(bear.getFloat("dance"), 1);
        seconds(c.secondTap);
        game().OnSelectInstrumentBtn(2);
        EXPECT_GE(bear.getFloat("dance"), 1);
        // Instruments sound on channels of their own, so a second one does not cut off the first.
        EXPECT_TRUE(channel(1).isPlaying());
        EXPECT_TRUE(channel(2).isPlaying());
        // Stops 0.05 s before the rest: for the tap at 0.6 s this runs 1.6 - 0.6 - 0.05 = 0.95 s.
        seconds(c.restAt - c.secondTap - 0.05);
        EXPECT_GE(bear.getFloat("dance"), 1) << "still dancing just before the rest";
        seconds(0.05);
        EXPECT_EQ(bear.getFloat("dance"), 0);
        EXPECT_EQ(animator("Bunny").getFloat("dance"), 0);
    }
}

TEST_F(ModePlayer, ATapOnAPlayingInstrumentStartsItsSoundOverAndAReleaseDoesNothing) {
    open("Instruments");
    game().OnSelectInstrumentBtn(1);
    seconds(1);
    ASSERT_NEAR(channel(1).position(), 1, 0.02);
    // Letting go of an instrument must not stop it, unlike the piano, where a release leads to a
    // pause.
    game().OnDeselectInstrumentBtn(1);
    EXPECT_TRUE(channel(1).isPlaying());
    game().OnSelectInstrumentBtn(1);
    // A tap rewinds a playing sound, where PlaySounds would let a paused one with the same clip go
    // on.
    EXPECT_EQ(channel(1).position(), 0);
    EXPECT_EQ(channel(1).timesStarted(), 2);
    EXPECT_EQ(channel(1).clip.name, "moo");
}

TEST_F(ModePlayer, ASoundButtonPlaysItsSlotAndSetsOnlyItsCharacterDancing) {
    struct Case {
        int mode;
        int slot;
        const char* clip;
        const char* dancer;  // nullptr: the slot's character entry is empty
    };
    const Case cases[] = {
        {0, 0, "song_a", "Bear"}, {0, 1, "moo", "Bunny"}, {1, 1, "woof", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        open("Sounds");
        // With no canvas to do the switch, the mode is made active by hand. Mode_0 stays active
        // too, so this case also shows that none of its characters reacts to mode 1's button.
        if (c.mode == 1) {
            object("Mode_1").setActive(true);
            game().ActiveModeIndex = 1;
        }
        game().OnClickSoundsBtn(c.slot);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(channel(j).isPlaying(), j == c.slot) << j;
        EXPECT_EQ(channel(c.slot).clip.name, c.clip);
        for (const char* name : {"Bear", "Bunny", "Cat"}) {
            // Characters of an inactive mode are left out, as Cat is in the first two cases.
            if (!object(name).activeInHierarchy()) continue;
            const bool dances = c.dancer && std::string(c.dancer) == name;
            EXPECT_EQ(animator(name).getBool("dance"), dances) << name;
        }
        // Must also cope with the empty character entry when the mode is 1.
        game().StopAnimators(c.mode);
        for (const char* name : {"Bear", "Bunny", "Cat"}) {
            if (object(name).activeInHierarchy()) {
                EXPECT_FALSE(animator(name).getBool("dance")) << name;
            }
        }
    }
}

TEST_F(ModePlayer, TheFingerEffectFollowsAHeldPointerInTheWorldAndStopsWhenLifted) {
    open("Sounds");
    mb::ParticleEmitter& touch = *object("Touch").getComponent<mb::ParticleEmitter>();
    EXPECT_FALSE(touch.isPlaying());
    pointer(true, {960 + 108, 540 - 216});  // a world unit is 108 pixels with the default camera
    EXPECT_TRUE(touch.isPlaying());
    mb::Vec3 at = touch.transform().position();
    // The point is 108 pixels right of the centre and 216 below it, which makes 1 and -2 world
    // units; z is 0 although the camera stands at -10.
    EXPECT_NEAR(at.x, 1, 1e-4);
    EXPECT_NEAR(at.y, -2, 1e-4);
    EXPECT_EQ(at.z, 0);
    pointer(true, {960, 540});
    at = touch.transform().position();
    EXPECT_NEAR(at.x, 0, 1e-4);
    EXPECT_NEAR(at.y, 0, 1e-4);
    pointer(false, {960, 540});
    EXPECT_FALSE(touch.isPlaying());
}

TEST_F(ModePlayer, PlayGivesAChannelItsClipOnlyWhenItHoldsAnother) {
    open("Piano");
    mb::AudioChannel& piece = channel(0);
    game().PlaySounds(0);
    seconds(1);
    // Paused rather than stopped, so the position is kept and a second call can show whether it
    // resumes.
    piece.pause();
    game().PlaySounds(0);
    EXPECT_NEAR(piece.position(), 1, 0.02) << "the same clip resumes";
    game().ActiveModeIndex = 1;
    // Paused again with song_a still in it, so that resuming by mistake would show as a position
    // near 1 instead of 0.
    piece.pause();
    game().PlaySounds(0);
    EXPECT_EQ(piece.clip.name, "song_b");
    EXPECT_EQ(piece.position(), 0) << "another clip starts from its beginning";
    // The scene has three channels, slots 0 to 2; an index beyond them must leave the playing
    // piece untouched.
    game().PlaySounds(7);  // no such slot: nothing happens
    EXPECT_TRUE(piece.isPlaying());
}

}  // namespace
