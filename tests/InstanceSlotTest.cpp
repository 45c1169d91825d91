/*
 * Checks how long objects live in the engine and what references to them read afterwards: after a
 * scene change, a destroy, a timed destroy or a move to the next scene. Small components do the
 * work from inside a frame: one claims a shared static slot when it wakes, one destroys an object
 * and looks for it, and one asks for a scene load. The tests step the engine a set number of
 * frames and then compare. Since the slot outlives an engine, the fixture empties it before and
 * after each test.
 */
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/core/SceneLoads.h"
#include "vocabulary/Instance.h"

namespace {

// Publishes itself in a static slot, first come first served, as the game's controllers do.
class Keeper : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Keeper>& c) { c.field("survive", &Keeper::survive); }
    static mb::Ref<Keeper> instance;
    bool survive = false;
    void awake() override {
        // The first keeper to wake takes the slot and a later one leaves it as it is. The claim is
        // made in awake, so a scene's keeper holds it by the time loadScene returns to the test.
        mb::registerIfEmpty(instance, this);
        if (survive) engine().dontDestroyOnLoad(gameObject());
    }
};
mb::Ref<Keeper> Keeper::instance;

// Destroys an object in its frame moment and looks for it by name at later moments.
class Looker : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Looker>&) {}
    std::vector<std::string> seen;
    void update() override {
        // The frame test makes this happen once. In a later frame the target is already gone, and
        // the dereference below would have nothing to work on.
        if (engine().time().frame != 2) return;
        engine().destroy(*engine().find("Target"));
        seen.push_back(std::string("update: ") + (engine().find("Target") ? "found" : "gone"));
        // The second look waits for the end of the same frame, to show that the object can still
        // be found at that moment too.
        startSequence(lookAtEndOfFrame(this));
    }

private:
    static mb::Sequence lookAtEndOfFrame(Looker* l) {
        co_await mb::WaitForEndOfFrame{};
        l->seen.push_back(std::string("end of frame: ") +
                          (l->engine().find("Target") ? "found" : "gone"));
    }
};

class InstanceSlotTest : public EngineTest {
protected:
    InstanceSlotTest() {
        registry.add<Keeper>("Keeper");
        registry.add<Looker>("Looker");
        // The types are registered before a scene is loaded, because the scene's JSON names them
        // by these strings.
        Keeper::instance = {};
    }
    ~InstanceSlotTest() override { Keeper::instance = {}; }
};

TEST_F(InstanceSlotTest, SlotOfAnUnloadedSceneReadsAsEmpty) {
    makeEngine();
    loadScene(R"({"objects": [{"name": "A", "components": [{"type": "Keeper"}]}]})", "First");
    Keeper* first = object("A").getComponent<Keeper>();
    ASSERT_EQ(Keeper::instance.get(), first);

    loadScene(R"({"objects": [{"name": "Other"}]})", "Second");
    EXPECT_TRUE(Keeper::instance.empty());
    // The same reference is read in three ways, as empty, as false and as a null pointer, and they
    // must agree once its object is gone.
    EXPECT_FALSE(Keeper::instance);
    EXPECT_EQ(Keeper::instance.get(), nullptr);

    // The next scene's keeper finds the slot free, because the old scene goes before it wakes.
    loadScene(R"({"objects": [{"name": "B", "components": [{"type": "Keeper"}]}]})", "Third");
    EXPECT_EQ(Keeper::instance.get(), object("B").getComponent<Keeper>());
}

TEST_F(InstanceSlotTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    makeEngine();
    loadScene(R"({"objects": [{"name": "Looker", "components": [{"type": "Looker"}]},
                              {"name": "Target", "components": [{"type": "Keeper"}]}]})");
    // The reference is taken while the target exists, so that it can be watched turning empty. A
    // plain pointer would be left dangling.
    mb::Ref<mb::GameObject> target = engine->find("Target")->ref();
    // The second of these frames is the one Looker acts in. When it is over, the destroy has been
    // carried out and the name, the reference and the slot no longer lead to the object.
    frames(2);
    EXPECT_EQ(object("Looker").getComponent<Looker>()->seen,
              (std::vector<std::string>{"update: found", "end of frame: found"}));
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(target.get(), nullptr);
    EXPECT_EQ(Keeper::instance.get(), nullptr);
    EXPECT_EQ(engine->find("Target"), nullptr);
}

TEST_F(InstanceSlotTest, TimedDestroyWaitsItsScaledSeconds) {
    makeEngine();
    mb::GameObject& o = engine->createObject("Target");
    engine->destroyAfter(o, 0.5);
    // At sixty frames a second, 29 frames make about 0.483 seconds, short of the 0.5 asked for.
    // The thirtieth reaches it and the object goes in that step.
    frames(29);
    EXPECT_NE(engine->find("Target"), nullptr);
    engine->step();
    EXPECT_EQ(engine->find("Target"), nullptr);
}

