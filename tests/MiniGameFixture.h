/*
 * Builds a small mini-game scene as JSON text from a handful of settings, loads it into a test
 * engine and gives tests short ways to reach and drive it. A test fills in the settings and calls
 * load first; the accessors then look objects up in the live scene and dereference what they find
 * without checks, so they are of no use before that. The helpers that spawn, place and fill change
 * scene state directly and step no frame, while the drag helper steps the engine itself. The same
 * game number chooses the scene name and the one filled place in each per-game list, so these stay
 * in step.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/Animator.h"
#include "host/components/AudioChannel.h"
#include "host/components/ParticleEmitter.h"
#include "host/components/UiImage.h"
#include "minigames/DragableObject.h"
#include "minigames/Item.h"
#include "minigames/MiniGamesManager.h"
#include "minigames/UiItem.h"

// What a small mini-game scene is made of; the scene itself is built by MiniGameTest::load.
struct MiniGameSetUp {
    // Selects the scene name and the index that is filled in the per-game lists; see byNumber.
    int number = 0;
    int slots = 2;
    float spawnDelay = 1;
    float speed = 0;  // the items stand still unless a test wants them to drift
    float forCollectNeeds = 2;
    float waitSecondsToFinish = 2;
    float scaleFactor = 1;
    bool withFader = false;  // the fade service and its black screen, for the return to the menu
};

// A mini-game scene "MiniGame_<number>" on a 1920x1080 screen: half the canvas is 960 by 540 at
// scale factor 1. The spawner is at the canvas centre and the hero at (-600, -400), clear of every
// spawn band, so that items touch the hero only where a test puts them. Slot k collects the
// sprite "kind_<k>".
class MiniGameTest : public EngineTest {
protected:
    // Writes the inside of a JSON array with the value at index number and the empty text
    // everywhere else. The list has at least 8 entries and grows for larger numbers: number 2
    // gives two empties, the value, then five empties, while number 9 gives ten entries with the
    // value last. The texts go in as they are, so a string value must bring its own quotes.
    static std::string byNumber(int number, const std::string& value, const std::string& empty) {
        std::string out;
        for (int i = 0; i < std::max(8, number + 1); ++i)
            out += std::string(i ? "," : "") + (i == number ? value : empty);
        return out;
    }

    // Joins raw JSON pieces around the settings. Nothing is escaped or parsed here, so a lost
    // comma or bracket shows up only when the scene is loaded.
    static std::string sceneJson(const MiniGameSetUp& s) {
        // std::to_string writes a float with six decimals, so 0.5 becomes 0.500000, and anything
        // that rounds below a millionth becomes zero.
        const auto num = [](float v) { return std::to_string(v); };
        std::string slots, slotRefs, sprites;
        // The three lists grow together, so index k means the same slot in the bar, in itemsUi and
        // in itemSprites. The comma goes before every entry but the first, which keeps the arrays
        // valid for no slots as well.
        for (int k = 0; k < s.slots; ++k) {
            const std::string name = "Slot_" + std::to_string(k), path = "Canvas/Bar/" + name;
            // The order in fillImgs matters: Ring is index 0 and Picture index 1, and fill reads
            // index 1. Both start at 0.
            slots += std::string(k ? "," : "") + R"({"name":")" + name +
                     R"(","components":[{"type":"UiItem","fillImgs":[")" + path + R"(/Ring",")" +
                     path + R"(/Picture"],"grayImg":")" + path + R"(/Gray","collectedIcon":")" +
                     path + R"(/Tick"}],"children":[
                {"name":"Ring","rect":{},"components":[{"type":"UiImage","fillAmount":0}]},
                {"name":"Picture","rect":{},"components":[{"type":"UiImage","fillAmount":0}]},
                {"name":"Gray","rect":{},"components":[{"type":"UiImage"}]},
                {"name":"Tick","active":false}]})";
            slotRefs += std::string(k ? "," : "") + "\"" + path + "\"";
            sprites += std::string(k ? "," : "") + "\"kind_" + std::to_string(k) + "\"";
        }
        // Begins with a comma because it is appended straight after the last object of the scene;
        // when it is left out, the empty text keeps the array valid.
        const std::string fader = !s.withFader ? "" : R"(,
            {"name":"FadeCanvas","components":[{"type":"Canvas","sortingOrder":100}],"children":[
                {"name":"BlackScreen","rect":{"size":[1920,1080]},"components":[{"type":"UiImage"},
                    {"type":"Animator","entry":"fade","states":[{"name":"fade","length":0.5}]}]}]},
            {"name":"Fader","components":[{"type":"Fader"}]},
            {"name":"SceneLoader","components":[{"type":"SceneLoader"}]})";
        // The Celebration animator starts disabled, so a test can tell when it gets enabled. In
        // the Item template, Picture has to stay the first child, since pictureOf takes whatever
        // comes first; its pointer trigger calls Collect on the item above it.
        return R"({"objects":[
            {"name":"Canvas","components":[{"type":"Canvas","scaleFactor":)" +
               num(s.scaleFactor) + R"(}],"children":[
                {"name":"Spawner","rect":{"size":[0,0]}},
                {"name":"Shadow","position":[300,-420],"rect":{"size":[100,20]}},
                {"name":"Hero","position":[-600,-400],"rect":{"size":[100,100]},"components":[
                    {"type":"UiImage"},
                    {"type":"TriggerVolume","size":[100,100]},
                    {"type":"Animator","entry":"idle","states":[{"name":"idle","length":1,"loop":true}]},
                    {"type":"DragableObject","jumpTimeSpeed":0.5,"dogBarkSound":"Bark",
                     "shadow":"Canvas/Shadow","astronavti":"Canvas/Astronauts",
                     "animators":[)" +
               byNumber(s.number, "\"Canvas/Hero\"", "null") + R"(]}]},
                {"name":"Bar","children":[)" +
               slots + R"(]},
                {"name":"CatWithBalloons","active":false},
                {"name":"Astronauts","active":false},
                {"name":"Celebration","components":[
                    {"type":"Animator","enabled":false,"states":[{"name":"cheer","length":1}]}]}]},
            {"name":"Zzz","components":[{"type":"ParticleEmitter","loop":true}]},
            {"name":"Pop","components":[{"type":"AudioChannel"}]},
            {"name":"Bark","components":[{"type":"AudioChannel","clip":"click"}]},
            {"name":"MiniGame","components":[{"type":"MiniGamesManager",
                "waitSecondsToFinish":)" +
               num(s.waitSecondsToFinish) + R"(,"dragableObj":"Canvas/Hero","itemsUi":[)" +
               slotRefs + R"(],
                "spawner":"Canvas/Spawner","ItemPrefab":"@Item","itemSprites":[)" +
               sprites + R"(],"spawnDelay":)" + num(s.spawnDelay) + R"(,
                "catWithBallons":"Canvas/CatWithBalloons","bearZZZParticle":"Zzz",
                "lastAnimators":[)" +
               byNumber(s.number, "\"Canvas/Celebration\"", "null") + "]}]}" + fader + R"(],
          "templates":[{"name":"Item","rect":{"size":[80,80]},"components":[{"type":"Item",
                "particleEffect":[)" +
               byNumber(s.number, "\"@Item/Burst\"", "null") + R"(],
                "soundList":[)" +
               byNumber(s.number, R"({"audioClips":["click","click"]})", R"({"audioClips":[]})") +
               R"(],
                "destroySound":"Pop","speed":)" +
               num(s.speed) + R"(,"forCollectNeeds":)" + num(s.forCollectNeeds) + R"(}],
              "children":[
                {"name":"Picture","tag":"item","rect":{"size":[80,80]},"components":[
                    {"type":"UiImage"},{"type":"HitBox","size":[80,80]},
                    {"type":"PointerTrigger","entries":[{"event":"down","calls":[
                        {"object":"@Item","component":"Item","op":"Collect"}]}]}]},
                {"name":"Burst","components":[{"type":"ParticleEmitter"}]}]}]})";
    }

    // The engine has to exist before the scene goes into it. With the default seed, each test that
    // names none starts its engine from the same value.
    void load(const MiniGameSetUp& setUp, std::uint64_t seed = 1) {
        makeEngine(60, seed);
        loadScene(sceneJson(setUp), "MiniGame_" + std::to_string(setUp.number));
    }

    mb::MiniGamesManager& game() { return *mb::MiniGamesManager::instance.get(); }
    mb::DragableObject& hero() { return *object("Hero").getComponent<mb::DragableObject>(); }
    mb::Animator& heroMachine() { return *object("Hero").getComponent<mb::Animator>(); }
    // The index is not checked: k must lie between 0 and slots - 1.
    mb::UiItem& slot(int k) { return *game().itemsUi[static_cast<std::size_t>(k)].get(); }
    float fill(int k) { return slot(k).fillImgs[1]->fillAmount(); }
    // Sets the fill amounts of both images in every slot at once, without any item being
    // collected.
    void fillBar() {
        for (const auto& s : game().itemsUi)
            for (const auto& f : s->fillImgs) f->setFillAmount(1);
    }

    // The live items, oldest first.
    std::vector<mb::GameObject*> items() {
        // A destroyed object can still be among the spawner's children while its removal is
        // pending, so those are skipped. The pointers do not own the items; fetch the list again
        // after stepping frames.
        std::vector<mb::GameObject*> out;
        for (const auto& child : game().spawner->children())
            if (!child->destroyPending()) out.push_back(child.get());
        return out;
    }
    static mb::Item& itemOf(mb::GameObject* o) { return *o->getComponent<mb::Item>(); }
    static mb::GameObject& pictureOf(mb::GameObject* o) {
        return o->transform().firstChild()->gameObject();
    }
    // A new item of the kind of slot k.
    mb::GameObject* spawnKind(int k) {
        // Calls the spawn directly instead of waiting for spawnDelay, then overwrites the sprite
        // name so that the kind does not depend on what the spawn chose. With 2 slots, k = 2 gives
        // "kind_2", which is not among the scene's item sprites.
        mb::GameObject* o = game().SpawnItem();
        pictureOf(o).getComponent<mb::UiImage>()->sprite.name = "kind_" + std::to_string(k);
        return o;
    }
    // Puts an item's picture over the hero, so that they touch in the next frame.
    void putOnHero(mb::GameObject* o) {
        // The item hangs under Spawner and the hero under Canvas, so the position is copied with
        // position() and not as a local one. Moving the root is enough, because Picture has no
        // offset of its own.
        o->transform().setPosition(object("Hero").transform().position());
    }

    // Presses on the hero's centre and moves the finger by each offset in turn, one frame each.
    void dragHero(const std::vector<mb::Vec2>& moves) {
        // The start is read once, before the press, and each offset adds to the previous point,
        // not to the hero's current place. From a centre at (360, 140), the moves (100, 0) and (0,
        // 50) press at (360, 140), hold at (460, 140) and (460, 190) and let go there, which takes
        // four frames: one for each move plus two.
        const mb::Vec3 c = object("Hero").transform().position();
        mb::Vec2 at{c.x, c.y};
        engine->input().setPointer(true, at);
        engine->step();
        for (mb::Vec2 m : moves) {
            at = {at.x + m.x, at.y + m.y};
            engine->input().setPointer(true, at);
            engine->step();
        }
        // Lets go at the last point, so the release frame adds no movement.
        engine->input().setPointer(false, at);
        engine->step();
    }
    // This is the anchored position, not the value dragHero uses as its pointer start; compare it
    // only with other anchored positions.
    mb::Vec2 heroAt() { return object("Hero").transform().anchoredPosition(); }
};
