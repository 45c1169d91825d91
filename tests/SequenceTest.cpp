#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/core/Overlay.h"

namespace {

// Writes the frame moments that sequences are measured against ("3 update", "3 overlay").
class Clock : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Clock>&) {}
    std::vector<std::string>* log = nullptr;
    std::function<void(Clock&)> onUpdate;

    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void onOverlay(mb::Overlay&) override { note("overlay"); }
    void note(const std::string& what) {
        log->push_back(std::to_string(engine().time().frame) + " " + what);
    }
};

template <class W>
mb::Sequence markResume(W wait, bool* begun, std::uint64_t* resumedAt) {
    *begun = true;
    co_await wait;
    *resumedAt = mb::engine().time().frame;
}

mb::Sequence everyWaitKind(Clock* clock, std::function<bool()> keepWaiting) {
    clock->note("begin");
    co_await mb::WaitForEndOfFrame{};
    clock->note("end of frame");
    co_await mb::NextFrame{};
    clock->note("next frame");
    co_await mb::WaitWhile{keepWaiting};
    clock->note("condition over");
}

// The token lives in the sequence's frame: it expires exactly when the frame is freed.
mb::Sequence holdToken(std::shared_ptr<int> token, bool* resumed) {
    co_await mb::WaitForSeconds{0.1f};
    *resumed = true;
    ++*token;
}

mb::Sequence hideOwnObject(Clock* clock) {
    clock->note("hiding");
    clock->gameObject().setActive(false);
    clock->note("still running");
    co_await mb::NextFrame{};
    clock->note("after the wait");
}

class SequenceTest : public EngineTest {
protected:
    Clock& makeClock(double fps = 60) {
        makeEngine(fps);
        Clock& c = engine->createObject("Clock").addComponent<Clock>();
        c.log = &log;
        return c;
    }
    std::vector<std::string> log;
};

struct WaitCase {
    const char* name;
    double fps;
    float timeScale;
    int startAfterFrames;
    std::function<mb::Sequence(bool*, std::uint64_t*)> make;
    std::uint64_t resumeFrame;
};

TEST_F(SequenceTest, EachWaitResumesOnTheFirstFrameThatReachesIt) {
    using mb::NextFrame, mb::WaitForSeconds, mb::WaitForSecondsRealtime;
    const std::vector<WaitCase> cases = {
        {"scaled seconds", 60, 1, 0,
         [](bool* b, std::uint64_t* r) { return markResume(WaitForSeconds{0.5f}, b, r); }, 30},
        {"scaled seconds between two frames", 30, 1, 0,
         [](bool* b, std::uint64_t* r) { return markResume(WaitForSeconds{0.25f}, b, r); }, 8},
        {"scaled seconds at half speed", 60, 0.5f, 0,
         [](bool* b, std::uint64_t* r) { return markResume(WaitForSeconds{0.5f}, b, r); }, 60},
        {"scaled seconds started mid-run", 60, 1, 10,
         [](bool* b, std::uint64_t* r) { return markResume(WaitForSeconds{0.5f}, b, r); }, 40},
        {"zero seconds still wait a frame", 60, 1, 0,
         [](bool* b, std::uint64_t* r) { return markResume(WaitForSeconds{0}, b, r); }, 1},
        {"real seconds at time scale 0", 60, 0, 0,
         [](bool* b, std::uint64_t* r) { return markResume(WaitForSecondsRealtime{0.5f}, b, r); },
         30},
        {"real seconds at half speed", 60, 0.5f, 0,
         [](bool* b, std::uint64_t* r) { return markResume(WaitForSecondsRealtime{0.5f}, b, r); },
         30},
        {"next frame", 60, 0, 5,
         [](bool* b, std::uint64_t* r) { return markResume(NextFrame{}, b, r); }, 6},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clock& clock = makeClock(c.fps);
        engine->setTimeScale(c.timeScale);
        frames(c.startAfterFrames);
        bool begun = false;
        std::uint64_t resumedAt = 0;
        clock.startSequence(c.make(&begun, &resumedAt));
        EXPECT_TRUE(begun) << "a sequence runs at once up to its first wait";
        while (resumedAt == 0 && engine->time().frame < 200) engine->step();
        EXPECT_EQ(resumedAt, c.resumeFrame);
    }
}

TEST_F(SequenceTest, ScaledWaitIsFrozenAtTimeScaleZero) {
    Clock& clock = makeClock();
    bool begun = false;
    std::uint64_t resumedAt = 0;
    clock.startSequence(markResume(mb::WaitForSeconds{0.5f}, &begun, &resumedAt));
    frames(15);
    engine->setTimeScale(0);
    frames(600);
    EXPECT_EQ(resumedAt, 0u);
    engine->setTimeScale(1);
    frames(20);
    EXPECT_EQ(resumedAt, 630u) << "the 15 frames still owed after the freeze";
}

