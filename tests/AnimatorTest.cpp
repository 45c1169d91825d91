/*
 * Tests the Animator as a state machine described in JSON: parameters are set from code, frames
 * are stepped, and the current state and its clip time are compared with what the transitions
 * should give. Most tests share the Dancer scene; the table-driven ones assemble a small scene for
 * each row. Changes to parameters take effect when a frame is stepped, so tests set a value, step,
 * and only then look. Clip is a probe component that records when clip events reach it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/Animator.h"

namespace {

// Receives clip events: writes the frame of each call.
class Clip : public mb::Component {
public:
    // Publishes the method under the name that the "op" field of a clip event refers to.
    static void describe(mb::ClassBuilder<Clip>& c) { c.op("Hit", &Clip::Hit); }
    std::vector<std::uint64_t> hits;
    // Frames are counted from the new engine's start, so the first step after loading is frame 1.
    void Hit() { hits.push_back(engine().time().frame); }
};

// The transitions to Fast and Jump name no source state and so can be taken from Idle as well as
// others. Jump is the one clip without a loop, and it leaves by reaching its end instead of by a
// condition.
const char* kDancer = R"({"objects": [{"name": "Dancer", "components": [
  {"type": "Animator", "entry": "Idle",
   "parameters": [{"name": "dance", "type": "bool"}, {"name": "tempo", "type": "float"},
                  {"name": "Jump", "type": "trigger"}],
   "states": [{"name": "Idle", "length": 1, "loop": true},
              {"name": "Dance", "length": 1, "loop": true},
              {"name": "Fast", "length": 1, "loop": true},
              {"name": "Jump", "length": 0.5}],
   "transitions": [
     {"from": "Idle", "to": "Dance", "when": [{"param": "dance", "test": "true"}]},
     {"from": "Dance", "to": "Idle", "when": [{"param": "dance", "test": "false"}]},
     {"to": "Fast", "when": [{"param": "tempo", "test": "greater", "value": 2}]},
     {"from": "Fast", "to": "Idle", "when": [{"param": "tempo", "test": "less", "value": 1}]},
     {"to": "Jump", "when": [{"param": "Jump", "test": "trigger"}]},
     {"from": "Jump", "to": "Idle", "atEnd": true}]}]}]})";

class AnimatorTest : public EngineTest {
protected:
    // Registered before any scene is loaded, since scene files refer to the component by this
    // name.
    AnimatorTest() { registry.add<Clip>("Clip"); }
    // Builds a new engine on each call, so a reference from an earlier call must not be used
    // afterwards.
    mb::Animator& dancer() {
        makeEngine();
        loadScene(kDancer);
        return *object("Dancer").getComponent<mb::Animator>();
    }
};

TEST_F(AnimatorTest, BoolAndFloatParametersDriveTransitions) {
    mb::Animator& a = dancer();
    frames(1);
    EXPECT_EQ(a.currentState(), "Idle");
    a.setBool("dance", true);
    EXPECT_TRUE(a.getBool("dance"));
    frames(1);
    EXPECT_EQ(a.currentState(), "Dance");
    a.setBool("dance", false);
    frames(1);
    EXPECT_EQ(a.currentState(), "Idle");

    a.setFloat("tempo", 2);
    frames(1);
    EXPECT_EQ(a.currentState(), "Idle") << "greater than 2 only";
    // Just above the limit: the condition is strict, and exactly 2 did not move the state.
    a.setFloat("tempo", 2.5f);
    EXPECT_FLOAT_EQ(a.getFloat("tempo"), 2.5f);
    frames(1);
    EXPECT_EQ(a.currentState(), "Fast");
    a.setFloat("tempo", 0.5f);
    frames(1);
    EXPECT_EQ(a.currentState(), "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatTakesIt) {
    mb::Animator& a = dancer();
    a.setTrigger("Jump");
    EXPECT_TRUE(a.triggerSet("Jump"));
    frames(1);
    EXPECT_EQ(a.currentState(), "Jump");
    EXPECT_FALSE(a.triggerSet("Jump"));
    // Half a second is 30 frames at 60 a second. After 28 frames the clip is still running; three
    // more carry it past the end, with a frame to spare on either side for rounding.
    frames(28);
    EXPECT_EQ(a.currentState(), "Jump") << "waits for the half-second clip's end";
    frames(3);
    EXPECT_EQ(a.currentState(), "Idle");
    frames(5);
    EXPECT_EQ(a.currentState(), "Idle") << "a consumed trigger does not fire again";

    a.setTrigger("Jump");
    // Set and withdrawn without a frame in between, so no transition gets to see the trigger.
    a.resetTrigger("Jump");
    frames(1);
    EXPECT_EQ(a.currentState(), "Idle");
    // Counts the calls to setTrigger: one that was consumed and one that was reset. Neither
    // outcome lowers the number.
    EXPECT_EQ(a.triggerCount("Jump"), 2);
}

TEST_F(AnimatorTest, SpeedScalesClipTime) {
    mb::Animator& a = dancer();
    a.speed = 2;
    a.setTrigger("Jump");
    frames(1);
    // At double speed the half-second clip lasts 15 frames: still playing after these 13, over
    // after three more.
    frames(13);
    EXPECT_EQ(a.currentState(), "Jump");
    frames(3);
    EXPECT_EQ(a.currentState(), "Idle") << "the half-second clip ended in about a quarter second";
    const float before = a.stateTime();
    frames(6);
    // 6 frames of 1/60 second at speed 2 add 0.2 seconds of clip time.
    EXPECT_NEAR(a.stateTime() - before, 0.2f, 1e-4);
}

TEST_F(AnimatorTest, DisableThenEnableRestartsFromTheEntryState) {
    for (const bool viaObject : {false, true}) {
        SCOPED_TRACE(viaObject ? "object hidden and shown" : "animator disabled and enabled");
        mb::Animator& a = dancer();
        a.setBool("dance", true);
        seconds(0.5);
        ASSERT_EQ(a.currentState(), "Dance");
        if (viaObject) {
            a.gameObject().setActive(false);
            a.gameObject().setActive(true);
        } else {
            a.setEnabled(false);
            frames(3);
            a.setEnabled(true);
        }
        // Checked before another frame is stepped, so the return to the entry state must come from
        // the enabling itself, and no transition can hide it.
        EXPECT_EQ(a.currentState(), "Idle");
        EXPECT_FLOAT_EQ(a.stateTime(), 0);
    }
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStill) {
    mb::Animator& a = dancer();
    seconds(0.25);
    a.setEnabled(false);
    // The parameter is set while the animator is off; no transition may follow from it, and the
    // clip time must stay at a quarter second.
    a.setBool("dance", true);
    seconds(0.5);
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_NEAR(a.stateTime(), 0.25f, 1e-3);
}

// One row of the clip event table: where the event sits in a one-second clip, how the clip is
// played, and the frames in which the call is due.
struct EventCase {
    const char* what;
    float time;
    bool loop;
    float speed;
    std::vector<std::uint64_t> frames;  // over three seconds at 60 frames a second
};

TEST_F(AnimatorTest, ClipEventCallsAnOperationOnTheSameObjectAtItsMarkedTime) {
    // Expected frames are the event's distance from the playing start times 60, plus 60 for each
    // further loop. Backwards play starts at the clip's end: an event at 0.25 is 0.75 seconds
    // away, so it is due at frame 45, then 105 and 165.
    const std::vector<EventCase> cases = {
        {"at the start", 0, false, 1, {1}},
        {"midway", 0.5f, false, 1, {30}},
        {"at the end", 1, false, 1, {60}},
        {"midway of a looping clip", 0.5f, true, 1, {30, 90, 150}},
        {"at the start of a looping clip", 0, true, 1, {1, 61, 121}},
        {"played backwards from its end", 1, false, -1, {1}},
        {"looping backwards", 0.25f, true, -1, {45, 105, 165}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        makeEngine();
        const std::string state = std::string(R"({"name": "Play", "length": 1, "loop": )") +
                                  (c.loop ? "true" : "false") + R"(, "events": [{"time": )" +
                                  std::to_string(c.time) + R"(, "op": "Hit"}]})";
        loadScene(R"({"objects": [
          {"name": "Dancer", "components": [{"type": "Animator", "speed": )" +
                  std::to_string(c.speed) + R"(, "states": [)" + state +
                  R"(]}, {"type": "Clip"}]},
          {"name": "Bystander", "components": [{"type": "Clip"}]}]})");
        seconds(3);
        std::vector<std::uint64_t> hits = object("Dancer").getComponent<Clip>()->hits;
        // A frame either way at a loop's seam is float rounding, not behaviour.
        EXPECT_EQ(hits.size(), c.frames.size());
        // The size check above does not stop the test, so the loop runs to the shorter length and
        // cannot read past either list.
        for (std::size_t i = 0; i < std::min(hits.size(), c.frames.size()); ++i)
            EXPECT_NEAR(static_cast<double>(hits[i]), static_cast<double>(c.frames[i]), 1);
        // The second object offers the same operation, which shows that an event stays on the
        // animator's own object.
        EXPECT_TRUE(object("Bystander").getComponent<Clip>()->hits.empty());
    }
}

// One row of the condition table; `moves` tells whether the transition from Idle to Go is taken.
struct ConditionCase {
    const char* test;
    const char* type;  // of the parameter
    float parameter;   // its value, or for a trigger 1 when fired
    float value;       // the condition's
    bool moves;
};

TEST_F(AnimatorTest, EachConditionTestDecidesTheTransition) {
    // Each test appears once where it holds and once where it does not. For greater and less the
    // failing row uses the limit itself, 2 against 2, to show that equality is not enough.
    const std::vector<ConditionCase> cases = {
        {"true", "bool", 1, 0, true},        {"true", "bool", 0, 0, false},
        {"false", "bool", 0, 0, true},       {"false", "bool", 1, 0, false},
        {"greater", "float", 2.5f, 2, true}, {"greater", "float", 2, 2, false},
        {"less", "float", 1.5f, 2, true},    {"less", "float", 2, 2, false},
        {"equals", "float", 2, 2, true},     {"equals", "float", 2.5f, 2, false},
        {"trigger", "trigger", 1, 0, true},  {"trigger", "trigger", 0, 0, false},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(std::string(c.test) + " with " + std::to_string(c.parameter));
        makeEngine();
        const std::string parameter = R"({"name": "p", "type": ")" + std::string(c.type) + R"("})";
        const std::string condition = R"({"param": "p", "test": ")" + std::string(c.test) +
                                      R"(", "value": )" + std::to_string(c.value) + "}";
        loadScene(R"({"objects": [{"name": "A", "components": [{"type": "Animator",
            "states": [{"name": "Idle"}, {"name": "Go"}], "parameters": [)" +
                  parameter + R"(], "transitions": [{"from": "Idle", "to": "Go", "when": [)" +
                  condition + "]}]}]}]}");
        mb::Animator& a = *object("A").getComponent<mb::Animator>();
        // Bool parameters go through setFloat too, with 1 for true and 0 for false. A trigger has
        // no value to set, so it is fired or left alone.
        if (std::string(c.type) != "trigger")
            a.setFloat("p", c.parameter);
        else if (c.parameter != 0)
            a.setTrigger("p");
        frames(1);
        EXPECT_EQ(a.currentState(), c.moves ? "Go" : "Idle");

        // The dump prints the texts the file gave.
        const mb::Data dumped = engine->dumpObject(object("A"));
        const mb::Data& fields = *dumped.find("components")->asArray()[0].find("fields");
        // The explicit reference return type matters: a returned copy would die at the end of the
        // statement and leave `when` dangling.
        auto first = [](const mb::Data& list) -> const mb::Data& { return list.asArray()[0]; };
        EXPECT_EQ(first(*fields.find("parameters")).find("type")->asString(), c.type);
        const mb::Data& when = *first(*fields.find("transitions")).find("when");
        // The test must come back as the word from the file, not as a number or an internal form.
        EXPECT_EQ(first(when).find("test")->asString(), c.test);
    }
}

}  // namespace
