#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/ParticleEmitter.h"
#include "modes/Destroyer.h"
#include "modes/Klavishi.h"

namespace {

// Three keys side by side, 100 pixels wide, on a canvas; key 0 is centred at (860, 540).
const char* kKeys = R"({"objects":[
    {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"Keyboard","rect":{"size":[300,200]},"components":[{"type":"UiImage"}],"children":[
            {"name":"Key_0","position":[-100,0],"rect":{"size":[100,200]},"components":[{"type":"UiImage"},
                {"type":"Klavishi","particle":"Canvas/Keyboard/Key_0/Sparkle"}],"children":[
                {"name":"Sparkle","position":[0,50],"rotation":30,"components":[{"type":"ParticleEmitter","duration":0.8}]}]},
            {"name":"Key_1","position":[0,0],"rect":{"size":[100,200]},"components":[{"type":"UiImage"},
                {"type":"Klavishi","particle":"Canvas/Keyboard/Key_1/Sparkle"}],"children":[
                {"name":"Sparkle","components":[{"type":"ParticleEmitter","duration":0.8}]}]},
            {"name":"Key_2","position":[100,0],"rect":{"size":[100,200]},"components":[{"type":"UiImage"},
                {"type":"Klavishi"}]}]}]}]})";

class PianoKeys : public EngineTest {
protected:
    void SetUp() override {
        makeEngine();
        loadScene(kKeys);
        frames(1);
    }
    // The effect copies living on a key.
    int copiesOn(const std::string& key) {
        int n = 0;
        for (const auto& child : object(key).transform().children())
            if (child->getComponent<mb::Destroyer>()) ++n;
        return n;
    }
    mb::ParticleEmitter& effect(const std::string& key) {
        return *object(key).transform().child(0)->gameObject().getComponent<mb::ParticleEmitter>();
    }
    void finger(bool down, float x) {
        engine->input().setPointer(down, {x, 540});
        engine->step();
    }
    // Runs frames until `at` seconds after `from`.
    void runTo(double from, double at) { seconds(at - (engine->time().time - from)); }
};

TEST_F(PianoKeys, AFingerRestingOnAKeySparklesEveryHalfSecondAndEachCopyLivesTwoSeconds) {
    finger(true, 860);
    const double touched = engine->time().time;
    EXPECT_TRUE(effect("Key_0").isPlaying()) << "the key's own effect plays at once";
    EXPECT_EQ(copiesOn("Key_0"), 0);

    // Lifted at 1.2 s; copies appear at 0.5, 1.0 and 1.5 s (the last after the finger left) and
    // each goes 2 seconds after its first frame.
    std::vector<std::pair<double, int>> expected = {{0.48, 0}, {0.5, 1},  {0.98, 1}, {1.0, 2},
                                                    {1.2, 2},  {1.48, 2}, {1.5, 3},  {2.5, 3}};
    for (const auto& [t, copies] : expected) {
        runTo(touched, t);
        if (t == 1.2) finger(false, 860);
        EXPECT_EQ(copiesOn("Key_0"), copies) << "at " << t << " s";
    }
    // A copy's first frame is the one after it appeared.
    const double oneFrame = engine->fixedStep();
    for (const double gone : {2.5, 3.0, 3.5}) {
        runTo(touched, gone);
        const int left = copiesOn("Key_0");
        runTo(touched, gone + oneFrame);
        EXPECT_EQ(copiesOn("Key_0"), left - 1) << "a copy goes 2 s after its first frame, " << gone;
    }
    EXPECT_EQ(copiesOn("Key_0"), 0);
    runTo(touched, 5);
    EXPECT_EQ(copiesOn("Key_0"), 0) << "no more once the finger has gone";
}

TEST_F(PianoKeys, ACopyStandsOnTheKeyUnturnedAndPlaysItsEffect) {
    finger(true, 860);
    finger(false, 860);
    seconds(0.5);
    ASSERT_EQ(copiesOn("Key_0"), 1) << "a short tap still leaves one copy";
    mb::GameObject& copy = object("Key_0").transform().child(1)->gameObject();
    EXPECT_EQ(copy.transform().parent(), &object("Key_0").transform());
    const mb::Vec3 key = object("Key_0").transform().position(), at = copy.transform().position();
    EXPECT_NEAR(at.x, key.x, 1e-4);
    EXPECT_NEAR(at.y, key.y, 1e-4);
    EXPECT_NEAR(copy.transform().rotation(), 0, 1e-4);
    EXPECT_TRUE(copy.getComponent<mb::ParticleEmitter>()->isPlaying());
}

TEST_F(PianoKeys, ReenteringWithinHalfASecondRunsTwoSequencesAndKeepsThePlayingEffect) {
    finger(true, 860);
    seconds(0.2);
    finger(true, 960);  // onto key 1 and back
    finger(true, 860);
    EXPECT_EQ(effect("Key_0").timesPlayed(), 1) << "still playing: not restarted";
    EXPECT_EQ(object("Key_0").getComponent<mb::Klavishi>()->runningSequences(), 2u);
    seconds(1.45);
    // Both sequences spawn every half second while the finger stays: at 0.5, 1.0 and 1.5 s after
    // the first touch, and at about 0.73 and 1.23 s.
    EXPECT_EQ(copiesOn("Key_0"), 5);
}

TEST_F(PianoKeys, AFingerSlidingAcrossTheKeysSparklesEachOnItsOwnSchedule) {
    finger(true, 860);
    seconds(0.1);
    finger(true, 960);
    EXPECT_TRUE(effect("Key_1").isPlaying());
    seconds(0.1);
    finger(true, 1060);  // key 2 has no effect: it plays and spawns nothing
    finger(false, 1060);
    seconds(0.3);
    EXPECT_EQ(copiesOn("Key_0"), 1) << "0.5 s after the finger reached key 0";
    EXPECT_EQ(copiesOn("Key_1"), 0);
    seconds(0.1);
    EXPECT_EQ(copiesOn("Key_1"), 1) << "0.5 s after the finger reached key 1";
    EXPECT_EQ(copiesOn("Key_2"), 0);
    seconds(1);
    EXPECT_EQ(copiesOn("Key_0"), 1);
    EXPECT_EQ(copiesOn("Key_1"), 1);
}

}  // namespace
