/*
 * Loads each category scene through the fixture's engine and compares what was loaded with what
 * the mode code indexes into. The first test walks the lists kept per mode, the second turns the
 * controls' bindings into text and compares them with the expected calls, and the third lets a
 * scene run untouched until the tutorial finger appears. Every check starts from open(), which
 * replaces the engine, so objects found in one scene must not be used after the next open().
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ModeFixture.h"
#include "host/components/PointerTrigger.h"
#include "host/components/UiButton.h"
#include "menu/TutorialFinger.h"
#include "modes/Klavishi.h"

namespace {

// What the category scenes promise the mode player and the mode canvas: checked on the real
// scene files, so that a scene edit that breaks a mode shows here and not in a child's hands.
class CategorySceneData : public ModeTest {
protected:
    // The failure message is evaluated only when the load fails, so fatalError() is dereferenced
    // only then.
    void open(const std::string& scene) {
        makeEngine();
        ASSERT_TRUE(engine->loadSceneNow(scene)) << *engine->fatalError();
        frames(1);
    }
    // Finds an object by its full path, for names that recur under several parents. The visit
    // cannot be stopped early, so the !found test keeps the first match; null means no object has
    // that path.
    mb::GameObject* objectAt(const std::string& path) {
        mb::GameObject* found = nullptr;
        engine->forEachObject([&](mb::GameObject& o) {
            if (!found && o.path() == path) found = &o;
        });
        return found;
    }
    // Climbs from the parent, not from the object itself, so an object does not count as inside
    // itself. Any depth of nesting counts.
    static bool inside(const mb::GameObject& o, const mb::GameObject& ancestor) {
        for (const mb::Transform* t = o.transform().parent(); t; t = t->parent())
            if (&t->gameObject() == &ancestor) return true;
        return false;
    }

    // The bound operations of a control, as "Class.Op arg".
    static std::string bound(const std::vector<mb::Binding>& calls) {
        // Calls are joined with ", ", so comparing with a single name also proves that nothing
        // else is bound. An Int argument of 2 gives "GameManager.OnSelectInstrumentBtn 2"; an
        // empty list gives "".
        std::string out;
        for (const mb::Binding& b : calls) {
            out += (out.empty() ? "" : ", ") + b.target->className() + "." + b.op->name;
            if (b.op->arg == mb::ArgKind::Int) out += " " + std::to_string(b.arg.i);
            if (b.op->arg == mb::ArgKind::Component) out += " " + b.arg.object->path();
        }
        return out;
    }
    // "click" is read from the UiButton, any other event from the PointerTrigger, and the object
    // must have that component. An event with no entry gives "", which fails the comparison in the
    // caller.
    static std::string bound(const mb::GameObject& o, const std::string& event) {
        if (event == "click") return bound(o.getComponent<mb::UiButton>()->onClick);
        for (const auto& e : o.getComponent<mb::PointerTrigger>()->entries)
            if (mb::enumText(e.event) == event) return bound(e.calls);
        return "";
    }
};

const char* const kScenes[] = {"Piano", "Instruments", "Sounds", "Lullabies"};

TEST_F(CategorySceneData, EverySceneHasItsModesButtonsCharactersAndClips) {
    for (const std::string scene : kScenes) {
        SCOPED_TRACE(scene);
        open(scene);
        // The number of modes is the yardstick: the lists below run parallel to it, and one index
        // m picks the matching entry in each.
        const std::size_t modes = game().modes.size();
        EXPECT_GE(modes, 3u);
        EXPECT_EQ(game().animatorList.size(), modes);
        EXPECT_EQ(game().soundsList.size(), modes);
        EXPECT_EQ(canvas().chooseButtonImgs.size(), modes);
        EXPECT_EQ(canvas().chooseButtonActiveSprites.size(), modes);
        EXPECT_EQ(canvas().chooseButtonInActiveSprites.size(), modes);
        EXPECT_TRUE(game().clickSound);
        EXPECT_TRUE(game().particleOnTouch);
        EXPECT_TRUE(engine->find("Return_btn"));
        for (std::size_t m = 0; m < modes; ++m) {
            SCOPED_TRACE("mode " + std::to_string(m));
            EXPECT_EQ(game().modes[m]->activeSelf(), static_cast<int>(m) == game().ActiveModeIndex);
            const mb::GameObject& button = canvas().chooseButtonImgs[m]->gameObject();
            EXPECT_EQ(button.name(), std::to_string(m));
            // The expected argument is the button's own path, so a button that passes its
            // neighbour fails here even though the operation is right.
            EXPECT_EQ(bound(button, "click"), "CanvasManager.OnClickChangeMode " + button.path());
            EXPECT_GE(game().soundsList[m].audioClips.size(), game().audioSource.size());
            const auto& characters = game().animatorList[m].animators;
            EXPECT_FALSE(characters.empty());
            for (const auto& ref : characters) {
                ASSERT_TRUE(ref);
                const mb::Animator& a = *ref.get();
                // Stops the test on a mismatch, because parameters[0] is read next.
                ASSERT_EQ(a.parameters.size(), 1u);
                EXPECT_EQ(a.parameters[0].name, "dance");
                // Floats pick one of five dances; the Sounds scene's bool starts a performance.
                EXPECT_STREQ(mb::enumText(a.parameters[0].type),
                             scene == "Sounds" ? "bool" : "float");
                EXPECT_EQ(a.states.size(), scene == "Sounds" ? 2u : 6u);
                EXPECT_TRUE(inside(ref->gameObject(), *game().modes[m])) << "its own mode's";
            }
        }
    }
}

TEST_F(CategorySceneData, TheControlsAreBoundToTheModePlayer) {
    open("Piano");
    const mb::GameObject& keyboard = *engine->find("Keyboard");
    EXPECT_EQ(bound(keyboard, "down"), "GameManager.SelectPianoBtns");
    EXPECT_EQ(bound(keyboard, "up"), "GameManager.DeselectPianoBtns");
    // Extra children are allowed, but Key_0 to Key_7 must all exist.
    EXPECT_GE(keyboard.transform().childCount(), 8);
    for (int k = 0; k < 8; ++k) {
        const mb::GameObject* key = engine->find("Key_" + std::to_string(k));
        ASSERT_TRUE(key) << k;
        EXPECT_TRUE(key->getComponent<mb::Klavishi>()->particle) << k;
    }
    EXPECT_EQ(game().audioSource.size(), 1u);
    EXPECT_GT(game().waitForStopMusicScs, 0);
    EXPECT_EQ(game().parallaxModes.size(), game().modes.size());

    open("Instruments");
    for (std::size_t m = 0; m < game().modes.size(); ++m) {
        for (int j = 0; j < 4; ++j) {
            // Each mode has its own Instrument_0 to Instrument_3, so a search by name alone could
            // not tell them apart. Press and release must carry the same number: Instrument_2
            // needs argument 2 in both.
            const std::string path =
                "Modes/Mode_" + std::to_string(m) + "/Buttons/Instrument_" + std::to_string(j);
            mb::GameObject* found = objectAt(path);
            ASSERT_TRUE(found) << path;
            EXPECT_EQ(bound(*found, "down"),
                      "GameManager.OnSelectInstrumentBtn " + std::to_string(j));
            EXPECT_EQ(bound(*found, "up"),
                      "GameManager.OnDeselectInstrumentBtn " + std::to_string(j));
        }
    }

    open("Sounds");
    EXPECT_EQ(canvas().soundImgs.size(), 6u);
    EXPECT_EQ(canvas().spritesForSounds.size(), game().modes.size());
    for (int j = 0; j < 6; ++j) {
        const mb::GameObject& button = *engine->find("Sound_" + std::to_string(j));
        EXPECT_EQ(bound(button, "click"), "GameManager.OnClickSoundsBtn " + std::to_string(j));
        // Compares addresses, so the order of the list matters: soundImgs[3] must sit on Sound_3
        // itself.
        EXPECT_EQ(&canvas().soundImgs[static_cast<std::size_t>(j)]->gameObject(), &button);
    }
    for (std::size_t m = 0; m < game().modes.size(); ++m) {
        EXPECT_EQ(canvas().spritesForSounds[m].sprites.size(), 6u);
        EXPECT_EQ(game().animatorList[m].animators.size(), 6u) << "a character per sound";
    }

    open("Lullabies");
    EXPECT_TRUE(game().NightMode);
    EXPECT_EQ(canvas().ragacAnims.size(), 4u);
    EXPECT_EQ(canvas().ragacAnimsImg.size(), 4u);
    // Counted per mode, unlike the two lists above, which hold four entries however many modes
    // there are.
    EXPECT_EQ(canvas().ragacAnimsSprites.size(), game().modes.size());
}

TEST_F(CategorySceneData, LeftAloneEverySceneShowsTheFingerOverOneOfItsClickPoints) {
    for (const std::string scene : kScenes) {
        SCOPED_TRACE(scene);
        open(scene);
        mb::TutorialFinger* hint = nullptr;
        engine->forEachObject([&](mb::GameObject& o) {
            if (auto* t = o.getComponent<mb::TutorialFinger>()) hint = t;
        });
        ASSERT_TRUE(hint);
        ASSERT_TRUE(hint->notMiniGame);
        mb::GameObject& finger = hint->tutorialFinger->gameObject();
        EXPECT_FALSE(finger.activeSelf());
        // Waits for the delay stored in the scene, so a changed delay needs no change here.
        seconds(hint->startTutorialSeconds);
        ASSERT_TRUE(finger.activeSelf());
        bool onAPoint = false;
        // The finger's parent is what gets compared with the points. The match in x and y is
        // exact, z is left out, and any one of the points will do.
        const mb::Vec3 at = finger.transform().parent()->position();
        for (const auto& point : hint->clickPointsParent->children()) {
            const mb::Vec3 p = point->transform().position();
            onAPoint = onAPoint || (p.x == at.x && p.y == at.y);
        }
        EXPECT_TRUE(onAPoint);
    }
}

}  // namespace