TEST_F(InstanceSlotTest, SurvivorsMoveToTheNextSceneAndTheRestAreGone) {
    makeEngine();
    loadScene(R"({"objects": [
      {"name": "Service", "components": [{"type": "Keeper", "survive": true}],
       "children": [{"name": "Part"}]},
      {"name": "Holder", "children": [{"name": "Marked"}]},
      {"name": "Scenery", "components": [{"type": "Keeper"}]}]})",
              "First");
    engine->dontDestroyOnLoad(object("Marked"));  // marks its whole root
    mb::Ref<mb::GameObject> scenery = object("Scenery").ref();
    // Service and Scenery both hold a keeper, but Service wakes first and takes the slot. Because
    // it survives, its plain pointer can still be compared after the next load.
    Keeper* service = object("Service").getComponent<Keeper>();

    loadScene(R"({"objects": [{"name": "Fresh"}]})", "Second");
    std::vector<std::string> names;
    engine->forEachObject([&](mb::GameObject& o) { names.push_back(o.path()); });
    // The new scene's objects come first, then the survivors in their old order, each with its
    // children. Holder is here because marking its child Marked kept the whole tree.
    EXPECT_EQ(names, (std::vector<std::string>{"Fresh", "Service", "Service/Part", "Holder",
                                               "Holder/Marked"}));
    EXPECT_TRUE(scenery.empty());
    EXPECT_EQ(Keeper::instance.get(), service) << "a surviving slot stays filled";
    EXPECT_EQ(engine->currentSceneName(), "Second");
}

// Asks for a scene load in its frame moment of frame 2, in the way its field says.
class Loader : public mb::Component {
public:
    static void describe(mb::ClassBuilder<Loader>& c) {
        c.field("background", &Loader::background);
    }
    bool background = false;
    // Filled in only for a background load; it stays null when the scene is swapped at once.
    std::shared_ptr<mb::SceneLoad> load;
    void update() override {
        if (engine().time().frame != 2) return;
        if (background)
            load = engine().loadSceneAsync("Next");
        else
            engine().loadScene("Next");
    }
};

TEST_F(InstanceSlotTest, SceneLoadsSwapAtAFrameBoundary) {
    registry.add<Loader>("Loader");
    // Both ways of loading run the same scene and the same checks, and differ in the frame at
    // which the swap takes place.
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        makeEngineWithScenes({{"First", std::string(R"({"objects": [{"name": "L", "components": [
                 {"type": "Loader", "background": )") +
                                            (background ? "true" : "false") + "}]}]}"},
                              {"Next", R"({"objects": [{"name": "N"}]})"}});
        ASSERT_TRUE(engine->loadSceneNow("First"));
        // The component goes away with its scene, so the test holds a reference that can tell
        // this.
        mb::Ref<Loader> loader = mb::refTo(engine->find("L")->getComponent<Loader>());
        frames(2);
        // A load asked for in frame 2 has swapped the scenes by the end of frame 2, while a
        // background load is still pending then and swaps in frame 3.
        const std::uint64_t swapFrame = background ? 3 : 2;
        if (background) {
            EXPECT_EQ(engine->currentSceneName(), "First") << "a background load takes a frame";
            // The handle is copied out of the component before the next frame, because the swap
            // destroys the loader and its member, and done is read after that.
            std::shared_ptr<mb::SceneLoad> handle = loader->load;
            EXPECT_FALSE(handle->done);
            EXPECT_TRUE(engine->sceneLoadPending());
            EXPECT_EQ(engine->pendingSceneName(), "Next");
            frames(1);
            EXPECT_TRUE(handle->done);
        }
        EXPECT_FALSE(engine->sceneLoadPending());
        EXPECT_EQ(engine->pendingSceneName(), "");
        EXPECT_EQ(engine->time().frame, swapFrame);
        EXPECT_EQ(engine->currentSceneName(), "Next");
        EXPECT_TRUE(loader.empty());
        EXPECT_NE(engine->find("N"), nullptr);
    }
}

TEST_F(InstanceSlotTest, QuitReachesEveryShownComponentOnce) {
    // This type is handed to addComponent directly and no scene names it, so it needs no
    // registration. It counts through a pointer, which must be set before quit is called.
    struct Quitter : mb::Component {
        int* count = nullptr;
        void onApplicationQuit() override { ++*count; }
    };
    makeEngine();
    int count = 0;
    for (const char* name : {"A", "B", "Hidden"}) {
        auto& q = engine->createObject(name).addComponent<Quitter>();
        q.count = &count;
    }
    engine->find("Hidden")->setActive(false);
    engine->quit();
    // The second call must not reach the components again. A and B count once each and Hidden is
    // inactive, which makes 2.
    engine->quit();
    EXPECT_EQ(count, 2);
}

}  // namespace
