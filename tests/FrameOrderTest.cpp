/*
 * Pins the order in which one engine frame runs input, component calls, sequences, delayed calls,
 * tweens, triggers and added systems. A recorder component and a small system append a line per
 * moment to one shared list. Each test points that list at its own vector, loads the scene, clears
 * what loading wrote, puts the pointer down and steps once. In that single frame the probe also
 * destroys an object and asks for another scene, so the change of scenes is covered too.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/core/FrameSystem.h"
#include "host/core/Overlay.h"

namespace {

// Recorder and JournalSystem use it unchecked, so a test must set it before it loads a scene.
std::vector<std::string>* journal = nullptr;

// Writes each host moment it gets as "<label>: <moment>". The probe object also moves a watched
// transform with a tween; the first moment that sees it moved writes "tween" first.
class Recorder : public mb::Component {
public:
    // Ties the scene text to the members: the JSON keys fill the fields, and the op name lets the
    // Animator's event call OnClipEvent.
    static void describe(mb::ClassBuilder<Recorder>& c) {
        c.field("label", &Recorder::label)
            .field("everyFrame", &Recorder::everyFrame)
            .field("watched", &Recorder::watched)
            .field("doomed", &Recorder::doomed)
            .op("OnClipEvent", &Recorder::OnClipEvent);
    }
    std::string label;
    // Set for Probe alone. The other recorders leave it off, so their updates and overlays do not
    // fill the list.
    bool everyFrame = false;
    mb::Ref<mb::Transform> watched;
    mb::Ref<mb::GameObject> doomed;

    void awake() override {
        write("awake");
        if (!everyFrame) return;
        // The sequence and the delayed call are set up during loading but write in the stepped
        // frame: the sequence first waits for the next frame, and even a delay of 0 runs after
        // update.
        startSequence(frameMoments(this));
        invokeAfter(0, [this] { write("delayed call"); });
        if (mb::Transform* t = watched.get()) {
            // The starting x is kept before the tween is made. Mover goes from -3 to 3, where
            // Probe's trigger volume stands, so this one move causes both the tween line and the
            // trigger line.
            watchedX_ = t->position().x;
            engine().tweens().moveX(*t, 3, 0);
        }
    }
    void start() override { write("start"); }
    void update() override {
        if (!everyFrame) return;
        write("update");
        // Both requests are made in update but carried out late: Doomed, and then the rest of the
        // old scene, are destroyed after the end of frame line.
        if (mb::GameObject* o = doomed.get()) engine().destroy(*o);
        engine().loadScene("Next");
    }
    unsigned pointerEvents() const override { return mb::kPointerDown; }
    void onPointerDown(const mb::PointerEvent&) override { write("press"); }
    void onTap() override { write("tap"); }
    void onTriggerEnter(mb::HitBox&) override { write("trigger"); }
    void onOverlay(mb::Overlay&) override {
        if (everyFrame) write("overlay");
    }
    void onDestroy() override { write("destroy"); }
    void OnClipEvent() { write("animation event"); }

    void write(const std::string& moment) {
        if (mb::Transform* t = watched.get(); t && t->position().x != watchedX_) {
            // The new x is stored so that one move is written once.
            watchedX_ = t->position().x;
            journal->push_back("tween");
        }
        journal->push_back(label + ": " + moment);
    }

private:
    // Holds the recorder by plain pointer across its waits, so the recorder must live until the
    // sequence has ended. Here the scene is destroyed only after the last line is written.
    static mb::Sequence frameMoments(Recorder* r) {
        co_await mb::NextFrame{};
        r->write("sequence");
        co_await mb::WaitForEndOfFrame{};
        r->write("end of frame");
    }
    float watchedX_ = 0;
};

// Pointer at the screen centre: over the UI button, and over the world hit box at the origin.
const char* kOrderScene = R"({"objects": [
  {"name": "Probe", "position": [3, 0], "components": [
    {"type": "Recorder", "label": "Probe", "everyFrame": true, "watched": "Mover",
     "doomed": "Doomed"},
    {"type": "TriggerVolume"},
    {"type": "Animator", "states": [{"name": "Play", "length": 1,
                                     "events": [{"time": 0.01, "op": "OnClipEvent"}]}]}]},
  {"name": "Mover", "position": [-3, 0], "components": [{"type": "HitBox"}]},
  {"name": "Tappable", "components": [{"type": "HitBox"}, {"type": "Recorder", "label": "Tappable"}]},
  {"name": "Doomed", "position": [0, 20],
   "components": [{"type": "Recorder", "label": "Doomed"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Button", "rect": {"size": [100, 100]},
     "components": [{"type": "UiImage"}, {"type": "Recorder", "label": "Button"}]}]}
]})";

const char* kNextScene = R"({"objects": [
  {"name": "Next", "components": [{"type": "Recorder", "label": "Next"}]}]})";

// A frame-loop system of the test's own, added to the engine's parts after the host's systems.
class JournalSystem : public mb::FrameSystem {
public:
    explicit JournalSystem(mb::Engine&) {}
    void afterInput() override { journal->push_back("system: after input"); }
    void afterTweens() override { journal->push_back("system: after tweens"); }
    void sceneStarting() override { journal->push_back("system: scene starting"); }
};

class FrameOrderTest : public EngineTest {};

TEST_F(FrameOrderTest, OneFrameRunsTheHostMomentsInTheDocumentedOrder) {
    registry.add<Recorder>("Recorder");
    std::vector<std::string> lines;
    journal = &lines;
    makeEngineWithScenes({{"Order", kOrderScene}, {"Next", kNextScene}});
    ASSERT_TRUE(engine->loadSceneNow("Order")) << *engine->fatalError();
    engine->addFrameBoundaryHook([&](double) { lines.push_back("frame boundary"); });
    // Loading has already run the awake calls. The start calls are still to come in the stepped
    // frame, after the pointer's press and tap.
    lines.clear();

    engine->input().setPointer(true, {960, 540});
    engine->step();

    const std::vector<std::string> expected = {
        "Button: press",       "Tappable: tap",          "Probe: start",    "Tappable: start",
        "Doomed: start",       "Button: start",          "Probe: update",   "Probe: sequence",
        "Probe: delayed call", "Probe: animation event", "tween",           "Probe: trigger",
        "Probe: overlay",      "Probe: end of frame",    "Doomed: destroy", "Probe: destroy",
        "Tappable: destroy",   "Button: destroy",        "Next: awake",     "frame boundary",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(engine->currentSceneName(), "Next");
    journal = nullptr;
}

TEST_F(FrameOrderTest, SystemsAddedToThePartsGetTheirMomentsWhereTheFrameOrderPutsThem) {
    registry.add<Recorder>("Recorder");
    // The registry is handed to the engine when it is built, so the system must be added before
    // that.
    registry.addSystem<JournalSystem>();
    std::vector<std::string> lines;
    journal = &lines;
    makeEngineWithScenes({{"Order", kOrderScene}, {"Next", kNextScene}});
    ASSERT_TRUE(engine->loadSceneNow("Order")) << *engine->fatalError();
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines.front(), "system: scene starting") << "before the scene's created moments";
    engine->addFrameBoundaryHook([&](double) { lines.push_back("frame boundary"); });
    lines.clear();

    engine->input().setPointer(true, {960, 540});
    engine->step();

    // The host's systems first, in the order they were added; the rest of the frame around them.
    const std::vector<std::string> anchors = {
        "Tappable: tap",          "system: after input",  "Probe: start",   "tween",
        "Probe: trigger",         "system: after tweens", "Probe: overlay", "Button: destroy",
        "system: scene starting", "Next: awake",          "frame boundary",
    };
    // Only the anchors are compared, in the order they were written; the full order is left to the
    // test above. An anchor written twice is kept twice and fails the comparison.
    std::vector<std::string> seen;
    for (const std::string& line : lines)
        if (std::find(anchors.begin(), anchors.end(), line) != anchors.end()) seen.push_back(line);
    EXPECT_EQ(seen, anchors);
    journal = nullptr;
}

}  // namespace
