/*
 * Runs coroutine sequences on an engine that the tests step frame by frame, and compares the
 * frames in which they resume with frames worked out by hand. Clock and Stepper are components
 * that log lines of the form "frame what"; sequences write through the same log, so one list shows
 * how callbacks and sequences interleave. A test makes an engine, adds the component, points it at
 * a log, starts the sequences and then steps. Shared tokens held in coroutine frames and watched
 * through weak pointers show when a stopped sequence is freed.
 */
#include <cstdint>
#include <functional>
#include <map>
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
    // Points at a list the test owns; it has to be set before the first frame, since note writes
    // straight through it.
    std::vector<std::string>* log = nullptr;
    std::function<void(Clock&)> onUpdate;

    // The line is noted before onUpdate runs, so a sequence started in the hook logs after the
    // "update" of the same frame.
    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void onOverlay(mb::Overlay&) override { note("overlay"); }
    void note(const std::string& what) {
        log->push_back(std::to_string(engine().time().frame) + " " + what);
    }
};

// Sets begun before the wait and resumedAt after it, which tells a sequence that never started
// from one that still waits. The coroutine frame holds its own copy of wait, but only a reference
// to the engine and plain pointers to the results: these must outlive the sequence.
template <class W>
mb::Sequence markResume(const mb::Engine& engine, W wait, bool* begun, std::uint64_t* resumedAt) {
    *begun = true;
    co_await wait;
    *resumedAt = engine.time().frame;
}

// Goes through an end-of-frame, a next-frame and a condition wait in turn; each note carries the
// frame in which that wait let go.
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
    // At 60 fps this is 6 frames, so the 30 frames the tests run afterwards would show a sequence
    // that was still alive.
    co_await mb::WaitForSeconds{0.1f};
    *resumed = true;
    ++*token;
}

// Hides the object from inside its own running sequence. A coroutine gives up control only at a
// co_await, so the second note is still written; the last one must not turn up in the log.
mb::Sequence hideOwnObject(Clock* clock) {
    clock->note("hiding");
    clock->gameObject().setActive(false);
    clock->note("still running");
    co_await mb::NextFrame{};
    clock->note("after the wait");
}

class SequenceTest : public EngineTest {
protected:
    // Makes a new engine on each call, so a test can call it once per case; a Clock from an
    // earlier call belongs to the engine before and must not be used again. The log is the
    // fixture's and keeps growing over such calls.
    Clock& makeClock(double fps = 60) {
        makeEngine(fps);
        Clock& c = engine->createObject("Clock").addComponent<Clock>();
        c.log = &log;
        return c;
    }
    std::vector<std::string> log;
};

using MakeSequence = std::function<mb::Sequence(const mb::Engine&, bool*, std::uint64_t*)>;

// A case's sequence: it waits for `wait` as markResume does.
template <class W>
MakeSequence resumeAfter(W wait) {
    // The engine comes in as a parameter because the table of cases is built before any case's
    // engine exists. The wait is copied into the closure and from there into the sequence.
    return [wait](const mb::Engine& e, bool* begun, std::uint64_t* resumedAt) {
        return markResume(e, wait, begun, resumedAt);
    };
}

struct WaitCase {
    const char* name;
    double fps;
    float timeScale;
    int startAfterFrames;
    MakeSequence make;
    std::uint64_t resumeFrame;
};

