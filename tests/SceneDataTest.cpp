/*
 * Checks how scene data in JSON becomes live objects, and what the engine says when the data is
 * wrong. A test component, Widget, takes a field of each kind and has operations for bindings to
 * call; the fixture registers it before a test makes its engine. Good scenes are loaded and their
 * objects inspected, while bad ones must leave exactly one message in fatalError and the earlier
 * scene in place. Further tests cover nesting limits, unusable files at start, numbers out of
 * range, and the texts that stand for enum values.
 */
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/Animator.h"
#include "host/components/PointerTrigger.h"
#include "host/scene/SceneBuilder.h"

namespace {

// A component with a field of every kind the scene data configures, and operations to bind.
class Widget : public mb::Component {
public:
    // The names given here are the ones scene data must use. A key that is not listed is refused
    // with "no such field", and an unlisted operation with "has no operation".
    static void describe(mb::ClassBuilder<Widget>& c) {
        c.field("count", &Widget::count)
            .field("speed", &Widget::speed)
            .field("title", &Widget::title)
            .field("offset", &Widget::offset)
            .field("target", &Widget::target)
            .field("peer", &Widget::peer)
            .field("onFire", &Widget::onFire)
            .op("Ping", &Widget::Ping)
            .op("SetCount", &Widget::SetCount)
            .op("SetTitle", &Widget::SetTitle)
            .op("Follow", &Widget::Follow);
    }
    int count = 0;
    float speed = 0;
    std::string title;
    mb::Vec3 offset;
    mb::Ref<mb::GameObject> target;
    mb::Ref<Widget> peer;
    std::vector<mb::Binding> onFire;

    // These three are left out of describe, so scene data cannot set them. They change only when
    // an operation or awake runs, which makes them proof that the call happened.
    int pings = 0;
    bool awoken = false;
    mb::Transform* followed = nullptr;
    void Ping() { ++pings; }
    void SetCount(int n) { count = n; }
    void SetTitle(const std::string& t) { title = t; }
    void Follow(mb::Transform* t) { followed = t; }
    // Tells a live component from one inside a template, which is built but must not be awoken.
    void awake() override { awoken = true; }
    // Runs the bindings in the order the scene lists them. An empty list does nothing.
    void fire() const {
        for (const mb::Binding& b : onFire) b.invoke();
    }
};

class SceneDataTest : public EngineTest {
protected:
    // The type has to be registered before the engine loads a scene that names it, so this happens
    // in the constructor, ahead of any makeEngine call in a test body.
    SceneDataTest() { registry.add<Widget>("Widget"); }
};

// One scene covers each field kind, and Main refers to objects both by plain name and by path.
// Main's four bindings cover the four argument kinds: none, a whole number, a text and an object.
TEST_F(SceneDataTest, FieldsReferencesAndBindingsLoad) {
    makeEngine();
    loadScene(R"({"objects": [
      {"name": "Root", "tag": "Player", "position": [1, 2, 3], "rotation": 90, "scale": [2, 2],
       "children": [{"name": "Left", "components": [{"type": "Widget", "title": "left"}]}]},
      {"name": "Hidden", "active": false},
      {"name": "Main", "components": [{"type": "Widget", "count": 3, "speed": 1.5,
        "title": "main", "offset": [4, 5], "target": "Hidden", "peer": "Root/Left",
        "onFire": [{"object": "Main", "component": "Widget", "op": "Ping"},
                   {"object": "Root/Left", "component": "Widget", "op": "SetCount", "arg": 7},
                   {"object": "Main", "component": "Widget", "op": "SetTitle", "arg": "fired"},
                   {"object": "Main", "component": "Widget", "op": "Follow", "arg": "Root"}]}]}
    ]})");
    Widget& main = *object("Main").getComponent<Widget>();
    Widget& left = *object("Left").getComponent<Widget>();
    EXPECT_EQ(main.count, 3);
    EXPECT_FLOAT_EQ(main.speed, 1.5f);
    // Two numbers are enough for a vector field; z is then 0.
    EXPECT_EQ(main.offset, (mb::Vec3{4, 5, 0}));
    // A reference in scene data reaches a hidden object, although engine->find further down does
    // not.
    EXPECT_EQ(main.target.get(), &object("Hidden"));
    // The data gives only the path "Root/Left"; the field's type, Ref<Widget>, decides which
    // component of that object is meant.
    EXPECT_EQ(main.peer.get(), &left);
    EXPECT_TRUE(main.awoken);

    mb::GameObject& root = object("Root");
    EXPECT_EQ(root.tag(), "Player");
    EXPECT_EQ(root.transform().localPosition(), (mb::Vec3{1, 2, 3}));
    EXPECT_EQ(root.transform().localScale(), (mb::Vec3{2, 2, 1})) << "a flat scale keeps depth";
    // Left sits under a parent that is moved, turned by 90 degrees and scaled by 2, so setting a
    // world position must undo all three. World (5, 6) is (4, 4) away from Root at (1, 2), which
    // is 2 units along each of Root's own axes. Reading it back goes through the rotation again,
    // hence the tolerance.
    left.transform().setPosition({5, 6, 3});
    EXPECT_NEAR(left.transform().position().x, 5, 1e-4);
    EXPECT_NEAR(left.transform().position().y, 6, 1e-4);
    EXPECT_FALSE(object("Hidden").activeSelf());
    EXPECT_EQ(engine->find("Hidden"), nullptr) << "find sees shown objects only";

    main.fire();
    EXPECT_EQ(main.pings, 1);
    // The binding lives on Main but names Root/Left, so the 7 must arrive in the other Widget.
    EXPECT_EQ(left.count, 7);
    EXPECT_EQ(main.title, "fired");
    // Follow takes a Transform, so the text "Root" is resolved to that object's transform and not
    // passed on as a text.
    EXPECT_EQ(main.followed, &root.transform());
}

