/*
 * Exercises three pieces of the host with plain data and no browser: the map of where sprites sit
 * in their atlases, the naming of browser keys, and the pointer made from fingers and mouse. The
 * atlas tests parse JSON, then look pieces up by name and box. The key tests send presses and
 * lifts in order, because a lift is named from what its press left behind. The pointer tests queue
 * events, pass them to an engine frame by frame and read its input back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TempFolder.h"
#include "platform/drawing/Letterbox.h"
#include "platform/drawing/ScreenPointer.h"
#include "platform/web/SpriteAtlas.h"
#include "platform/web/WebKeys.h"

namespace {

// The card comes in two pieces of opposite shape, 300 by 100 (aspect 3) and 100 by 300 (aspect
// 1/3); their y values, 0 and 120, show which one was picked. The placeholder and the sparkle
// stand outside "sprites", so the map's size is 2.
constexpr const char* kMap = R"({
  "atlases": ["atlas-0.png", "atlas-1.png"],
  "sprites": {
    "cow": {"atlas": 0, "x": 2, "y": 4, "w": 220, "h": 200, "drawn": [220, 200]},
    "card": {"atlas": 1, "x": 10, "y": 0, "w": 300, "h": 100, "drawn": [300, 100],
             "variants": [{"atlas": 1, "x": 0, "y": 120, "w": 100, "h": 300,
                           "drawn": [100, 300]}]}
  },
  "placeholder": {"atlas": 0, "x": 300, "y": 0, "w": 64, "h": 64, "drawn": [64, 64]},
  "sparkle": {"atlas": 0, "x": 400, "y": 0, "w": 32, "h": 32}
})";

TEST(SpriteAtlas, ReadsWhereEachSpriteSitsAndNamesTheAtlasesFromItsFolder) {
    TempFolder folder;
    const auto atlas = mb::SpriteAtlas::load(folder.write("atlas.json", kMap));
    ASSERT_TRUE(atlas) << atlas.error();
    ASSERT_EQ(atlas->atlasFiles().size(), 2u);
    EXPECT_EQ(atlas->atlasFiles()[1], folder.path() / "atlas-1.png");
    EXPECT_EQ(atlas->size(), 2u);

    const mb::SpriteAtlas::Place* cow = atlas->find("cow");
    ASSERT_NE(cow, nullptr);
    EXPECT_EQ(cow->atlas, 0);
    EXPECT_FLOAT_EQ(cow->x, 2);
    EXPECT_FLOAT_EQ(cow->y, 4);
    EXPECT_FLOAT_EQ(cow->width, 220);
    EXPECT_FLOAT_EQ(cow->height, 200);
    // Compares pointers: the cow has no variants, so even a box of aspect 0.1 must give back the
    // very same place.
    EXPECT_EQ(atlas->find("cow", 50, 500), cow) << "one piece serves every shape";

    ASSERT_NE(atlas->placeholder(), nullptr);
    EXPECT_FLOAT_EQ(atlas->placeholder()->x, 300);
    EXPECT_EQ(atlas->find("horse"), nullptr) << "a sprite the map lacks is drawn as a stand-in";
    EXPECT_EQ(atlas->find(""), nullptr);
}

TEST(SpriteAtlas, ADrawTakesThePieceWhoseAspectIsNearestItsBox) {
    const auto data = mb::parseJson(kMap);
    ASSERT_TRUE(data);
    const auto atlas = mb::SpriteAtlas::fromData(*data, "/web");
    ASSERT_TRUE(atlas) << atlas.error();
    struct Case {
        float width, height, pieceY;
    };
    // Nearness goes by ratio, not by difference. A square box has aspect 1, a factor of 3 from
    // both 3 and 1/3, hence the tie; by plain difference it would be 2 away from the first piece
    // and 0.67 from the variant, and the variant would win.
    const Case cases[] = {
        {600, 200, 0},    // wide as the first piece
        {90, 260, 120},   // tall: the variant
        {150, 150, 0},    // square is as near both; the first wins the tie
        {0, 0, 0},        // no box: the first
        {20, 1000, 120},  // far taller than either
    };
    for (const Case& c : cases) {
        const mb::SpriteAtlas::Place* p = atlas->find("card", c.width, c.height);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->y, c.pieceY) << c.width << "x" << c.height;
    }
}

TEST(SpriteAtlas, ABrokenMapIsOneMessageNamingTheFileAndWhat) {
    struct Case {
        const char* text;
        const char* what;
    };
    // With one atlas the only valid index is 0, so 1 is refused, and so is 0.5 for not being
    // whole. The broken variant lacks y, w and h, and the message names y, the first of them.
    const Case cases[] = {
        {"{\"atlases\": [\"a.png\"], \"sprites\": {", ""},  // not JSON: the reader's message
        {"[]", "expected an object"},
        {"{\"sprites\": {}}", "\"atlases\": expected a list of files"},
        {"{\"atlases\": [\"\"], \"sprites\": {}}", "\"atlases\": expected a list of files"},
        {"{\"atlases\": [\"a.png\"]}", "\"sprites\": expected an object"},
        {R"({"atlases": ["a.png"], "sprites": {"cow": {"atlas": 0, "x": 1, "y": 1, "w": 5}}})",
         "sprite \"cow\": \"h\": expected a number of pixels"},
        {R"({"atlases": ["a.png"], "sprites": {"cow": {"atlas": 0, "x": -1, "y": 1, "w": 5,
             "h": 5}}})",
         "sprite \"cow\": \"x\": expected a number of pixels"},
        {R"({"atlases": ["a.png"], "sprites": {"cow": {"atlas": 1, "x": 1, "y": 1, "w": 5,
             "h": 5}}})",
         "sprite \"cow\": \"atlas\": expected the index of one of 1 atlases"},
        {R"({"atlases": ["a.png"], "sprites": {"cow": {"atlas": 0.5, "x": 1, "y": 1, "w": 5,
             "h": 5}}})",
         "sprite \"cow\": \"atlas\": expected the index"},
        {R"({"atlases": ["a.png"], "sprites": {"cow": {"atlas": 0, "x": 1, "y": 1, "w": 5,
             "h": 5, "drawn": [5]}}})",
         "sprite \"cow\": \"drawn\": expected [width, height]"},
        {R"({"atlases": ["a.png"], "sprites": {"cow": {"atlas": 0, "x": 1, "y": 1, "w": 5,
             "h": 5, "variants": [{"atlas": 0, "x": 1}]}}})",
         "sprite \"cow\": a variant: \"y\": expected a number of pixels"},
        {R"({"atlases": ["a.png"], "sprites": {}, "placeholder": 3})",
         "\"placeholder\": expected an object"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const auto file = folder.write("atlas.json", c.text);
        const auto atlas = mb::SpriteAtlas::load(file);
        ASSERT_FALSE(atlas) << c.text;
        // rfind with a start of 0 can match only at the very beginning, so this asks that the
        // message open with the file's path.
        EXPECT_EQ(atlas.error().rfind(file.string() + ": ", 0), 0u) << atlas.error();
        EXPECT_NE(atlas.error().find(c.what), std::string::npos) << atlas.error();
        EXPECT_EQ(atlas.error().find('\n'), std::string::npos) << "one line: " << atlas.error();
    }
    const auto missing = mb::SpriteAtlas::load(folder.path() / "none.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (folder.path() / "none.json").string() + ": missing");
}

TEST(WebKeys, TheBrowsersKeysGoByTheDesktopsNames) {
    struct Case {
        const char* key;
        const char* code;
        const char* name;
    };
    // Typed characters name their key, so é on Digit2 stays é rather than turning into 2. The code
    // decides where the character can't tell two keys apart: ShiftLeft from ShiftRight, or Numpad3
    // from the 3 of the top row.
    const Case cases[] = {
        {"a", "KeyA", "A"},
        {"A", "KeyA", "A"},
        {"i", "KeyI", "I"},  // a developer key reads the same on both
        {"7", "Digit7", "7"},
        {"/", "Slash", "/"},
        {"é", "Digit2", "é"},
        {" ", "Space", "Space"},
        {"Enter", "Enter", "Return"},
        {"Escape", "Escape", "Escape"},
        {"Backspace", "Backspace", "Backspace"},
        {"Tab", "Tab", "Tab"},
        {"ArrowLeft", "ArrowLeft", "Left"},
        {"ArrowDown", "ArrowDown", "Down"},
        {"Shift", "ShiftLeft", "Left Shift"},
        {"Shift", "ShiftRight", "Right Shift"},
        {"Control", "ControlLeft", "Left Ctrl"},
        {"Alt", "AltRight", "Right Alt"},
        {"Meta", "MetaLeft", "Left GUI"},
        {"3", "Numpad3", "Keypad 3"},
        {"F5", "F5", "F5"},
        {"Dead", "BracketLeft", ""},
        {"Unidentified", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mb::WebKeys::name(c.key, c.code), c.name) << c.key << " " << c.code;
}

// A press is remembered by its code; the lift takes the name from there and forgets it, whatever
// character the browser reports by then. Otherwise a 1 let go while Shift is held would lift
// another name and leave 1 down.
TEST(WebKeys, AKeyLiftsUnderTheNameItWentDownWith) {
    mb::WebKeys keys;
    EXPECT_EQ(keys.down("1", "Digit1"), "1");
    // Shift went down in between: the browser now calls the same key "!".
    EXPECT_EQ(keys.up("!", "Digit1"), "1");
    EXPECT_EQ(keys.up("1", "Digit1"), "") << "a key lifts once";
    EXPECT_EQ(keys.up("b", "KeyB"), "") << "a key that went down before the app listened";

    EXPECT_EQ(keys.down("x", ""), "X") << "no code: kept by its name";
    EXPECT_EQ(keys.up("x", ""), "X");

    EXPECT_EQ(keys.down("Dead", "Quote"), "");
    EXPECT_EQ(keys.up("'", "Quote"), "") << "a key that named nothing lifts nothing";

    keys.down("a", "KeyA");
    keys.clear();
    EXPECT_EQ(keys.up("a", "KeyA"), "") << "every key was let go with the keyboard";
}

// The pointer as the host reads it after each frame, the canvas the size of the host's screen.
class ScreenPointerTest : public EngineTest {
protected:
    ScreenPointerTest() { makeEngine(); }
    const mb::Letterbox box = mb::Letterbox::fit(1920, 1080, 1920, 1080);
    mb::ScreenPointer pointer;

    // Feeds before stepping, so that the step sees what was queued since the last frame. The
    // result refers to the engine's own input, not a copy, so check one frame before asking for
    // the next.
    const mb::Input& frame() {
        pointer.feed(*engine, box);
        engine->step();
        return engine->input();
    }
    // Expected positions go through the same box as the fed ones, which lets the tests compare
    // floats exactly.
    mb::Vec2 at(float x, float y) const { return box.toPointer({x, y}); }
};

TEST_F(ScreenPointerTest, ATapWithinOneFramePressesWhereItBeganAndReleasesWhereItLifted) {
    // Both events arrive before any frame, so the pointer has to spread them: the press shows in
    // the first frame, the lift in the second, and by the third nothing is held. Passing on only
    // the latest state would lose the tap.
    pointer.fingerDown(7, {300, 200});
    pointer.fingerUp(7, {310, 205});
    const mb::Input& pressed = frame();
    EXPECT_TRUE(pressed.pointerPressed());
    EXPECT_EQ(pressed.pointerPosition().x, at(300, 200).x);
    EXPECT_EQ(pressed.pointerPosition().y, at(300, 200).y);
    const mb::Input& released = frame();
    EXPECT_TRUE(released.pointerReleased());
    // Released on what it pressed, not where the mouse last was.
    EXPECT_EQ(released.pointerPosition().x, at(310, 205).x);
    EXPECT_EQ(released.pointerPosition().y, at(310, 205).y);
    EXPECT_FALSE(frame().pointerHeld());
}

TEST_F(ScreenPointerTest, TheFirstFingerIsThePointerAndTheOthersAreTouches) {
    pointer.fingerDown(1, {100, 100});
    frame();
    pointer.fingerDown(2, {900, 500});
    pointer.fingerMoved(1, {120, 100});
    // The finger that acts as the pointer counts as a touch too, hence two.
    const mb::Input& both = frame();
    EXPECT_EQ(both.touchCount(), 2);
    EXPECT_EQ(both.pointerPosition().x, at(120, 100).x);
    // The first lifts: the one still down carries the pointer on.
    pointer.fingerUp(1, {120, 100});
    // The handover is no release: the pointer stays held while its position jumps to finger 2 at
    // (900, 500).
    const mb::Input& second = frame();
    EXPECT_TRUE(second.pointerHeld());
    EXPECT_EQ(second.touchCount(), 1);
    EXPECT_EQ(second.pointerPosition().x, at(900, 500).x);
    pointer.fingerUp(2, {950, 520});
    const mb::Input& none = frame();
    EXPECT_TRUE(none.pointerReleased());
    EXPECT_EQ(none.pointerPosition().x, at(950, 520).x);
    EXPECT_EQ(none.touchCount(), 0);
    pointer.fingerUp(2, {0, 0});  // a lift the page saw twice changes nothing
    EXPECT_EQ(frame().pointerPosition().x, at(950, 520).x);
}

TEST_F(ScreenPointerTest, TheMousePointsWhenNoFingerIsDown) {
    pointer.mouseMoved({400, 300});
    pointer.mouseDown({400, 300});
    EXPECT_TRUE(frame().pointerPressed());
    pointer.mouseMoved({500, 300});
    const mb::Input& dragged = frame();
    EXPECT_TRUE(dragged.pointerHeld());
    EXPECT_EQ(dragged.pointerPosition().x, at(500, 300).x);
    // The lift brings its own position: no move to (520, 300) comes first, yet the release must
    // land there.
    pointer.mouseUp({520, 300});
    const mb::Input& up = frame();
    EXPECT_TRUE(up.pointerReleased());
    EXPECT_EQ(up.pointerPosition().x, at(520, 300).x);
}

}  // namespace