TEST_F(SequenceTest, EachWaitResumesOnTheFirstFrameThatReachesIt) {
    using mb::NextFrame, mb::WaitForSeconds, mb::WaitForSecondsRealtime;
    // A scaled wait lasts seconds * fps / timeScale frames, rounded up: 0.25 s at 30 fps is 7.5,
    // so 8, and 0.5 s at half speed and 60 fps is 60. Real-time waits leave the scale out.
    // resumeFrame counts from the engine's start, so beginning after 10 frames gives 10 + 30 = 40.
    const std::vector<WaitCase> cases = {
        {"scaled seconds", 60, 1, 0, resumeAfter(WaitForSeconds{0.5f}), 30},
        {"scaled seconds between two frames", 30, 1, 0, resumeAfter(WaitForSeconds{0.25f}), 8},
        {"scaled seconds at half speed", 60, 0.5f, 0, resumeAfter(WaitForSeconds{0.5f}), 60},
        {"scaled seconds started mid-run", 60, 1, 10, resumeAfter(WaitForSeconds{0.5f}), 40},
        {"zero seconds still wait a frame", 60, 1, 0, resumeAfter(WaitForSeconds{0}), 1},
        {"real seconds at time scale 0", 60, 0, 0, resumeAfter(WaitForSecondsRealtime{0.5f}), 30},
        {"real seconds at half speed", 60, 0.5f, 0, resumeAfter(WaitForSecondsRealtime{0.5f}), 30},
        {"next frame", 60, 0, 5, resumeAfter(NextFrame{}), 6},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clock& clock = makeClock(c.fps);
        engine->setTimeScale(c.timeScale);
        frames(c.startAfterFrames);
        bool begun = false;
        // Zero doubles as "not resumed yet", since the rows expect frame 1 or later. The limit of
        // 200 frames below ends a wait that never resumes, and the comparison then fails.
        std::uint64_t resumedAt = 0;
        clock.startSequence(c.make(*engine, &begun, &resumedAt));
        EXPECT_TRUE(begun) << "a sequence runs at once up to its first wait";
        while (resumedAt == 0 && engine->time().frame < 200) engine->step();
        EXPECT_EQ(resumedAt, c.resumeFrame);
    }
}

TEST_F(SequenceTest, ScaledWaitIsFrozenAtTimeScaleZero) {
    Clock& clock = makeClock();
    bool begun = false;
    std::uint64_t resumedAt = 0;
    clock.startSequence(markResume(*engine, mb::WaitForSeconds{0.5f}, &begun, &resumedAt));
    frames(15);
    engine->setTimeScale(0);
    // The wait needs 30 frames at 60 fps. 15 pass before the freeze, the 600 frozen ones add
    // nothing, and the other 15 end at 15 + 600 + 15 = 630.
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
    // Within a frame the order is update, then sequences waiting for a frame or a condition, then
    // the overlay, then end-of-frame waits. "2 begin" stands before the overlay because the
    // sequence is started inside update.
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
    // Starts at 99 because 0 is the expected result: only a write made in frame 0 can bring it
    // there.
    std::uint64_t resumedAt = 99;
    clock.startSequence(
        markResume(*engine, mb::WaitWhile{[] { return false; }}, &begun, &resumedAt));
    EXPECT_EQ(resumedAt, 0u) << "resumed before any frame ran";
}

TEST_F(SequenceTest, InvokeAfterCallsOnceInScaledSeconds) {
    Clock& clock = makeClock();
    engine->setTimeScale(0.5f);
    std::vector<std::uint64_t> calledAt;
    // 0.25 s at half speed takes half a real second, 30 frames at 60 fps. The zero delay is asked
    // for second but comes first, in frame 1 and not inside invokeAfter itself. Two entries after
    // 100 frames show that neither call repeats.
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
        // Moving the token makes the sequence's frame its sole owner, so frameAlive expires when
        // that frame is destroyed and not before.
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
        // One step hidden, then 30 frames shown again: a sequence that was merely paused would
        // resume there and set resumed.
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
    // Calling markResume runs none of its body; startSequence does that, and on a hidden object it
    // does not, so begun stays false.
    clock.startSequence(markResume(*engine, mb::NextFrame{}, &begun, &resumedAt));
    EXPECT_FALSE(begun);
    EXPECT_EQ(clock.runningSequences(), 0u);
}

