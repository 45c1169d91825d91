/*
 * Plays small scenes written as JSON through the engine and checks how moving scenery and tappable
 * objects behave from frame to frame. The first tests let a scrolling layer run, wrap its tiles,
 * pause, and stop with a full item bar. The others send taps, clip events and direct requests
 * through one component, which passes them on to an Animator or to a separate particle effect.
 * Each test makes its engine before loading its scene, and the scrolling tests fix the frame rate
 * so that the distance per step is known.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "flow/SplashScreen.h"
#include "host/components/Animator.h"
#include "host/components/ParticleEmitter.h"
#include "host/components/UiImage.h"
#include "minigames/UiItem.h"
#include "modes/AnimEventManager.h"
#include "modes/Parallax.h"

namespace {

class AnimatedObjects : public EngineTest {};

// The layer itself moves, while its two tiles keep their local places, 21 units apart, until a
// wrap. The order of the children tells which tile is first.
const char* kLayer = R"({"objects":[
    {"name":"Layer","components":[{"type":"Parallax","speed":3}],"children":[
        {"name":"Left","position":[0,0,0]},
        {"name":"Right","position":[21,0,0]}]}]})";

TEST_F(AnimatedObjects, ParallaxWrapsItsFirstTileOnceItHasMovedTheWrapDistance) {
    makeEngine(10);  // speed 3 at 10 frames per second: 0.3 units a frame
    loadScene(kLayer);
    mb::Transform& layer = object("Layer").transform();
    frames(1);
    EXPECT_NEAR(layer.localPosition().x, -0.3f, 1e-5f);

    int wraps = 0;
    mb::Vec3 saved{0, 0, 0};
    // One frame has already run, so the loop ends at frame 150. At 0.3 units a frame, 21 units
    // take about 70 frames, which puts the wraps near frames 70 and 140.
    for (int frame = 2; frame <= 150; ++frame) {
        const std::string firstBefore = layer.firstChild()->gameObject().name();
        engine->step();
        // A wrap also moves the first tile behind the other in child order, so a new name at the
        // front gives it away.
        const bool wrapped = layer.firstChild()->gameObject().name() != firstBefore;
        const float moved = mb::distance(saved, layer.localPosition());
        // Wraps exactly in the frames in which it has moved 21 units or more since the last one.
        ASSERT_EQ(wrapped, moved >= 21.0f) << "frame " << frame;
        if (!wrapped) continue;
        ++wraps;
        // The next distance counts from where the layer really stood at this wrap, overshoot
        // included, not from a multiple of 21.
        saved = layer.localPosition();
        // The tile that jumped 42 units now lies 21 units right of the other: no gap.
        const float left = layer.child(0)->localPosition().x,
                    right = layer.child(1)->localPosition().x;
        // At the first wrap Left goes from 0 to 42 with Right at 21; at the second Right goes from
        // 21 to 63 with Left at 42.
        EXPECT_FLOAT_EQ(right - left, 21.0f);
    }
    EXPECT_EQ(wraps, 2);  // 150 frames move 45 units: wraps near 21 and 42
}

TEST_F(AnimatedObjects, ADisabledLayerStandsStillAndResumesFromTheSamePlace) {
    makeEngine(10);
    loadScene(kLayer);
    mb::GameObject& layer = object("Layer");
    frames(5);
    layer.getComponent<mb::Parallax>()->setEnabled(false);
    const float x = layer.transform().localPosition().x;
    frames(5);
    EXPECT_EQ(layer.transform().localPosition().x, x);
    layer.getComponent<mb::Parallax>()->setEnabled(true);
    frames(1);
    // One step of 0.3 and no more: the five frames spent disabled are not caught up.
    EXPECT_NEAR(layer.transform().localPosition().x, x - 0.3f, 1e-5f);
}

TEST_F(AnimatedObjects, InAMiniGameEveryLayerStopsOnceTheItemBarIsFull) {
    makeEngine(10);
    loadScene(R"({"objects":[
        {"name":"Layer","components":[{"type":"Parallax","speed":3}],"children":[{"name":"Left"}]},
        {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
            {"name":"Slot","components":[{"type":"UiItem","fillImgs":["Canvas/Slot/Back","Canvas/Slot/Fill"]}],"children":[
                {"name":"Back","rect":{},"components":[{"type":"UiImage","fillAmount":1}]},
                {"name":"Fill","rect":{},"components":[{"type":"UiImage","fillAmount":0.5}]}]}]},
        {"name":"Game","components":[{"type":"MiniGamesManager","itemsUi":["Canvas/Slot"]}]}]})",
              "MiniGame_4");
    mb::Transform& layer = object("Layer").transform();
    frames(3);
    EXPECT_LT(layer.localPosition().x, 0);
    // The layer moved while Back was full and Fill only half, so Fill reaching 1 is what completes
    // the bar. The position is read before the next step, so the layer must stand still from the
    // very first frame after this.
    object("Fill").getComponent<mb::UiImage>()->setFillAmount(1);
    const float x = layer.localPosition().x;
    frames(10);
    EXPECT_EQ(layer.localPosition().x, x);
}

// FOR_PARTICLE makes this invalid JSON until character() replaces it. The dance clip calls
// StopAction at its end, one second in, which clears the dance flag and so opens the transition
// back to wave.
const char* kCharacter = R"({"objects":[
    {"name":"Sparkle","components":[{"type":"ParticleEmitter","duration":5}]},
    {"name":"Bear","components":[
        {"type":"HitBox","size":[2,2]},
        {"type":"Animator","entry":"wave","states":[
            {"name":"wave","length":2},{"name":"dance","length":1,"events":[{"time":1,"op":"StopAction"}]}],
         "parameters":[{"name":"dance","type":"bool"}],
         "transitions":[{"from":"wave","to":"dance","when":[{"param":"dance"}]},
                        {"from":"dance","to":"wave","when":[{"param":"dance","test":"false"}]}]},
        {"type":"AnimEventManager","forParticle":FOR_PARTICLE,"particle":"Sparkle"}]}]})";

std::string character(bool forParticle) {
    std::string s = kCharacter;
    // 12 is the length of FOR_PARTICLE and has to change along with that word.
    s.replace(s.find("FOR_PARTICLE"), 12, forParticle ? "true" : "false");
    return s;
}

// The bear stands at the world origin, under the middle of the screen.
void tapMiddle(mb::Engine& e) {
    // Press and release get a step each, so a tap takes two frames.
    e.input().setPointer(true, {960, 540});
    e.step();
    e.input().setPointer(false, {960, 540});
    e.step();
}

TEST_F(AnimatedObjects, ATapRestartsTheAnimationOrPlaysTheParticle) {
    for (bool forParticle : {false, true}) {
        SCOPED_TRACE(forParticle);
        // A new engine for each pass starts the wave clip from 0 again, with no effect playing
        // from the pass before.
        makeEngine();
        loadScene(character(forParticle));
        mb::Animator& animator = *object("Bear").getComponent<mb::Animator>();
        mb::ParticleEmitter& sparkle = *object("Sparkle").getComponent<mb::ParticleEmitter>();
        seconds(1);
        ASSERT_NEAR(animator.stateTime(), 1.0f, 0.02f);
        tapMiddle(*engine);
        if (forParticle) {
            // The animation goes on undisturbed.
            EXPECT_TRUE(sparkle.isPlaying());
            EXPECT_GT(animator.stateTime(), 1.0f);
        } else {
            EXPECT_FALSE(sparkle.isPlaying());
            EXPECT_EQ(animator.currentState(), "wave");
            // The steps of the tap may already have advanced the restarted clip, so this allows a
            // little time instead of asking for exactly 0.
            EXPECT_LT(animator.stateTime(), 0.05f);
        }
    }
}

TEST_F(AnimatedObjects, AnimationRequestsReachTheObject) {
    makeEngine();
    loadScene(character(false));
    mb::GameObject& bear = object("Bear");
    mb::Animator& animator = *bear.getComponent<mb::Animator>();
    mb::AnimEventManager& events = *bear.getComponent<mb::AnimEventManager>();
    mb::ParticleEmitter& sparkle = *object("Sparkle").getComponent<mb::ParticleEmitter>();

    events.StartParticle();
    EXPECT_TRUE(sparkle.isPlaying());
    events.StopParticle();
    EXPECT_FALSE(sparkle.isPlaying());

    // The dance clip's own event ends the dance; setting it again dances again.
    animator.setBool("dance", true);
    frames(2);
    EXPECT_EQ(animator.currentState(), "dance");
    // 1.1 seconds outlast the one-second dance, so its closing event has fired and the animator is
    // back in wave without the test clearing the flag.
    seconds(1.1);
    EXPECT_FALSE(animator.getBool("dance"));
    EXPECT_EQ(animator.currentState(), "wave");
    animator.setBool("dance", true);
    frames(2);
    EXPECT_EQ(animator.currentState(), "dance");

    events.StopAnimator();
    const float t = animator.stateTime();
    frames(10);
    EXPECT_FALSE(animator.enabled());
    EXPECT_EQ(animator.stateTime(), t);  // frozen in its pose

    // The flag is static and outlives engines and tests, so it is cleared first; a value left over
    // from elsewhere could otherwise satisfy the check.
    mb::SplashScreen::splashScreenAnimEnd = false;
    events.SplashScreenEnd();
    EXPECT_TRUE(mb::SplashScreen::splashScreenAnimEnd);
}

TEST_F(AnimatedObjects, AnObjectWithoutParticleIgnoresParticleRequestsAndTaps) {
    makeEngine();
    // The rock has neither a particle nor an Animator, so each request below finds nothing to act
    // on and has to return quietly.
    loadScene(R"({"objects":[{"name":"Rock","components":[
        {"type":"HitBox","size":[2,2]},{"type":"AnimEventManager","forParticle":true}]}]})");
    mb::AnimEventManager& events = *object("Rock").getComponent<mb::AnimEventManager>();
    events.StartParticle();
    events.StopParticle();
    events.StopAction();
    events.StopAnimator();
    tapMiddle(*engine);  // reaches the component: it must skip the missing effect, not crash
    EXPECT_TRUE(object("Rock").activeInHierarchy());
}

}  // namespace