// In a template, a path starting with "@Ball" means the template itself, while a plain path such
// as "Anchor" means an object of the scene. On copying, the first kind must move over to the copy
// and the second must stay as it is.
TEST_F(SceneDataTest, TemplateCopiesPointIntoThemselves) {
    makeEngine();
    loadScene(R"({"objects": [
      {"name": "Shelf"},
      {"name": "Anchor", "components": [{"type": "Widget"}]}],
     "templates": [
      {"name": "Ball", "position": [5, 0], "children": [{"name": "Shine"}], "components": [
        {"type": "Widget", "count": 9, "target": "@Ball/Shine", "peer": "Anchor",
         "onFire": [{"object": "@Ball", "component": "Widget", "op": "Ping"}]}]}]})");
    mb::GameObject* ball = engine->sceneTemplate("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(engine->find("Ball"), nullptr) << "templates are not part of the scene";
    // A template's components already hold their fields, but awake waits until a copy is made.
    EXPECT_FALSE(ball->getComponent<Widget>()->awoken);

    mb::GameObject& copy = engine->instantiate(*ball, &object("Shelf").transform());
    Widget& w = *copy.getComponent<Widget>();
    EXPECT_TRUE(w.awoken);
    EXPECT_EQ(w.count, 9);
    // The copy keeps the template's name unchanged and hangs under the parent it was given.
    EXPECT_EQ(copy.path(), "Shelf/Ball");
    // Shelf has no position of its own and so stands at the origin, which makes the template's
    // local (5, 0) the world position too.
    EXPECT_EQ(copy.transform().position(), (mb::Vec3{5, 0, 0}));
    // "@Ball/Shine" must lead to the copy's own child. If it still pointed at the template's
    // child, each copy would act on the same hidden object.
    EXPECT_EQ(w.target.get(),
              copy.transform().child(0) ? &copy.transform().child(0)->gameObject() : nullptr);
    EXPECT_EQ(w.peer.get(), object("Anchor").getComponent<Widget>());
    w.fire();
    EXPECT_EQ(w.pings, 1);
    // The counter on the template shows that the copied binding calls the copy and not the object
    // it was copied from.
    EXPECT_EQ(ball->getComponent<Widget>()->pings, 0);
}

// One row of the table below: a label for the test output, the scene text, and the complete
// message expected, which is compared in full and not searched for a part.
struct BadScene {
    const char* what;
    const char* json;
    const char* message;
};

