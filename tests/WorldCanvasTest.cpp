/*
 * Checks that a canvas placed in the world takes presses where the camera draws it, while a
 * screen-space canvas still goes by pixels. Each test starts from a scene already stepped once;
 * taps go in through the engine's input or a script, and the button's click count shows whether
 * they arrived. Expected pixels follow from 108 to a world unit around the screen's centre, (960,
 * 540).
 */
#include <functional>
#include <sstream>
#include <string>

#include "EngineFixture.h"
#include "host/components/Canvas.h"
#include "host/components/UiButton.h"
#include "script/ScriptRunner.h"

namespace {

// A slot drawn in the world at (3, 1), half size, carrying a world-space canvas whose button is
// 200 canvas units wide at 0.01 world units each: on screen the button spans 1 world unit, 108
// pixels with the camera's 5 units of half height on a 1080-pixel screen. Its centre is drawn at
// (960 + 3 * 108, 540 + 108).
const char* kWorldButton = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Slot", "position": [3, 1, 0], "scale": [0.5, 0.5, 1], "children": [
    {"name": "SlotCanvas", "scale": [0.01, 0.01, 1], "rect": {"size": [200, 200]},
     "components": [{"type": "Canvas", "worldSpace": true}], "children": [
      {"name": "Button", "rect": {"size": [200, 200]},
       "components": [{"type": "UiImage"}, {"type": "UiButton"}]}]}]},
  {"name": "Overlay", "components": [{"type": "Canvas"}], "children": [
    {"name": "Cover", "active": false, "position": [324, 108], "rect": {"size": [40, 40]},
     "components": [{"type": "UiImage"}]}]}]})";

class WorldCanvas : public EngineTest {
protected:
    void SetUp() override {
        makeEngine();
        loadScene(kWorldButton);
        frames(1);
    }
    // A click takes a press and a release, each given its own step so that the engine sees both.
    void tap(float x, float y) {
        engine->input().setPointer(true, {x, y});
        engine->step();
        engine->input().setPointer(false, {x, y});
        engine->step();
    }
    int clicks() { return object("Button").getComponent<mb::UiButton>()->clicks(); }
};

TEST_F(WorldCanvas, AButtonOnAWorldObjectTakesPressesWhereItIsDrawn) {
    struct Case {
        const char* what;
        std::function<void()> change;
        float x, y;
        int clicks;
    };
    // The button's half width is 54 pixels, so 53 off centre is in and 56 is out. With the slot at
    // full size it doubles to 108, which brings 100 inside. The cover's centre is (960 + 324, 540
    // + 108) = (1284, 648), right over the button.
    const Case cases[] = {
        {"at its centre", nullptr, 1284, 648, 1},
        {"just inside its edge", nullptr, 1284 + 53, 648 - 53, 1},
        {"just outside its edge", nullptr, 1284 + 56, 648, 0},
        {"where the canvas would be on the screen", nullptr, 960, 540, 0},
        {"after its slot moved",
         [this] {
             object("Slot").transform().setPosition({-2, 0, 0});
         },
         960 - 216, 540, 1},
        {"where it was before its slot moved",
         [this] {
             object("Slot").transform().setPosition({-2, 0, 0});
         },
         1284, 648, 0},
        {"after its slot grew to full size",
         [this] {
             object("Slot").transform().setLocalScale({1, 1, 1});
         },
         1284 + 100, 648, 1},
        {"with the camera moved along",
         [this] {
             object("Main Camera").transform().setPosition({3, 1, -10});
         },
         960, 540, 1},
        {"under a screen-space image", [this] { object("Cover").setActive(true); }, 1284, 648, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has run this once already; again here, it gives each case a fresh scene, so
        // neither moved objects nor counted clicks carry over. No frame passes between the change
        // and the press, which must already meet the new place.
        SetUp();
        if (c.change) c.change();
        tap(c.x, c.y);
        EXPECT_EQ(clicks(), c.clicks);
    }
}

TEST_F(WorldCanvas, TheEngineLeavesAWorldSpaceCanvasWhereItsTransformPutsIt) {
    const mb::Transform& canvas = object("SlotCanvas").transform();
    EXPECT_EQ(canvas.position(), (mb::Vec3{3, 1, 0}));
    EXPECT_EQ(canvas.localScale(), (mb::Vec3{0.01f, 0.01f, 1}));
    EXPECT_EQ(canvas.size().x, 200);
    // The screen-space canvas still covers the screen.
    EXPECT_EQ(object("Overlay").transform().position(), (mb::Vec3{960, 540, 0}));
}

// Slot has no button of its own, but its centre is drawn at (1284, 648) like the button's, so
// clicking it presses the button a second time.
TEST_F(WorldCanvas, TheRunnerClicksAWorldObjectAtItsCentreOnTheScreen) {
    std::ostringstream errors;
    mb::ScriptRunner runner(*engine, errors);
    std::istringstream script("click Button\nclick Slot\n");
    ASSERT_EQ(runner.run(script, "s"), 0) << errors.str();
    EXPECT_EQ(clicks(), 2);
}

}  // namespace