TEST_F(SequenceTest, SequenceThatHidesItsObjectRunsToItsNextWait) {
    Clock& clock = makeClock();
    // Everything up to the first wait runs inside startSequence, hence the lines of frame 0.
    // Showing the object again brings back update and overlay in frames 1 to 3, but not the
    // sequence.
    clock.startSequence(hideOwnObject(&clock));
    clock.gameObject().setActive(true);
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"0 hiding", "0 still running", "1 update", "1 overlay",
                                             "2 update", "2 overlay", "3 update", "3 overlay"}));
}

// A component whose sequences write what they do ("3 inner ends"); the actions of a case run in
// its frame moment, before the frame's sequence step.
class Stepper : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Stepper>&) {}
    std::vector<std::string>* log = nullptr;
    // Keyed by frame number. update looks up the current frame, and as frame numbers grow, an
    // action runs at most once.
    std::map<std::uint64_t, std::function<void(Stepper&)>> actions;
    mb::SequenceHandle inner, outer;

    void update() override {
        auto it = actions.find(engine().time().frame);
        if (it != actions.end()) it->second(*this);
    }
    void note(const std::string& what) {
        log->push_back(std::to_string(engine().time().frame) + " " + what);
    }
};

// Every sequence of a case holds the token in its frame: it expires once every frame is freed.
using Token = std::shared_ptr<int>;

enum class Seconds { Scaled, Real };

// The unnamed Token is still copied into the coroutine frame and lives as long as the frame does.
// name is taken by value because a reference to the caller's temporary string would dangle after
// the first wait.
mb::Sequence timed(Stepper* s, std::string name, float seconds, Seconds clock, Token) {
    s->note(name + " begins");
    if (clock == Seconds::Scaled)
        co_await mb::WaitForSeconds{seconds};
    else
        co_await mb::WaitForSecondsRealtime{seconds};
    s->note(name + " ends");
}

mb::Sequence noWait(Stepper* s, std::string name, Token) {
    s->note(name + " runs through");
    co_return;
}

// Awaits its part, then waits a real tenth of a second before it ends.
mb::Sequence around(Stepper* s, std::string name, mb::Sequence part, Token) {
    s->note(name + " begins");
    // Moving the part into the await hands it over: it has no handle of its own and ends with the
    // whole. No frame is lost at the join, so the next note carries the frame in which the part
    // ended.
    co_await std::move(part);
    s->note(name + " goes on");
    co_await mb::WaitForSecondsRealtime{0.1f};
    s->note(name + " ends");
}

// Unlike around, this waits for a sequence that was started on its own. It goes on whether that
// sequence finished, was stopped or went away with its component.
mb::Sequence awaitHandle(Stepper* s, std::string name, mb::SequenceHandle awaited, Token) {
    s->note(name + " begins");
    co_await awaited;
    s->note(name + " goes on");
}

struct ComposeCase {
    const char* name;
    float timeScale;
    std::function<void(Stepper&, const Token&)> begin;  // before the first frame
    std::map<std::uint64_t, std::function<void(Stepper&)>> actions;
    std::vector<std::string> expected;
};

class SequenceComposeTest : public EngineTest {};