TEST_F(SceneDataTest, BadSceneGivesOneMessageNamingWhereAndWhat) {
    // A message goes from the outside in: file, object path, component, field, index in a list,
    // then the reason. So "Bad.json: A: Widget: onFire: [0]: ..." is the first binding in onFire
    // of the Widget on object A. Indexes count from 0, and parts that do not apply are left out:
    // an unknown component type has no component name in front of it.
    const std::vector<BadScene> cases = {
        {"not an object", R"([])", R"(Bad.json: expected an object with "objects")"},
        {"unknown scene key", R"({"objects": [], "lights": []})",
         R"(Bad.json: unknown key "lights")"},
        {"object without a name", R"({"objects": [{"tag": "x"}]})",
         R"(Bad.json: objects: every object needs a "name" text)"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         R"(Bad.json: A: unknown key "colour")"},
        {"duplicate sibling names",
         R"({"objects": [{"name": "Root", "children": [{"name": "Twin"}, {"name": "Twin"}]}]})",
         R"(Bad.json: Root/Twin: two objects have this path; sibling names must differ)"},
        {"wrong position type", R"({"objects": [{"name": "A", "position": "left"}]})",
         R"(Bad.json: A: position: expected [x, y] or [x, y, z])"},
        {"wrong rotation type", R"({"objects": [{"name": "A", "rotation": "left"}]})",
         R"(Bad.json: A: rotation: expected a number, got a text)"},
        {"wrong active type", R"({"objects": [{"name": "A", "active": "yes"}]})",
         R"(Bad.json: A: active: expected true or false, got a text)"},
        {"wrong rect size", R"({"objects": [{"name": "A", "rect": {"size": 3}}]})",
         R"(Bad.json: A: rect: size: expected [x, y])"},
        {"unknown component type",
         R"({"objects": [{"name": "Root", "children": [{"name": "A",
              "components": [{"type": "Gizmo"}]}]}]})",
         R"(Bad.json: Root/A: no component class named "Gizmo")"},
        {"component without a type", R"({"objects": [{"name": "A", "components": [{}]}]})",
         R"(Bad.json: A: components: every component needs a "type")"},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget", "colour": 1}]}]})",
         R"(Bad.json: A: Widget: colour: no such field)"},
        {"text for a number",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget", "count": "3"}]}]})",
         R"(Bad.json: A: Widget: count: expected a number, got a text)"},
        {"fraction for a whole number",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget", "count": 1.5}]}]})",
         R"(Bad.json: A: Widget: count: expected a whole number, got 1.500000)"},
        {"number for a text",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget", "title": 3}]}]})",
         R"(Bad.json: A: Widget: title: expected a text, got a number)"},
        {"enabled not a flag",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget", "enabled": 1}]}]})",
         R"(Bad.json: A: Widget: enabled: expected true or false)"},
        {"reference to nothing",
         R"({"objects": [{"name": "Root", "children": [{"name": "A",
              "components": [{"type": "Widget", "target": "Root/B"}]}]}]})",
         R"(Bad.json: Root/A: Widget: target: no object at "Root/B")"},
        {"reference to an object without the component",
         R"({"objects": [{"name": "B"},
              {"name": "A", "components": [{"type": "Widget", "peer": "B"}]}]})",
         R"(Bad.json: A: Widget: peer: object "B" has no Widget component)"},
        {"binding to an unknown operation",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget",
              "onFire": [{"object": "A", "component": "Widget", "op": "Pong"}]}]}]})",
         R"(Bad.json: A: Widget: onFire: [0]: Widget has no operation "Pong")"},
        {"binding with a text for a whole number",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget",
              "onFire": [{"object": "A", "component": "Widget", "op": "SetCount",
                          "arg": "two"}]}]}]})",
         R"(Bad.json: A: Widget: onFire: [0]: expected a number, got a text)"},
        {"binding with a number for a text",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget",
              "onFire": [{"object": "A", "component": "Widget", "op": "SetTitle",
                          "arg": 2}]}]}]})",
         R"(Bad.json: A: Widget: onFire: [0]: expected a text, got a number)"},
        {"binding without its argument",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget",
              "onFire": [{"object": "A", "component": "Widget", "op": "SetCount"}]}]}]})",
         R"(Bad.json: A: Widget: onFire: [0]: Widget.SetCount takes a whole-number "arg")"},
        {"binding with an argument to an operation that takes none",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget",
              "onFire": [{"object": "A", "component": "Widget", "op": "Ping", "arg": 1}]}]}]})",
         R"(Bad.json: A: Widget: onFire: [0]: Widget.Ping takes no argument)"},
        {"binding to a missing component",
         R"({"objects": [{"name": "B"}, {"name": "A", "components": [{"type": "Widget",
              "onFire": [{"object": "B", "component": "Widget", "op": "Ping"}]}]}]})",
         R"(Bad.json: A: Widget: onFire: [0]: object "B" has no Widget component)"},
        {"binding to an object argument that is nothing",
         R"({"objects": [{"name": "A", "components": [{"type": "Widget",
              "onFire": [{"object": "A", "component": "Widget", "op": "Follow",
                          "arg": "Gone"}]}]}]})",
         R"(Bad.json: A: Widget: onFire: [0]: no object at "Gone")"},
        {"unknown field of a record",
         R"({"objects": [{"name": "A", "components": [{"type": "Animator",
              "states": [{"name": "Idle", "lenght": 1}]}]}]})",
         R"(Bad.json: A: Animator: states: [0]: lenght: no such field)"},
        {"unknown sound clip",
         R"({"objects": [{"name": "A", "components": [{"type": "AudioChannel",
              "clip": "boom"}]}]})",
         R"(Bad.json: A: AudioChannel: clip: no sound clip named "boom" in the clip list)"},
        {"unknown condition test",
         R"({"objects": [{"name": "A", "components": [{"type": "Animator",
              "states": [{"name": "Idle"}, {"name": "Go"}],
              "transitions": [{"to": "Go", "when": [{"param": "p", "test": "grater"}]}]}]}]})",
         R"(Bad.json: A: Animator: transitions: [0]: when: [0]: test: unknown value "grater" )"
         R"((true, false, greater, less, equals or trigger))"},
        {"unknown parameter type",
         R"({"objects": [{"name": "A", "components": [{"type": "Animator",
              "parameters": [{"name": "p", "type": "int"}]}]}]})",
         R"(Bad.json: A: Animator: parameters: [0]: type: unknown value "int" )"
         R"((bool, float or trigger))"},
        {"unknown pointer event",
         R"({"objects": [{"name": "A", "components": [{"type": "PointerTrigger",
              "entries": [{"event": "Down", "calls": []}]}]}]})",
         R"(Bad.json: A: PointerTrigger: entries: [0]: event: unknown value "Down" )"
         R"((down, up, enter, exit, drag or click))"},
        {"pointer event not given",
         R"({"objects": [{"name": "A", "components": [{"type": "PointerTrigger",
              "entries": [{"calls": []}]}]}]})",
         R"(Bad.json: A: PointerTrigger: entries: [0]: event: missing)"},
        {"number for a value from a fixed set",
         R"({"objects": [{"name": "A", "components": [{"type": "Animator",
              "parameters": [{"name": "p", "type": 1}]}]}]})",
         R"(Bad.json: A: Animator: parameters: [0]: type: expected a text, got a number)"},
        {"component's own check",
         R"({"objects": [{"name": "A", "components": [{"type": "UiImage",
              "fillAmount": 2}]}]})",
         R"(Bad.json: A: UiImage: fillAmount: must be within 0 and 1)"},
    };
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.what);
        makeEngine();
        // A good scene goes in first, so that the check on currentSceneName can tell a refused
        // load from one that had already replaced the scene.
        loadScene(R"({"objects": [{"name": "Before"}]})", "Good");
        // Each text is valid JSON. The parse must succeed here, so that the error tested comes
        // from reading the scene and not from the parser.
        auto parsed = mb::parseJson(c.json);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_FALSE(engine->loadSceneData("Bad", *parsed, "Bad.json"));
        ASSERT_TRUE(engine->fatalError());
        EXPECT_EQ(*engine->fatalError(), c.message);
        // The error is reported in one place only. A copy in the log or the diagnostics would show
        // the same problem twice.
        EXPECT_TRUE(engine->log().lines().empty());
        EXPECT_TRUE(engine->diagnostics().lines().empty());
        EXPECT_EQ(engine->currentSceneName(), "Good") << "the scene in place stays";
        // After a fatal error a step must do nothing, so the frame counter stays at 0.
        engine->step();
        EXPECT_EQ(engine->time().frame, 0u) << "the run does not go on";
    }
}

