/*
 * Checks which object gets a pointer press, a tap or a trigger event, and in what order. The Touch
 * component writes the events it receives to the vector that events points at, which is the log of
 * the running fixture; a test loads a scene, moves the pointer with one engine step per call, and
 * compares the log with the expected lines. UI objects are picked by canvas order and sibling
 * order, while taps go to hit boxes by a separate route, so one press can reach both. Trigger
 * volumes report hit boxes that come to overlap them.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/HitBox.h"
#include "host/components/UiButton.h"
#include "host/components/UiImage.h"

namespace {

// The engine creates Touch components from scene data, so they can't be handed a log; they reach
// the fixture's through this pointer. write uses it unchecked, so a Touch may get events only
// between the fixture's constructor and its destructor.
std::vector<std::string>* events = nullptr;

// Writes every pointer, tap and trigger event its object gets as "<object>: <event>".
class Touch : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Touch>& c) {
        c.field("listens", &Touch::listens).op("Clicked", &Touch::Clicked).op("Note", &Touch::Note);
    }
    bool listens = true;

    // With listens off the object asks for no pointer events, which keeps the log free of them
    // while it still records the operations that bindings call on it. Taps and triggers have no
    // flag in this mask.
    unsigned pointerEvents() const override {
        return listens ? mb::kPointerDown | mb::kPointerUp | mb::kPointerEnter | mb::kPointerExit |
                             mb::kPointerDrag | mb::kPointerClick
                       : mb::kPointerNone;
    }
    void onPointerDown(const mb::PointerEvent&) override { write("down"); }
    void onPointerUp(const mb::PointerEvent&) override { write("up"); }
    void onPointerEnter(const mb::PointerEvent&) override { write("enter"); }
    void onPointerExit(const mb::PointerEvent&) override { write("exit"); }
    void onPointerClick(const mb::PointerEvent&) override { write("click"); }
    // The delta is cut to whole pixels toward zero, so the tests move the pointer by whole pixels
    // to get exact text such as "drag 15,-10".
    void onPointerDrag(const mb::PointerEvent& e) override {
        write("drag " + std::to_string(static_cast<int>(e.delta.x)) + "," +
              std::to_string(static_cast<int>(e.delta.y)));
    }
    void onTap() override { write("tap"); }
    void onTriggerEnter(mb::HitBox& other) override {
        write("trigger " + other.gameObject().name());
    }
    void Clicked() { write("clicked"); }
    void Note(const std::string& what) { write("note " + what); }

    void write(const std::string& what) { events->push_back(gameObject().name() + ": " + what); }
};

// A kind of hit box of the game's own: it joins the hit boxes' kind list through the hook it
// inherits.
class Bumper : public mb::HitBox {
public:
    static void describe(mb::ClassBuilder<Bumper>&) {}
};

// On a 1920x1080 screen the canvas centre is (960, 540): Front covers 910..1010 x 490..590, Back
// 760..1160 x 340..740 and Side 1210..1310 x 490..590.
const char* kPanels = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "rect": {"size": [400, 400]},
     "components": [{"type": "UiImage"}, {"type": "Touch"}]},
    {"name": "Front", "rect": {"size": [100, 100]},
     "components": [{"type": "UiImage"}, {"type": "Touch"}]},
    {"name": "Side", "position": [300, 0], "rect": {"size": [100, 100]},
     "components": [{"type": "UiImage"}, {"type": "Touch"}]}]}]})";

class UiRoutingTest : public EngineTest {
protected:
    // Touch has to be registered before a scene names it, and events has to be set before the
    // first one writes.
    UiRoutingTest() {
        registry.add<Touch>("Touch");
        events = &log;
        makeEngine();
    }
    ~UiRoutingTest() override { events = nullptr; }

    void pointer(bool down, float x, float y) {
        engine->input().setPointer(down, {x, y});
        engine->step();
    }
    void tap(float x, float y) {
        pointer(true, x, y);
        pointer(false, x, y);
    }
    std::vector<std::string> log;
};

struct PressCase {
    const char* what;
    float x, y;
    std::function<void()> change;
    const char* receiver;  // empty: nobody
};

TEST_F(UiRoutingTest, PressGoesToTheTopmostShownUiObjectUnderThePointer) {
    // The corner case counts a rectangle's edge as inside: Side is centred on x 960 + 300 = 1260,
    // so its lowest x is 1260 - 50 = 1210 and its highest y is 540 + 50 = 590. The later cases
    // take Front out of the way in four ways, and the press must then fall through to Back.
    const std::vector<PressCase> cases = {
        {"later sibling on top", 960, 540, nullptr, "Front"},
        {"only the back under it", 800, 540, nullptr, "Back"},
        {"on the rectangle's corner", 1210, 590, nullptr, "Side"},
        {"nothing under it", 100, 100, nullptr, ""},
        {"front hidden", 960, 540, [this] { object("Front").setActive(false); }, "Back"},
        {"front not a raycast target", 960, 540,
         [this] { object("Front").getComponent<mb::UiImage>()->raycastTarget = false; }, "Back"},
        {"front image disabled", 960, 540,
         [this] { object("Front").getComponent<mb::UiImage>()->setEnabled(false); }, "Back"},
        {"front moved behind by sibling order", 960, 540,
         [this] { object("Front").transform().setAsFirstSibling(); }, "Back"},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case undoes what the last change did. The change comes after the
        // load because it looks objects up by name.
        loadScene(kPanels);
        if (c.change) c.change();
        log.clear();
        pointer(true, c.x, c.y);
        const std::string who = c.receiver;
        const std::vector<std::string> expected =
            who.empty() ? std::vector<std::string>{}
                        : std::vector<std::string>{who + ": enter", who + ": down"};
        EXPECT_EQ(log, expected);
        // Lifts the pointer so that the next case starts with a new press and not a held one.
        pointer(false, c.x, c.y);
    }
}

TEST_F(UiRoutingTest, HigherCanvasOrderIsAboveLower) {
    struct Case {
        int firstOrder, secondOrder;
        const char* receiver;
    };
    // With equal orders the later canvas is on top, and negative orders compare as numbers, so -1
    // is above -3.
    for (const Case& c : {Case{5, 0, "InFirst"}, Case{0, 5, "InSecond"}, Case{0, 0, "InSecond"},
                          Case{-1, -3, "InFirst"}}) {
        SCOPED_TRACE(std::to_string(c.firstOrder) + " then " + std::to_string(c.secondOrder));
        // Closes the child, its list and the canvas object, so each use completes one whole
        // canvas.
        const std::string image = R"(, "rect": {"size": [300, 300]},
            "components": [{"type": "UiImage"}, {"type": "Touch"}]}]})";
        loadScene(R"({"objects": [
          {"name": "First", "components": [{"type": "Canvas", "sortingOrder": )" +
                  std::to_string(c.firstOrder) + R"(}], "children": [{"name": "InFirst")" + image +
                  R"(, {"name": "Second", "components": [{"type": "Canvas", "sortingOrder": )" +
                  std::to_string(c.secondOrder) + R"(}], "children": [{"name": "InSecond")" +
                  image + "]}");
        log.clear();
        pointer(true, 960, 540);
        EXPECT_EQ(log.back(), std::string(c.receiver) + ": down");
        pointer(false, 960, 540);
    }
}

TEST_F(UiRoutingTest, ReleaseAndDragFollowThePressWhileEnterAndLeaveFollowThePointer) {
    loadScene(kPanels);
    pointer(true, 960, 540);
    pointer(true, 975, 530);
    pointer(true, 1100, 540);
    pointer(true, 1260, 540);
    pointer(true, 1260, 540);  // held still: nothing to report
    pointer(false, 1260, 540);
    // Front spans x 910 to 1010, so 975 is still on it, 1100 is on Back alone and 1260 is on Side.
    // Within a frame the leave and enter come before the drag, and the drag goes to the pressed
    // object with the step since the last frame: 1100 - 975 = 125 and 540 - 530 = 10.
    EXPECT_EQ(log, (std::vector<std::string>{"Front: enter", "Front: down",                       //
                                             "Front: drag 15,-10",                                //
                                             "Front: exit", "Back: enter", "Front: drag 125,10",  //
                                             "Back: exit", "Side: enter", "Front: drag 160,0",    //
                                             "Front: up",  // no click: released elsewhere
                                             "Side: exit"}));
}

TEST_F(UiRoutingTest, PressAndReleaseOnTheSameObjectClicksAndLiftingLeaves) {
    loadScene(kPanels);
    pointer(true, 1250, 540);
    pointer(true, 1280, 560);
    pointer(false, 1280, 560);
    // Moving by 30, 20 stays within Side and does not spoil the click. The release gives up, then
    // click, then exit, because a lifted pointer is over nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"Side: enter", "Side: down", "Side: drag 30,20",
                                             "Side: up", "Side: click", "Side: exit"}));
}

TEST_F(UiRoutingTest, PressedObjectDestroyedWhileHeldGetsNothingMore) {
    loadScene(kPanels);
    pointer(true, 960, 540);
    engine->destroy(object("Front"));
    pointer(true, 960, 540);
    pointer(true, 1260, 540);
    pointer(false, 1260, 540);
    // Front gets no drag, up or exit once destroyed, and its press passes to nobody: Side sees the
    // pointer come and go but gets no down, drag or up. Back, which lay beneath Front, hears
    // nothing either.
    EXPECT_EQ(log, (std::vector<std::string>{"Front: enter", "Front: down", "Side: enter",
                                             "Side: exit"}));
}

// panelPressed tells a button that takes the press from one that does not: a button that is not
// interactable gives no click, yet still keeps the press from the panel.
struct ClickCase {
    const char* what;
    std::vector<mb::Vec2> path;  // pressed at the first point, released at the last
    bool interactable;
    bool enabled;
    int clicks;
    bool panelPressed;
};

TEST_F(UiRoutingTest, ButtonClickCallsItsBindingsOnlyWhenPressedAndReleasedOnIt) {
    // Only the two ends of the path decide a click: leaving to 1500 and coming back to 980 still
    // gives one, as that is within the button's 910 to 1010.
    const std::vector<ClickCase> cases = {
        {"pressed and released on it", {{960, 540}, {960, 540}}, true, true, 1, false},
        {"left and came back", {{960, 540}, {1500, 540}, {980, 550}}, true, true, 1, false},
        {"released elsewhere", {{960, 540}, {1500, 540}}, true, true, 0, false},
        {"pressed elsewhere", {{1500, 540}, {960, 540}}, true, true, 0, true},
        {"not interactable", {{960, 540}, {960, 540}}, false, true, 0, false},
        {"disabled", {{960, 540}, {960, 540}}, true, false, 0, true},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Log sits outside the canvas and doesn't listen, so its only lines come from the button's
        // binding.
        loadScene(std::string(R"({"objects": [
          {"name": "Log", "components": [{"type": "Touch", "listens": false}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Panel", "rect": {"size": [1600, 800]},
             "components": [{"type": "UiImage"}, {"type": "Touch"}], "children": [
              {"name": "Button", "rect": {"size": [100, 100]}, "components": [
                {"type": "UiImage"},
                {"type": "UiButton", "interactable": )") +
                  (c.interactable ? "true" : "false") + R"(, "enabled": )" +
                  (c.enabled ? "true" : "false") + R"(,
                 "onClick": [{"object": "Log", "component": "Touch", "op": "Clicked"}]}]}]}]}]})");
        log.clear();
        // The pointer is down at every point but the last, which is the release, so a path needs
        // at least two points to make a press.
        for (std::size_t i = 0; i < c.path.size(); ++i)
            pointer(i + 1 < c.path.size(), c.path[i].x, c.path[i].y);
        EXPECT_EQ(object("Button").getComponent<mb::UiButton>()->clicks(), c.clicks);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Log: clicked"), c.clicks);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Panel: down"), c.panelPressed ? 1 : 0)
            << "a disabled button lets the press through to the panel behind it";
    }
}

TEST_F(UiRoutingTest, PointerTriggerForwardsItsEventsToBindings) {
    loadScene(R"({"objects": [
      {"name": "Log", "components": [{"type": "Touch", "listens": false}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Key", "rect": {"size": [100, 100]}, "components": [{"type": "UiImage"},
          {"type": "PointerTrigger", "entries": [
            {"event": "down", "calls": [{"object": "Log", "component": "Touch", "op": "Note",
                                         "arg": "pressed"}]},
            {"event": "exit", "calls": [{"object": "Log", "component": "Touch", "op": "Note",
                                         "arg": "left"}]}]}]}]}]})");
    tap(960, 540);
    // The tap also brings enter, up and click, but only down and exit have entries. The exit comes
    // from lifting the pointer, not from moving it off.
    EXPECT_EQ(log, (std::vector<std::string>{"Log: note pressed", "Log: note left"}));
}

TEST_F(UiRoutingTest, TapGoesToTheTopmostEnabledHitBoxWhateverTheUiTakes) {
    struct Case {
        const char* what;
        std::vector<const char*> disabled;
        const char* tapped;
    };
    // The camera looks along z from -10, so Near at -1 is 9 away, Far at 2 is 12 and Farther at 3
    // is 13. UiBox lies on the screen-space canvas, in front of them all.
    const std::vector<Case> cases = {
        {"UI hit box above the world", {}, "UiBox"},
        {"nearest the camera", {"UiBox"}, "Near"},
        {"next one below a disabled box", {"UiBox", "Near"}, "Far"},
        {"none left", {"UiBox", "Near", "Far", "Farther"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The default camera sits at (0, 0, -10): the screen centre is the world origin.
        loadScene(R"({"objects": [
          {"name": "Far", "position": [0, 0, 2], "components": [{"type": "HitBox"},
                                                                {"type": "Touch"}]},
          {"name": "Near", "position": [0.2, 0, -1], "components": [{"type": "HitBox"},
                                                                    {"type": "Touch"}]},
          {"name": "Farther", "position": [0, 0, 3], "components": [{"type": "HitBox"},
                                                                    {"type": "Touch"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Image", "rect": {"size": [100, 100]},
             "components": [{"type": "UiImage"}, {"type": "Touch"}]},
            {"name": "UiBox", "position": [0, 0], "components": [
              {"type": "HitBox", "size": [50, 50]}, {"type": "Touch"}]}]}]})");
        for (const char* name : c.disabled)
            object(name).getComponent<mb::HitBox>()->setEnabled(false);
        log.clear();
        pointer(true, 960, 540);
        // Image takes the press in every case, and the tap still reaches a hit box after it,
        // within the same frame.
        std::vector<std::string> expected = {"Image: enter", "Image: down"};
        if (c.tapped[0]) expected.push_back(std::string(c.tapped) + ": tap");
        EXPECT_EQ(log, expected);
        pointer(false, 960, 540);
    }
}

TEST_F(UiRoutingTest, TriggerVolumeReportsEachEntryOnce) {
    loadScene(R"({"objects": [
      {"name": "Volume", "components": [{"type": "TriggerVolume", "size": [2, 2]},
                                        {"type": "Touch"}]},
      {"name": "Ball", "position": [5, 0], "components": [{"type": "HitBox"}]},
      {"name": "Ghost", "position": [5, 0], "components": [{"type": "HitBox", "enabled": false}]}
    ]})");
    mb::Transform& ball = object("Ball").transform();
    // Ghost lies inside the volume from the start, but its hit box is disabled, so it must not be
    // reported.
    object("Ghost").transform().setPosition({0, 0, 0});
    frames(1);
    ball.setPosition({1.5f, 0, 0});  // edges touch: 1..2 against -1..1
    frames(3);
    ball.setPosition({0, 0, 0});
    // Three frames of overlap must add a single line, as only the change from outside to inside is
    // reported.
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"Volume: trigger Ball"}));
    ball.setPosition({5, 0, 0});
    frames(1);
    ball.setPosition({0, 0, 0});
    frames(1);
    object("Ball").setActive(false);
    // This frame lets the volume find Ball inactive, so that its return to the same place counts
    // as a new entry.
    frames(1);
    object("Ball").setActive(true);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Volume: trigger Ball", "Volume: trigger Ball",
                                             "Volume: trigger Ball"}));
}

TEST_F(UiRoutingTest, AHitBoxOfTheGamesOwnKindIsTappedAndMeetsTriggerVolumes) {
    registry.add<Bumper>("Bumper");
    loadScene(R"({"objects": [
      {"name": "Volume", "position": [5, 0],
       "components": [{"type": "TriggerVolume", "size": [2, 2]}, {"type": "Touch"}]},
      {"name": "Bumper", "components": [{"type": "Bumper"}, {"type": "Touch"}]}
    ]})");
    tap(960, 540);  // the screen centre shows the world origin
    // The same object serves both halves: tapped at the origin, then moved from there into the
    // volume at x = 5, where the report names it.
    object("Bumper").transform().setPosition({5, 0, 0});
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Bumper: tap", "Volume: trigger Bumper"}));
}

TEST_F(UiRoutingTest, TriggerVolumesMeetOnlyHitBoxesOfTheirOwnSpace) {
    // All sit at (960, 540): pixels under the screen-space canvas, world units elsewhere.
    loadScene(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "UiVolume",
         "components": [{"type": "TriggerVolume", "size": [200, 200]}, {"type": "Touch"}]},
        {"name": "Panel", "children": [
          {"name": "UiBox", "components": [{"type": "HitBox", "size": [50, 50]}]}]}]},
      {"name": "WorldVolume", "position": [960, 540],
       "components": [{"type": "TriggerVolume", "size": [200, 200]}, {"type": "Touch"}]},
      {"name": "WorldBox", "position": [960, 540],
       "components": [{"type": "HitBox", "size": [50, 50]}]},
      {"name": "Board", "position": [960, 540],
       "components": [{"type": "Canvas", "worldSpace": true}], "children": [
        {"name": "BoardBox", "components": [{"type": "HitBox", "size": [50, 50]}]}]}
    ]})");
    frames(1);
    // UiBox sits a level below the canvas, so an object's space comes from the canvas above it,
    // not from its direct parent. All the boxes share the same numbers, which leaves the space as
    // the one thing that can keep UiBox out of WorldVolume.
    EXPECT_EQ(log,
              (std::vector<std::string>{"UiVolume: trigger UiBox", "WorldVolume: trigger WorldBox",
                                        "WorldVolume: trigger BoardBox"}))
        << "a world-space canvas keeps its objects in the world";
}

}  // namespace