TEST_F(SequenceComposeTest, AwaitedSequencesRunToTheirEndOrStopWithTheirWhole) {
    using S = Stepper;
    // The engine runs at 10 fps, so a frame is 0.1 s. At half speed 0.3 scaled seconds take 6
    // frames, while the real tenth in around takes one frame at any scale: hence 6 and 7 in the
    // first case.
    const std::vector<ComposeCase> cases = {
        {"a part with scaled waits, at half speed",
         0.5f,
         [](S& s, const Token& t) {
             s.outer = s.startSequence(
                 around(&s, "outer", timed(&s, "inner", 0.3f, Seconds::Scaled, t), t));
         },
         {},
         {"0 outer begins", "0 inner begins", "6 inner ends", "6 outer goes on", "7 outer ends"}},
        {"a part with a real-time wait, at time scale 0",
         0,
         [](S& s, const Token& t) {
             s.startSequence(around(&s, "outer", timed(&s, "inner", 0.3f, Seconds::Real, t), t));
         },
         {},
         {"0 outer begins", "0 inner begins", "3 inner ends", "3 outer goes on", "4 outer ends"}},
        {"nested parts",
         1,
         [](S& s, const Token& t) {
             // inner ends in frame 2, and each enclosing around adds its own tenth: middle ends in
             // frame 3, outer in frame 4.
             s.startSequence(
                 around(&s, "outer",
                        around(&s, "middle", timed(&s, "inner", 0.2f, Seconds::Scaled, t), t), t));
         },
         {},
         {"0 outer begins", "0 middle begins", "0 inner begins", "2 inner ends", "2 middle goes on",
          "3 middle ends", "3 outer goes on", "4 outer ends"}},
        {"a part that never waits",
         1,
         [](S& s, const Token& t) {
             s.startSequence(around(&s, "outer", noWait(&s, "inner", t), t));
         },
         {},
         {"0 outer begins", "0 inner runs through", "0 outer goes on", "1 outer ends"}},
        {"stopping the whole stops its part",
         1,
         [](S& s, const Token& t) {
             s.outer = s.startSequence(
                 around(&s, "outer", timed(&s, "inner", 0.5f, Seconds::Scaled, t), t));
         },
         {{2, [](S& s) { s.stopSequence(s.outer); }}},
         {"0 outer begins", "0 inner begins"}},
        {"stopping an awaited sequence by its handle lets the awaiting one go on",
         1,
         [](S& s, const Token& t) {
             // inner is due in frame 5 but stopped in frame 2. It logs no end, yet the sequence
             // awaiting it goes on in that same frame.
             s.inner = s.startSequence(timed(&s, "inner", 0.5f, Seconds::Scaled, t));
             s.startSequence(awaitHandle(&s, "outer", s.inner, t));
         },
         {{2, [](S& s) { s.stopSequence(s.inner); }}},
         {"0 inner begins", "0 outer begins", "2 outer goes on"}},
        {"stopping the awaiting one leaves a sequence awaited by its handle running",
         1,
         [](S& s, const Token& t) {
             s.inner = s.startSequence(timed(&s, "inner", 0.3f, Seconds::Scaled, t));
             s.outer = s.startSequence(awaitHandle(&s, "outer", s.inner, t));
         },
         {{1, [](S& s) { s.stopSequence(s.outer); }}},
         {"0 inner begins", "0 outer begins", "3 inner ends"}},
        {"a sequence awaited by its handle ends: the awaiting one goes on at once",
         1,
         [](S& s, const Token& t) {
             // Both await one handle; when inner ends in frame 3 they go on in that frame, in the
             // order in which they began to wait.
             s.inner = s.startSequence(timed(&s, "inner", 0.3f, Seconds::Scaled, t));
             s.startSequence(awaitHandle(&s, "first", s.inner, t));
             s.startSequence(awaitHandle(&s, "second", s.inner, t));
         },
         {},
         {"0 inner begins", "0 first begins", "0 second begins", "3 inner ends", "3 first goes on",
          "3 second goes on"}},
        {"a finished handle: stopping and awaiting it are harmless",
         1,
         [](S& s, const Token& t) {
             // noWait is over when startSequence returns, so this handle is finished from the
             // start. "other" runs alongside to show that stopping a finished or an empty handle
             // does not hit another sequence.
             s.inner = s.startSequence(noWait(&s, "inner", t));
             s.stopSequence(s.inner);
             s.stopSequence(mb::SequenceHandle{});
             s.startSequence(awaitHandle(&s, "outer", s.inner, t));
             s.startSequence(timed(&s, "other", 0.1f, Seconds::Scaled, t));
         },
         {{1, [](S& s) { s.stopSequence(s.inner); }}},
         {"0 inner runs through", "0 outer begins", "0 outer goes on", "0 other begins",
          "1 other ends"}},
        {"object hidden mid-await",
         1,
         [](S& s, const Token& t) {
             s.startSequence(around(&s, "outer", timed(&s, "inner", 0.3f, Seconds::Scaled, t), t));
         },
         {{2, [](S& s) { s.gameObject().setActive(false); }},
          {3, [](S& s) { s.gameObject().setActive(true); }}},
         {"0 outer begins", "0 inner begins"}},
        {"component destroyed mid-await",
         1,
         [](S& s, const Token& t) {
             s.startSequence(around(&s, "outer", timed(&s, "inner", 0.3f, Seconds::Scaled, t), t));
         },
         {{2, [](S& s) { s.engine().destroy(s); }}},
         {"0 outer begins", "0 inner begins"}},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeEngine(10);
        engine->setTimeScale(c.timeScale);
        std::vector<std::string> log;
        Stepper& stepper = engine->createObject("Stepper").addComponent<Stepper>();
        mb::Ref<Stepper> alive = mb::refTo(&stepper);
        stepper.log = &log;
        stepper.actions = c.actions;
        auto token = std::make_shared<int>(0);
        std::weak_ptr<int> frames = token;
        c.begin(stepper, token);
        // Drops the test's own reference. From here the token lives in coroutine frames alone, so
        // the weak pointer expires with the last of them.
        token.reset();
        while (engine->time().frame < 20) engine->step();
        EXPECT_EQ(log, c.expected);
        EXPECT_TRUE(frames.expired()) << "every sequence's frame was freed";
        // The case that destroys its component leaves this reference empty; the log and the token
        // are checked all the same.
        if (Stepper* s = alive.get()) {
            EXPECT_EQ(s->runningSequences(), 0u);
            EXPECT_FALSE(s->inner.running());
            EXPECT_FALSE(s->outer.running());
        }
    }
}