TEST_F(SceneDataTest, SceneFileThatIsNotJsonNamesTheFileAndThePlace) {
    makeEngineWithScenes({{"Broken", "{\"objects\": [\n  {\"name\": }]}"}});
    EXPECT_FALSE(engine->loadSceneNow("Broken"));
    ASSERT_TRUE(engine->fatalError());
    const std::string file = (assets.path() / "scenes" / "Broken.json").string();
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message. The column and the parser's own wording after it are left open.
    EXPECT_EQ(engine->fatalError()->rfind(file + ": parse error at line 2, column ", 0), 0u)
        << *engine->fatalError();
}

TEST_F(SceneDataTest, ObjectsNestedDeeperThanTheLimitAreRefused) {
    // Objects `levels` deep, each the only child of the one above.
    const auto chain = [](int levels) {
        std::string json = R"({"objects": [)";
        for (int i = 0; i < levels; ++i)
            json += std::string(i ? R"(, "children": [)" : "") + R"({"name": "A")";
        for (int i = 0; i < levels; ++i) json += i ? "]}" : "}";
        return json + "]}";
    };
    makeEngine();
    // Exactly the limit must still load; the refusal starts one level further down.
    loadScene(chain(mb::SceneBuilder::kMaxObjectDepth), "Deepest");
    const auto tooDeep = mb::parseJson(chain(mb::SceneBuilder::kMaxObjectDepth + 1));
    // The parser has a nesting limit of its own. This makes sure the text gets past it, so that
    // the refusal below is the scene builder's.
    ASSERT_TRUE(tooDeep) << tooDeep.error();
    EXPECT_FALSE(engine->loadSceneData("Deep", *tooDeep, "Deep.json"));
    ASSERT_TRUE(engine->fatalError());
    // The message names the deepest object that is still allowed, the one whose children go too
    // far. With a limit of 3 the path would be A/A/A, so the loop adds one name fewer than the
    // limit.
    std::string path = "A";
    for (int i = 1; i < mb::SceneBuilder::kMaxObjectDepth; ++i) path += "/A";
    EXPECT_EQ(*engine->fatalError(), "Deep.json: " + path + ": children nested deeper than " +
                                         std::to_string(mb::SceneBuilder::kMaxObjectDepth) +
                                         " levels");
    EXPECT_EQ(engine->currentSceneName(), "Deepest");
}