TEST_F(SequenceTest, WaitsTakeTheirPlaceInTheFrame) {
    Clock& clock = makeClock();
    int conditionCalls = 0;
    auto keepWaiting = [&] {
        ++conditionCalls;
        return engine->time().frame < 5;
    };
    clock.onUpdate = [&](Clock& c) {
        if (engine->time().frame == 2) c.startSequence(everyWaitKind(&c, keepWaiting));
    };
    frames(7);
    const std::vector<std::string> expected = {
        "1 update", "1 overlay",                                        //
        "2 update", "2 begin",          "2 overlay", "2 end of frame",  //
        "3 update", "3 next frame",     "3 overlay",                    //
        "4 update", "4 overlay",                                        //
        "5 update", "5 condition over", "5 overlay",                    //
        "6 update", "6 overlay",                                        //
        "7 update", "7 overlay"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(conditionCalls, 3) << "tested at once in frame 3, then in frames 4 and 5";
    EXPECT_EQ(clock.runningSequences(), 0u);
}

TEST_F(SequenceTest, WaitWhileThatDoesNotHoldGoesOnAtOnce) {
    Clock& clock = makeClock();
    bool begun = false;
    std::uint64_t resumedAt = 99;
    clock.startSequence(markResume(mb::WaitWhile{[] { return false; }}, &begun, &resumedAt));
    EXPECT_EQ(resumedAt, 0u) << "resumed before any frame ran";
}

TEST_F(SequenceTest, InvokeAfterCallsOnceInScaledSeconds) {
    Clock& clock = makeClock();
    engine->setTimeScale(0.5f);
    std::vector<std::uint64_t> calledAt;
    clock.invokeAfter(0.25, [&] { calledAt.push_back(engine->time().frame); });
    clock.invokeAfter(0, [&] { calledAt.push_back(engine->time().frame); });
    frames(100);
    EXPECT_EQ(calledAt, (std::vector<std::uint64_t>{1, 30}));
}

TEST_F(SequenceTest, DelayedCallOfADestroyedComponentNeverRuns) {
    Clock& clock = makeClock();
    bool called = false;
    clock.invokeAfter(0.1, [&] { called = true; });
    engine->destroy(clock);
    frames(30);
    EXPECT_FALSE(called);
}

TEST_F(SequenceTest, SequenceDiesWithItsComponentOrObject) {
    for (const bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "object destroyed" : "component destroyed");
        Clock& clock = makeClock();
        auto token = std::make_shared<int>(0);
        std::weak_ptr<int> frameAlive = token;
        bool resumed = false;
        clock.startSequence(holdToken(std::move(token), &resumed));
        if (wholeObject)
            engine->destroy(clock.gameObject());
        else
            engine->destroy(clock);
        frames(30);
        EXPECT_FALSE(resumed);
        EXPECT_TRUE(frameAlive.expired()) << "the sequence's frame was freed";
        EXPECT_EQ(engine->find("Clock") != nullptr, !wholeObject);
    }
}

TEST_F(SequenceTest, HidingStopsSequencesForGood) {
    for (const bool hideParent : {false, true}) {
        SCOPED_TRACE(hideParent ? "parent hidden" : "own object hidden");
        makeEngine();
        mb::GameObject& parent = engine->createObject("Parent");
        mb::GameObject& child = engine->createObject("Child", &parent.transform());
        Clock& clock = child.addComponent<Clock>();
        clock.log = &log;
        auto token = std::make_shared<int>(0);
        std::weak_ptr<int> frameAlive = token;
        bool resumed = false;
        clock.startSequence(holdToken(std::move(token), &resumed));
        (hideParent ? parent : child).setActive(false);
        engine->step();
        (hideParent ? parent : child).setActive(true);
        frames(30);
        EXPECT_FALSE(resumed);
        EXPECT_EQ(clock.runningSequences(), 0u);
        EXPECT_TRUE(frameAlive.expired());
    }
}

TEST_F(SequenceTest, HiddenObjectRunsNoNewSequence) {
    Clock& clock = makeClock();
    clock.gameObject().setActive(false);
    bool begun = false;
    std::uint64_t resumedAt = 0;
    clock.startSequence(markResume(mb::NextFrame{}, &begun, &resumedAt));
    EXPECT_FALSE(begun);
    EXPECT_EQ(clock.runningSequences(), 0u);
}

TEST_F(SequenceTest, SequenceThatHidesItsObjectRunsToItsNextWait) {
    Clock& clock = makeClock();
    clock.startSequence(hideOwnObject(&clock));
    clock.gameObject().setActive(true);
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"0 hiding", "0 still running", "1 update", "1 overlay",
                                             "2 update", "2 overlay", "3 update", "3 overlay"}));
}

}  // namespace