TEST_F(SequenceComposeTest, AHandleIsRunningUntilItsSequenceIsOver) {
    makeEngine(10);
    std::vector<std::string> log;
    Stepper& s = engine->createObject("Stepper").addComponent<Stepper>();
    s.log = &log;
    mb::SequenceHandle h = s.startSequence(timed(&s, "a", 0.5f, Seconds::Scaled, nullptr));
    EXPECT_TRUE(h.running());
    EXPECT_EQ(s.runningSequences(), 1u);
    // No frame runs in this test, so the handle can only change through the hiding itself.
    s.gameObject().setActive(false);
    EXPECT_FALSE(h.running());
    EXPECT_FALSE(s.startSequence(noWait(&s, "b", nullptr)).running())
        << "a hidden object starts no sequence";
    EXPECT_EQ(log, (std::vector<std::string>{"0 a begins"}));
}

// The hero's climb belongs to the hero; the controller only waits for it to be over.
TEST_F(SequenceComposeTest, AwaitingAnotherComponentsSequenceEndsWhenThatComponentGoes) {
    makeEngine(10);
    std::vector<std::string> log;
    Stepper& waiter = engine->createObject("Waiter").addComponent<Stepper>();
    Stepper& other = engine->createObject("Other").addComponent<Stepper>();
    waiter.log = other.log = &log;
    mb::SequenceHandle climb =
        other.startSequence(timed(&other, "climb", 1, Seconds::Scaled, nullptr));
    waiter.startSequence(awaitHandle(&waiter, "waiter", climb, nullptr));
    // The climb was started by the other component, so this call leaves it running.
    waiter.stopSequence(climb);
    EXPECT_TRUE(climb.running()) << "a component stops only its own sequences";
    frames(2);
    // The climb would take 10 frames. With its owner gone at the end of frame 3, the waiter goes
    // on in frame 4; after a stopSequence in update it would go on within the same frame.
    engine->destroy(other.gameObject());  // gone at the end of frame 3
    frames(2);
    EXPECT_EQ(log,
              (std::vector<std::string>{"0 climb begins", "0 waiter begins", "4 waiter goes on"}));
}

}  // namespace