// The scene list and the clip files are read before anything starts: whatever is wrong with them
// stops the start with one message naming the file.
TEST_F(SceneDataTest, AnUnusableSceneListOrClipFileStopsTheStartWithOneMessage) {
    struct Case {
        const char* what;
        const char* file;  // inside the assets folder
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*make)(const std::filesystem::path& file);
        std::string reason;
    };
    // Far deeper than any real file, so a reader that recursed without a limit would be likely to
    // run out of stack here.
    const auto deep = [](const std::filesystem::path& file) {
        std::ofstream(file) << std::string(100000, '[') + std::string(100000, ']');
    };
    // Opening a fifo for reading normally waits until something opens it for writing. The engine
    // has to look at the kind of file first, or the start would hang.
    const auto fifo = [](const std::filesystem::path& file) {
        ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    };
    // A link that points to itself exists as a directory entry but can never be followed to a
    // file.
    const auto loop = [](const std::filesystem::path& file) {
        std::filesystem::create_symlink(file, file);
    };
    // The brackets all stand on one line, so the 257th, the first one over the limit, is at column
    // 257.
    const std::string tooDeep = "nested deeper than 256 levels at line 1, column 257";
    const Case cases[] = {
        {"deep scene list", "scenes/scenes.json", deep, tooDeep},
        {"deep clip", "clips/click.json", deep, tooDeep},
        {"fifo scene list", "scenes/scenes.json", fifo, "cannot be read: not a regular file"},
        {"fifo clip", "clips/click.json", fifo, "cannot be read: not a regular file"},
        {"looping scene list", "scenes/scenes.json", loop,
         "cannot be read: Too many levels of symbolic links"},
        {"looping scenes folder", "scenes", loop,
         "cannot be read: Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The engine of the previous case goes before the assets folder it was started on is
        // deleted.
        engine.reset();
        std::filesystem::remove_all(assets.path());
        std::filesystem::create_directories(assets.path() / "scenes");
        std::filesystem::create_directories(assets.path() / "clips");
        const auto file = assets.path() / c.file;
        // Matters for the "scenes" case: the empty folder made just above has to go before a link
        // can take its name. For the other cases there is nothing to remove, which is not an
        // error.
        std::filesystem::remove(file);
        c.make(file);
        mb::EngineOptions options;
        options.assetsDir = assets.path();
        // The engine is built directly because the failure belongs to its constructor: fatalError
        // must be set before any scene is asked for. The clip cases have no scene list either, and
        // the message must still name the clip.
        engine = std::make_unique<mb::Engine>(options, registry);
        ASSERT_TRUE(engine->fatalError());
        // When the folder itself is the loop, the message names the scene list the engine tried to
        // read in it, not the folder.
        const auto named = std::string(c.file) == "scenes" ? file / "scenes.json" : file;
        EXPECT_EQ(*engine->fatalError(), named.string() + ": " + c.reason);
    }
}

