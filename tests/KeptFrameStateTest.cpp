// What the frame loop keeps between frames (the shown state of objects, world values and boxes,
// the component lists, the main camera, the pointer's targets) must follow every change that
// could make it stale.
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/Camera.h"
#include "host/components/HitBox.h"
#include "host/components/ScreenView.h"
#include "host/components/TriggerVolume.h"
#include "host/components/UiImage.h"

namespace {

// Points at the running fixture's lines, and is null outside a test so that a component outliving
// them writes nothing.
std::vector<std::string>* journal = nullptr;

// The object's name goes in front, as in "Leaf: update", so expected lines name both who acted and
// what happened. Components of different types on one object share the same prefix.
void write(const mb::Component& c, const std::string& what) {
    if (journal) journal->push_back(c.gameObject().name() + ": " + what);
}

// Writes its start, frame, press and trigger moments.
class Watcher : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Watcher>&) {}
    void start() override { write(*this, "start"); }
    void update() override { write(*this, "update"); }
    // Presses are the one kind of pointer event named here, matching the single pointer method
    // overridden below. A further pointer method would need its flag added.
    unsigned pointerEvents() const override { return mb::kPointerDown; }
    void onPointerDown(const mb::PointerEvent&) override { write(*this, "down"); }
    void onTriggerEnter(mb::HitBox& other) override {
        write(*this, "trigger " + other.gameObject().name());
    }
};

// Runs a sequence that waits for the next frame and then for the frame's end, and can start one
// on another object's Sequenced that only waits for the frame's end.
class Sequenced : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Sequenced>&) {}
    void begin() { startSequence(twoWaits(this)); }
    // Set before begin() by the test that chains two components. When it stays null the sequence
    // ends after its own two waits.
    Sequenced* other = nullptr;

private:
    // The coroutine keeps a copy of the plain pointer s across its waits, so the component has to
    // live until the sequence is done.
    static mb::Sequence twoWaits(Sequenced* s) {
        co_await mb::NextFrame{};
        write(*s, "next frame");
        co_await mb::WaitForEndOfFrame{};
        write(*s, "end of frame");
        // The new sequence is started on the other component, not on this one, so that component's
        // place in the tree decides whether its frame end is still to come in this frame.
        if (s->other) s->other->startSequence(endOnly(s->other));
    }
    static mb::Sequence endOnly(Sequenced* s) {
        co_await mb::WaitForEndOfFrame{};
        write(*s, "end of frame");
    }
};

// In its first frame moment, adds a Watcher and a started Sequenced to the object named target.
class Adder : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Adder>&) {}
    mb::GameObject* target = nullptr;
    void update() override {
        // target is cleared after the first run, so later frames add nothing and write nothing.
        if (!target) return;
        write(*this, "adds");
        target->addComponent<Watcher>();
        target->addComponent<Sequenced>().begin();
        target = nullptr;
    }
};

// Gives each test an engine and a journal of what its components did. Tests with several cases
// call makeEngine() again in the loop; the journal stays attached, as it belongs to the fixture
// and not to the engine.
class KeptFrameStateTest : public EngineTest {
protected:
    KeptFrameStateTest() {
        // Scene text names component types by these strings, as the scenes below do with
        // "Watcher".
        registry.add<Watcher>("Watcher");
        registry.add<Sequenced>("Sequenced");
        registry.add<Adder>("Adder");
        journal = &lines;
        makeEngine();
    }
    // lines is a member of this class and is destroyed before the base class and what it holds.
    // Clearing the pointer first keeps a component that writes during the base's teardown away
    // from a dead vector.
    ~KeptFrameStateTest() override { journal = nullptr; }

    // The lines written during one frame.
    std::vector<std::string> frame() {
        // Cleared before the step, so anything written between two frames is dropped and the
        // result belongs to this frame alone.
        lines.clear();
        engine->step();
        return lines;
    }

    std::vector<std::string> lines;
};

// Returns the first object of that name in the engine's walk; the walk itself runs on, so found
// guards against a later namesake. A missing name throws, which stops a case with a mistyped name
// instead of letting it change nothing.
mb::GameObject& named(mb::Engine& e, const std::string& name) {
    mb::GameObject* found = nullptr;
    e.forEachObject([&](mb::GameObject& o) {
        if (!found && o.name() == name) found = &o;
    });
    if (!found) throw std::runtime_error("no object named " + name);
    return *found;
}