TEST_F(SceneDataTest, SceneNotInTheListIsRefused) {
    // Only "Menu" is listed, so asking for "Piano" must fail by name, before any file of that name
    // matters.
    makeEngineWithScenes({{"Menu", R"({"objects": []})"}});
    EXPECT_FALSE(engine->loadSceneNow("Piano"));
    ASSERT_TRUE(engine->fatalError());
    EXPECT_EQ(engine->fatalError()->rfind("scene \"Piano\" is not in the scene list", 0), 0u)
        << *engine->fatalError();
}

}  // namespace

namespace {

// A number too large for a double is an error of the file, not of the program.
TEST(SceneJson, NumbersOutOfRangeAreAnErrorLikeAnyOther) {
    // The exponent is far beyond the largest double, about 1.8e308. The parser must hand back a
    // failed result; an exception would escape into the test.
    const auto huge = mb::parseJson(" 5e555555555557 ");
    EXPECT_FALSE(huge);
    EXPECT_NE(huge.error().find("number overflow"), std::string::npos) << huge.error();
    // The same must hold for a number deep inside a scene, not just for one that is the whole
    // text.
    EXPECT_FALSE(mb::parseJson(R"({"objects":[{"name":"A","position":[1e999,0]}]})"));
}

// Scene files name the values of fixed sets by their texts; dumps print the same texts.
class NoReferences : public mb::LoadContext {
public:
    // All lookups come back empty. That is enough for enum fields, which are read from their text
    // alone and refer to no object, class or clip.
    mb::GameObject* findObject(const std::string&) override { return nullptr; }
    const mb::ClassInfo* findClass(const std::string&) override { return nullptr; }
    const mb::ClassInfo* findClass(std::type_index) override { return nullptr; }
    bool clipExists(const std::string&) override { return false; }
};

// Takes each text through a full round: text to value with loadField, then back to text with
// dumpField and enumText. If reading and printing disagreed, a dump would show names that a scene
// file could not use.
template <class E>
void expectEveryNamedValueLoadsAndDumpsItsText(std::vector<std::string> texts) {
    NoReferences ctx;
    std::vector<E> seen;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        E v{};
        mb::loadField(v, mb::Data(text), ctx);
        EXPECT_EQ(mb::dumpField(v).asString(), text);
        EXPECT_EQ(mb::enumText(v), text);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), v), 0) << "two texts name one value";
        seen.push_back(v);
    }
    // Each text above gave a different value, so equal counts mean that the list and the table
    // cover the same names.
    EXPECT_EQ(mb::enumNames(E{}).size(), texts.size())
        << "the table names a value this test leaves out";
}

// The texts are written out by hand and not taken from the table, so renaming a value fails here
// before it breaks scene files that use the old text.
TEST(EnumFields, EveryNamedValueLoadsAndDumpsItsText) {
    expectEveryNamedValueLoadsAndDumpsItsText<mb::ConditionTest>(
        {"true", "false", "greater", "less", "equals", "trigger"});
    expectEveryNamedValueLoadsAndDumpsItsText<mb::ParameterType>({"bool", "float", "trigger"});
    expectEveryNamedValueLoadsAndDumpsItsText<mb::PointerEventKind>(
        {"down", "up", "enter", "exit", "drag", "click"});
}

}  // namespace