// Shown means shown itself with every ancestor shown, whatever changed above.
bool shownByWalk(const mb::GameObject& o) {
    // Works the answer out afresh from activeSelf() and the parents, and never asks
    // activeInHierarchy(). That makes it an independent value to hold the kept state against.
    for (const mb::GameObject* at = &o; at;
         at = at->transform().parent() ? &at->transform().parent()->gameObject() : nullptr)
        if (!at->activeSelf()) return false;
    return true;
}

TEST_F(KeptFrameStateTest, ShownStateFollowsHidesAndMovesAbove) {
    mb::GameObject& top = engine->createObject("Top");
    mb::GameObject& middle = engine->createObject("Middle", &top.transform());
    mb::GameObject& leaf = engine->createObject("Leaf", &middle.transform());
    mb::GameObject& hidden = engine->createObject("Hidden");
    hidden.setActive(false);
    leaf.addComponent<Watcher>();
    frame();  // the watcher has started

    struct Step {
        const char* what;
        std::function<void()> change;
        bool leafShown;
    };
    // The steps share one tree and build on each other, so their order matters. After "the middle
    // hidden, then the top", showing the top alone must leave the leaf hidden, because the
    // middle's own flag is still off. Likewise the leaf moved under the hidden root comes back
    // only when that root is shown two steps later.
    const std::vector<Step> steps = {
        {"the top hidden", [&] { top.setActive(false); }, false},
        {"the top shown again", [&] { top.setActive(true); }, true},
        {"the middle hidden, then the top",
         [&] {
             middle.setActive(false);
             top.setActive(false);
         },
         false},
        {"the top shown, the middle still hidden", [&] { top.setActive(true); }, false},
        {"the middle shown", [&] { middle.setActive(true); }, true},
        {"the leaf moved under a hidden root",
         [&] { leaf.transform().setParent(&hidden.transform()); }, false},
        {"a new child under the hidden root",
         [&] { engine->createObject("New", &hidden.transform()); }, false},
        {"the hidden root shown", [&] { hidden.setActive(true); }, true},
        {"the leaf moved back under the middle, the top hidden first",
         [&] {
             top.setActive(false);
             leaf.transform().setParent(&middle.transform());
         },
         false},
        {"the top shown", [&] { top.setActive(true); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Checks the whole tree, not only the leaf, so an object created or moved by a step is
        // covered too, such as "New" under the hidden root.
        engine->forEachObject([](mb::GameObject& o) {
            EXPECT_EQ(o.activeInHierarchy(), shownByWalk(o)) << o.path();
        });
        EXPECT_EQ(leaf.activeInHierarchy(), step.leafShown);
        // The frame's component list follows too: only a shown watcher gets its frame moment.
        const auto written = frame();
        // The frame's lines are searched, not compared whole, since only the presence of the
        // leaf's update matters here.
        const bool updated =
            std::find(written.begin(), written.end(), "Leaf: update") != written.end();
        EXPECT_EQ(updated, step.leafShown);
    }
}

TEST_F(KeptFrameStateTest, KeptWorldValuesFollowEveryChangeAfterTheyWereRead) {
    struct Case {
        const char* what;
        std::function<void(mb::GameObject& top, mb::GameObject& parent, mb::GameObject& item,
                           mb::HitBox& box)>
            change;
        mb::Box box;
        float rotation;
        float scaleX;
    };
    // Top at the origin, Parent at (10, 0) under it, Item at (1, 0) under that with a 2x2 box.
    const std::vector<Case> cases = {
        {"nothing changes", [](auto&, auto&, auto&, auto&) {}, {10, -1, 12, 1}, 0, 1},
        {"the parent moves",
         [](auto&, mb::GameObject& p, auto&, auto&) {
             // The item itself isn't touched: it lands at 20 + 1 = 21, and its box runs from 20 to
             // 22.
             p.transform().setLocalPosition({20, 0, 0});
         },
         {20, -1, 22, 1},
         0,
         1},
        {"the top scales",
         [](mb::GameObject& t, auto&, auto&, auto&) {
             // Scale acts on distance and size alike: the item moves to 2 * 11 = 22 and its half
             // size becomes 2, giving 20 to 24 across and -2 to 2 up.
             t.transform().setLocalScale({2, 2, 1});
         },
         {20, -2, 24, 2},
         0,
         2},
        {"the top turns a quarter",
         [](mb::GameObject& t, auto&, auto&, auto&) { t.transform().setLocalRotation(90); },
         {-1, 10, 1, 12},
         90,
         1},
        {"the item moves to the root where it stood",
         [](auto&, auto&, mb::GameObject& i, auto&) { i.transform().setParent(nullptr, false); },
         {0, -1, 2, 1},
         0,
         1},
        {"the item moves under a scaled parent",
         [](mb::GameObject& t, mb::GameObject& p, mb::GameObject& i, auto&) {
             // Parent leaves the top before the scaling and plays no further part. The item keeps
             // its local (1, 0) under a scale of 3, so it stands at 3 with a half size of 3: 0 to
             // 6 across.
             p.transform().setParent(nullptr, false);
             t.transform().setLocalScale({3, 3, 1});
             i.transform().setParent(&t.transform(), false);
         },
         {0, -3, 6, 3},
         0,
         3},
        {"the box grows",
         [](auto&, auto&, auto&, mb::HitBox& b) {
             // No transform changes here, only a field of the box, so a kept box that watched
             // transforms alone would be stale. Around 11 with a half size of 2 it runs from 9 to
             // 13.
             b.size = {4, 4};
         },
         {9, -2, 13, 2},
         0,
         1},
        {"the box's offset moves",
         [](auto&, auto&, auto&, mb::HitBox& b) {
             // The offset moves the centre from 11 to 12 while the size stays, hence 11 to 13.
             b.offset = {1, 0};
         },
         {11, -1, 13, 1},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case, because the changes move, scale and re-parent the shared
        // objects.
        makeEngine();
        mb::GameObject& top = engine->createObject("Top");
        mb::GameObject& parent = engine->createObject("Parent", &top.transform());
        parent.transform().setLocalPosition({10, 0, 0});
        mb::GameObject& item = engine->createObject("Item", &parent.transform());
        item.transform().setLocalPosition({1, 0, 0});
        auto& box = item.addComponent<mb::HitBox>();
        box.size = {2, 2};
        // Read once, so that what follows changes values that are kept.
        (void)box.box();
        (void)item.transform().rotation();
        (void)item.transform().lossyScale();
        // A whole frame passes between the first reads and the change, so values kept from one
        // frame to the next are covered.
        engine->step();

        c.change(top, parent, item, box);
        const mb::Box b = box.box();
        // The edges are compared with a small tolerance, as the quarter turn brings rounding into
        // the coordinates.
        EXPECT_NEAR(b.minX, c.box.minX, 1e-4);
        EXPECT_NEAR(b.minY, c.box.minY, 1e-4);
        EXPECT_NEAR(b.maxX, c.box.maxX, 1e-4);
        EXPECT_NEAR(b.maxY, c.box.maxY, 1e-4);
        EXPECT_FLOAT_EQ(item.transform().rotation(), c.rotation);
        EXPECT_FLOAT_EQ(item.transform().lossyScale().x, c.scaleX);
    }
}

TEST_F(KeptFrameStateTest, ATriggerSeesABoxWhoseParentMovedAfterItsBoxWasRead) {
    loadScene(R"({"objects": [
      {"name": "Volume", "position": [10, 0],
       "components": [{"type": "TriggerVolume", "size": [2, 2]}, {"type": "Watcher"}]},
      {"name": "Carrier", "children": [{"name": "Box", "components": [{"type": "HitBox"}]}]}]})");
    // Runs one frame and keeps only its trigger lines, since the Watcher also writes its start and
    // updates.
    auto triggers = [&] {
        std::vector<std::string> seen;
        for (const std::string& line : frame())
            if (line.find("trigger") != std::string::npos) seen.push_back(line);
        return seen;
    };
    // This first frame has the Watcher's start in it; its result isn't checked. The next call
    // makes the same test on a scene already running.
    triggers();
    EXPECT_EQ(triggers(), std::vector<std::string>{}) << "apart, the box read every frame";
    // Only the parent moves. The Box's own transform is never written, so the trigger sees it at
    // (10, 0), the middle of the Volume, only if the kept box follows its ancestors.
    object("Carrier").transform().setLocalPosition({10, 0, 0});
    EXPECT_EQ(triggers(), std::vector<std::string>{"Volume: trigger Box"});
}

TEST_F(KeptFrameStateTest, TheMainCameraFollowsDestroysDisablesTagsAndOrder) {
    struct Case {
        const char* what;
        std::function<void(mb::Engine&, mb::GameObject& plain, mb::GameObject& tagged)> change;
        const char* camera;  // nullptr: no camera
    };
    // A camera tagged MainCamera wins over Plain although Plain comes earlier in the tree. When
    // the tagged one is destroyed, disabled, hidden or loses its tag, the untagged Plain takes
    // over, and with neither left there is no camera. Among two tagged cameras the earlier in the
    // tree wins.
    const std::vector<Case> cases = {
        {"nothing changes", [](auto&, auto&, auto&) {}, "Tagged"},
        {"the tagged camera destroyed",
         [](mb::Engine& e, auto&, mb::GameObject& t) { e.destroy(t); }, "Plain"},
        {"the tagged camera's component destroyed",
         [](mb::Engine& e, auto&, mb::GameObject& t) { e.destroy(*t.getComponent<mb::Camera>()); },
         "Plain"},
        {"the tagged camera disabled",
         [](auto&, auto&, mb::GameObject& t) { t.getComponent<mb::Camera>()->setEnabled(false); },
         "Plain"},
        {"the tagged camera's object hidden",
         [](auto&, auto&, mb::GameObject& t) { t.setActive(false); }, "Plain"},
        {"the tag taken off", [](auto&, auto&, mb::GameObject& t) { t.setTag(""); }, "Plain"},
        {"both destroyed",
         [](mb::Engine& e, mb::GameObject& p, mb::GameObject& t) {
             e.destroy(p);
             e.destroy(t);
         },
         nullptr},
        {"a tagged camera added first",
         [](mb::Engine& e, auto&, auto&) {
             // Created last but put first among the roots, so the answer "Newer" shows that tree
             // order decides, not the order of creation.
             mb::GameObject& o = e.createObject("Newer");
             o.setTag("MainCamera");
             o.addComponent<mb::Camera>();
             o.transform().setAsFirstSibling();
         },
         "Newer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeEngine();
        mb::GameObject& plain = engine->createObject("Plain");
        plain.addComponent<mb::Camera>();
        mb::GameObject& tagged = engine->createObject("Tagged");
        tagged.setTag("MainCamera");
        tagged.transform().setLocalPosition({4, 0, -10});
        tagged.addComponent<mb::Camera>();
        // Asks for the camera before the change, so that there is an earlier answer which the
        // change has to replace.
        ASSERT_NE(mb::ScreenView(*engine).camera(), nullptr);
        engine->step();

        c.change(*engine, plain, tagged);
        engine->step();  // destroys take effect at the frame's end
        const mb::Camera* camera = mb::ScreenView(*engine).camera();
        // The case without a camera ends here, since the lines below read the camera's object.
        if (!c.camera) {
            EXPECT_EQ(camera, nullptr);
            continue;
        }
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->gameObject().name(), c.camera);
    }
}

TEST_F(KeptFrameStateTest, AComponentAddedInAFrameMomentGetsItsMomentsFromTheNextFrame) {
    mb::GameObject& adder = engine->createObject("Adder");
    mb::GameObject& target = engine->createObject("Target");
    // Adder precedes Target in the tree, so the new components appear on an object the frame has
    // yet to reach. Even so, the first frame may hold nothing but "Adder: adds".
    adder.addComponent<Adder>().target = &target;
    EXPECT_EQ(frame(), std::vector<std::string>{"Adder: adds"});
    // In its first full frame the Watcher starts before it updates, the sequence resumes after the
    // updates, and its second wait ends within the same frame. The frame after that has the update
    // alone: start isn't repeated, the sequence is over, and Adder's target is null.
    const std::vector<std::string> next = {"Target: start", "Target: update", "Target: next frame",
                                           "Target: end of frame"};
    EXPECT_EQ(frame(), next);
    EXPECT_EQ(frame(), std::vector<std::string>{"Target: update"});
}

TEST_F(KeptFrameStateTest, ASequenceStartedAtTheFrameEndOnALaterComponentEndsThatFrame) {
    // A sequence at its frame end starts one on another component that waits for the frame's
    // end: a component later in the tree gets it that frame, an earlier one the next.
    struct Case {
        bool otherFirst;
        // One inner list for each frame in turn; an empty list demands that nothing at all is
        // written in that frame.
        std::vector<std::vector<std::string>> frames;
    };
    // With Other later in the tree, the pass over frame ends hasn't reached it when Starter's
    // sequence starts one there, so all three lines fall in frame one and frame two is empty. With
    // Other first, the pass has gone by and its line waits for frame two.
    const std::vector<Case> cases = {
        {false, {{"Starter: next frame", "Starter: end of frame", "Other: end of frame"}, {}}},
        {true, {{"Starter: next frame", "Starter: end of frame"}, {"Other: end of frame"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherFirst ? "the other first" : "the other later");
        makeEngine();
        mb::GameObject* other = nullptr;
        // Roots line up in the order they are created, so creating Other before or after Starter
        // is what sets up the two cases.
        if (c.otherFirst) other = &engine->createObject("Other");
        mb::GameObject& starter = engine->createObject("Starter");
        if (!c.otherFirst) other = &engine->createObject("Other");
        auto& s = starter.addComponent<Sequenced>();
        s.other = &other->addComponent<Sequenced>();
        // Begun outside a frame, so the wait for the next frame ends in the first frame() call
        // below.
        s.begin();
        for (const auto& expected : c.frames) EXPECT_EQ(frame(), expected);
    }
}

TEST_F(KeptFrameStateTest, ThePointerFindsItsTargetAfterReordersHidesAndAdds) {
    // Back (400x400) and Front (100x100) both cover the screen's centre; later in the hierarchy
    // lies on top.
    const char* scene = R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Back", "rect": {"size": [400, 400]},
         "components": [{"type": "UiImage"}, {"type": "Watcher"}]},
        {"name": "Holder", "children": [
          {"name": "Front", "rect": {"size": [100, 100]},
           "components": [{"type": "UiImage"}, {"type": "Watcher"}]}]}]},
      {"name": "Shelf", "active": false}]})";
    struct Case {
        const char* what;
        std::function<void(mb::Engine&)> change;
        const char* pressed;
    };
    // With Front on top at the start, "Back: down" means that the kept target was given up. The
    // changes take different routes to that: order in the tree, a hidden ancestor, a new parent, a
    // disabled or destroyed image, and a move. The added image shows the reverse, a new object
    // taking the press from Front.
    const std::vector<Case> cases = {
        {"nothing changes", [](mb::Engine&) {}, "Front: down"},
        {"the front's holder put first",
         [](mb::Engine& e) { named(e, "Holder").transform().setAsFirstSibling(); }, "Back: down"},
        {"the front's holder hidden", [](mb::Engine& e) { named(e, "Holder").setActive(false); },
         "Back: down"},
        {"the front moved off the canvas",
         [](mb::Engine& e) {
             // Shelf is inactive and stands outside the Canvas, so Front loses both its canvas and
             // its shown state.
             named(e, "Front").transform().setParent(&named(e, "Shelf").transform());
         },
         "Back: down"},
        {"the front's image disabled",
         [](mb::Engine& e) { named(e, "Front").getComponent<mb::UiImage>()->setEnabled(false); },
         "Back: down"},
        {"the front's image destroyed",
         [](mb::Engine& e) { e.destroy(*named(e, "Front").getComponent<mb::UiImage>()); },
         "Back: down"},
        {"an image added over both",
         [](mb::Engine& e) {
             // Added as the last child of the Canvas, after Back and Holder, so it lies on top of
             // both.
             mb::GameObject& o = e.createObject("Over", &named(e, "Canvas").transform());
             o.transform().setHasRect(true);
             o.addComponent<mb::UiImage>();
             o.addComponent<Watcher>();
         },
         "Over: down"},
        {"the front moves away after it was hit",
         [](mb::Engine& e) {
             // Front reaches 50 to either side, so a shift of 600 takes it well clear of the
             // centre. Only its parent's position changes; order and shown state stay as they
             // were.
             named(e, "Holder").transform().setLocalPosition({600, 0, 0});
         },
         "Back: down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeEngine();
        loadScene(scene);
        // A full press and release before the change makes the pointer find Front once, which
        // gives the change a target to make stale. (960, 540) is the centre that Back and Front
        // both cover.
        engine->input().setPointer(true, {960, 540});
        frame();
        // Released again so that the press after the change is a new one; a pointer still held
        // would bring no second down.
        engine->input().setPointer(false, {960, 540});
        frame();

        c.change(*engine);
        frame();  // destroys take effect at the frame's end
        engine->input().setPointer(true, {960, 540});
        const auto written = frame();
        // Both Watchers may also write updates, so the presses are picked out. Comparing the whole
        // list then shows that one object got the press and the one underneath got none.
        std::vector<std::string> presses;
        for (const std::string& line : written)
            if (line.ends_with(": down")) presses.push_back(line);
        EXPECT_EQ(presses, std::vector<std::string>{c.pressed});
        engine->input().setPointer(false, {960, 540});
        frame();
    }
}

}  // namespace
