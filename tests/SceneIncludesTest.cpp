/*
 * Checks how a scene file pulls in parts through "include" entries and adjusts them with
 * "override". Good scenes are built twice, once with includes and once written out by hand, and
 * the two engine dumps have to match. Bad scenes have to fail with an exact message that leads
 * from the scene through the including parts to the fault, and leave no objects behind. A last
 * test calls the resolver directly with its own reader, showing that the caller supplies the
 * parts.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/scene/SceneIncludes.h"

namespace {

class SceneIncludes : public EngineTest {
protected:
    // The scene "Scene" as the engine built it, every object with its fields and state.
    std::string builtScene(const SceneFiles& parts, const std::string& scene) {
        // A fresh engine for each build, so nothing from the scene built before can show up in the
        // dump.
        makeEngineWithScenes({{"Scene", scene}}, parts);
        // A failed load comes back as text instead of ending the test, so the caller can compare
        // or print it. A dump is a JSON list and begins with a bracket, so it can't be taken for
        // one of these errors.
        if (!engine->loadSceneNow("Scene")) return "error: " + *engine->fatalError();
        return mb::toJson(*engine->dumpScene().find("objects"), 1);
    }
};

// The click handler refers to an object "Loader" that this part does not hold. A scene using the
// button has to get a Loader from elsewhere, here from the fade part, or the reference can't be
// resolved.
const std::string kButton = R"({"objects": [
  {"name": "Btn", "position": [10, 20], "rect": {"size": [100, 50]},
   "components": [{"type": "UiImage", "sprite": "home"},
                  {"type": "UiButton", "onClick": [
                    {"object": "Loader", "component": "SceneLoader", "op": "LoadScene",
                     "arg": "Menu"}]}],
   "children": [{"name": "Label", "components": [{"type": "UiImage", "sprite": "label"}]}]}]})";

// Two top objects on purpose: one include entry has to expand into both, in order, at its own
// place in the list. BlackScreen sits below FadeCanvas, which gives the override cases a nested
// path to address.
const std::string kFade = R"({"objects": [
  {"name": "FadeCanvas", "components": [{"type": "Canvas", "sortingOrder": 100}],
   "children": [{"name": "BlackScreen", "rect": {"size": [1920, 1080]},
                 "components": [{"type": "UiImage", "sprite": "black"}]}]},
  {"name": "Loader", "components": [{"type": "SceneLoader"}]}]})";

struct GoodCase {
    const char* what;
    SceneFiles parts;
    std::string withParts;
    std::string writtenOut;  // the same scene with every part written in place
};

// Each scene with includes builds exactly as the scene written out in full does.
TEST_F(SceneIncludes, APartBuildsAsIfItsObjectsWereWrittenInPlace) {
    // The same button as in kButton but without the "objects" wrapper, so it can be pasted into a
    // written-out scene. A change to one has to be made in the other too, or the comparisons fail.
    const std::string button =
        R"({"name": "Btn", "position": [10, 20], "rect": {"size": [100, 50]},
            "components": [{"type": "UiImage", "sprite": "home"},
                           {"type": "UiButton", "onClick": [
                             {"object": "Loader", "component": "SceneLoader", "op": "LoadScene",
                              "arg": "Menu"}]}],
            "children": [{"name": "Label",
                          "components": [{"type": "UiImage", "sprite": "label"}]}]})";
    const std::string fadeCanvas =
        R"({"name": "FadeCanvas", "components": [{"type": "Canvas", "sortingOrder": 100}],
            "children": [{"name": "BlackScreen", "rect": {"size": [1920, 1080]},
                          "components": [{"type": "UiImage", "sprite": "black"}]}]})";
    // Kept apart from the canvas, though both come from one part, because some cases override only
    // one of the two and write the other unchanged.
    const std::string loader = R"({"name": "Loader", "components": [{"type": "SceneLoader"}]})";
    // Override paths use the names inside the part, even where the same override renames an
    // object: "Btn/Label" still finds the label although "Btn" becomes "Back_btn". Components are
    // matched by type and merged by field, so the button's image keeps its sprite "home" while the
    // UiButton gets interactable false. A list value is replaced whole, so an empty onClick drops
    // the LoadScene call. With nested parts both levels apply: Panel.json switches off
    // "Btn/Label", and the scene then moves "Panel/Btn" to [1, 2].
    const std::vector<GoodCase> cases = {
        {"objects spliced at the include's place",
         {{"parts/Fade.json", kFade}},
         R"({"objects": [{"name": "First"}, {"include": "parts/Fade.json"}, {"name": "Last"}]})",
         R"({"objects": [{"name": "First"}, )" + fadeCanvas + ", " + loader +
             R"(, {"name": "Last"}]})"},
        {"a part under an object, referring to the including scene",
         {{"parts/Fade.json", kFade}, {"parts/Button.json", kButton}},
         R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
              "children": [{"name": "Title"}, {"include": "parts/Button.json"}]},
             {"include": "parts/Fade.json"}]})",
         R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
              "children": [{"name": "Title"}, )" +
             button + "]}, " + fadeCanvas + ", " + loader + "]}"},
        {"overrides of object keys and of a component field, also below a top object",
         {{"parts/Fade.json", kFade}, {"parts/Button.json", kButton}},
         R"({"objects": [{"include": "parts/Fade.json",
                          "override": {"FadeCanvas/BlackScreen": {"active": false,
                                                                  "tag": "Overlay"}}},
             {"include": "parts/Button.json", "override": {
                "Btn": {"name": "Back_btn", "position": [-850, 430], "rotation": 5,
                        "scale": [2, 2], "rect": {"size": [160, 160]},
                        "components": [{"type": "UiButton", "interactable": false,
                                        "onClick": []}]},
                "Btn/Label": {"components": [{"type": "UiImage", "sprite": "back",
                                              "enabled": false}]}}}]})",
         R"({"objects": [
              {"name": "FadeCanvas", "components": [{"type": "Canvas", "sortingOrder": 100}],
               "children": [{"name": "BlackScreen", "active": false, "tag": "Overlay",
                             "rect": {"size": [1920, 1080]},
                             "components": [{"type": "UiImage", "sprite": "black"}]}]},
              )" +
             loader + R"(,
              {"name": "Back_btn", "position": [-850, 430], "rotation": 5, "scale": [2, 2],
               "rect": {"size": [160, 160]},
               "components": [{"type": "UiImage", "sprite": "home"},
                              {"type": "UiButton", "interactable": false, "onClick": []}],
               "children": [{"name": "Label", "components": [
                 {"type": "UiImage", "sprite": "back", "enabled": false}]}]}]})"},
        {"one part twice, told apart by names",
         {{"parts/Fade.json", kFade}, {"parts/Button.json", kButton}},
         R"({"objects": [{"include": "parts/Fade.json"},
             {"include": "parts/Button.json", "override": {"Btn": {"name": "Left"}}},
             {"include": "parts/Button.json", "override": {"Btn": {"name": "Right"}}}]})",
         R"({"objects": [)" + fadeCanvas + ", " + loader + ", " +
             std::string(button).replace(button.find("Btn"), 3, "Left") + ", " +
             std::string(button).replace(button.find("Btn"), 3, "Right") + "]}"},
        {"parts including parts, overridden at each level",
         {{"parts/Fade.json", kFade},
          {"parts/Button.json", kButton},
          {"parts/menu/Panel.json",
           R"({"objects": [{"name": "Panel", "components": [{"type": "Canvas"}], "children": [
                {"include": "parts/Button.json", "override": {"Btn/Label": {"active": false}}}]},
              {"include": "parts/Fade.json"}]})"}},
         R"({"objects": [{"include": "parts/menu/Panel.json",
                          "override": {"Panel/Btn": {"position": [1, 2]}, "Loader": {"tag": "L"}}}]})",
         R"({"objects": [{"name": "Panel", "components": [{"type": "Canvas"}], "children": [
              {"name": "Btn", "position": [1, 2], "rect": {"size": [100, 50]},
               "components": [{"type": "UiImage", "sprite": "home"},
                              {"type": "UiButton", "onClick": [
                                {"object": "Loader", "component": "SceneLoader",
                                 "op": "LoadScene", "arg": "Menu"}]}],
               "children": [{"name": "Label", "active": false,
                             "components": [{"type": "UiImage", "sprite": "label"}]}]}]},
              )" +
             fadeCanvas +
             R"(, {"name": "Loader", "tag": "L", "components": [{"type": "SceneLoader"}]}]})"},
        {"a part with no objects",
         {{"parts/Empty.json", "{}"}},
         R"({"objects": [{"name": "A"}, {"include": "parts/Empty.json"}]})",
         R"({"objects": [{"name": "A"}]})"},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The hand-written scene is built with no parts at all, so the expected dump can't depend
        // on include handling.
        const std::string written = builtScene({}, c.writtenOut);
        // Has to come before the comparison: if both builds failed with the same message, the two
        // strings would be equal and the case would pass without building anything.
        ASSERT_EQ(written.rfind("error", 0), std::string::npos) << written;
        EXPECT_EQ(builtScene(c.parts, c.withParts), written);
    }
}

TEST_F(SceneIncludes, TemplatesMayComeFromAPart) {
    // The fade part is included among the objects because the template's button refers to its
    // Loader. The include under "templates" is resolved just like one under "objects".
    makeEngineWithScenes({{"Scene", R"({"objects": [{"include": "parts/Fade.json"}],
                                        "templates": [{"include": "parts/Button.json"}]})"}},
                         {{"parts/Fade.json", kFade}, {"parts/Button.json", kButton}});
    // The streamed text is evaluated only when the assertion fails, so the error is not
    // dereferenced after a successful load.
    ASSERT_TRUE(engine->loadSceneNow("Scene")) << *engine->fatalError();
    mb::GameObject* button = engine->sceneTemplate("Btn");
    ASSERT_NE(button, nullptr);
    // A template is kept apart from the live scene: sceneTemplate finds it by name while an
    // ordinary lookup does not.
    EXPECT_EQ(engine->find("Btn"), nullptr);
    ASSERT_NE(button->transform().child(0), nullptr);
    EXPECT_EQ(button->transform().child(0)->gameObject().name(), "Label");
}

struct BadCase {
    const char* what;
    SceneFiles parts;
    std::string scene;
    std::string message;  // after the scene file's path and ": "
};

// Messages are compared whole, so a change of wording in the resolver or the scene builder has to
// be repeated here.
TEST_F(SceneIncludes, ABadIncludeNamesTheIncludingAndTheIncludedFile) {
    // The scene includes P1, P1 includes P2, and so on up to P9, which is one level more than the
    // limit of 8.
    std::string tooDeep = R"({"objects": [{"include": "parts/P1.json"}]})";
    SceneFiles chain;
    // P9 names a P10 that is not in the list. That does no harm, because the depth limit stops the
    // resolver at P9, before P10 could be asked for.
    for (int i = 1; i <= 9; ++i)
        chain.push_back(
            {"parts/P" + std::to_string(i) + ".json",
             R"({"objects": [{"include": "parts/P)" + std::to_string(i + 1) + R"(.json"}]})"});
    std::string deepMessage;
    // Builds the expected trail one include at a time. For i = 1 it adds "objects[0] includes
    // parts/P1.json"; for i = 2 it adds ": parts/P1.json: objects[0] includes parts/P2.json",
    // where the file named first is the one that holds the include.
    for (int i = 1; i <= 9; ++i)
        deepMessage += (i == 1 ? "" : ": parts/P" + std::to_string(i - 1) + ".json: ") +
                       std::string("objects[0] includes parts/P") + std::to_string(i) + ".json";
    // The reason follows the include of P9 directly, without P9's name repeated, since the fault
    // lies in the nesting and not in the content of P9.
    deepMessage += ": parts nest more than 8 deep";

    // Shared by the cases whose fault lies in the include entry or its override, so that the part
    // itself is sound and can't be the cause of the error.
    const SceneFiles fade = {{"parts/Fade.json", kFade}};
    // Each include on the way adds "place includes part: part:" to the message, while a fault in
    // the entry itself is told at its place with no such step. A place is an index as written, so
    // in "Canvas: children[1]" the Title before it counts as 0. Faults found only while building,
    // such as the reference to "Fader" from a part of a part, still carry the whole trail. A cycle
    // is printed from the first appearance of the repeated file, so the scene is left out when A
    // and B include each other.
    const std::vector<BadCase> cases = {
        {"missing part",
         {},
         R"({"objects": [{"name": "A"}, {"include": "parts/Gone.json"}]})",
         "objects[1] includes parts/Gone.json: parts/Gone.json: cannot be read: No such file or "
         "directory"},
        {"part that is not JSON",
         {{"parts/Broken.json", "{\"objects\": ["}},
         R"({"objects": [{"include": "parts/Broken.json"}]})",
         "objects[0] includes parts/Broken.json: parts/Broken.json: parse error at line 1, "
         "column 14: syntax error while parsing value - unexpected end of input; expected '[', "
         "'{', or a literal"},
        {"path escaping the scenes folder",
         {},
         R"({"objects": [{"include": "parts/../../config/musicbox.json"}]})",
         R"(objects[0]: include: "parts/../../config/musicbox.json" is not a .json file inside )"
         R"(the scenes folder (a relative path without "." or ".." steps))"},
        {"absolute path",
         {},
         R"({"objects": [{"name": "C", "children": [{"include": "/etc/x.json"}]}]})",
         R"(C: children[0]: include: "/etc/x.json" is not a .json file inside the scenes )"
         R"(folder (a relative path without "." or ".." steps))"},
        {"not a path",
         {},
         R"({"objects": [{"include": 3}]})",
         "objects[0]: include: expected the path of a part, got a number"},
        {"another key beside the include", fade,
         R"({"objects": [{"include": "parts/Fade.json", "name": "Fade"}]})",
         R"(objects[0]: unknown key "name" beside "include")"},
        {"cycle",
         {{"parts/A.json", R"({"objects": [{"name": "A", "children": [
                                {"include": "parts/B.json"}]}]})"},
          {"parts/B.json", R"({"objects": [{"include": "parts/A.json"}]})"}},
         R"({"objects": [{"include": "parts/A.json"}]})",
         "objects[0] includes parts/A.json: parts/A.json: A: children[0] includes parts/B.json: "
         "parts/B.json: objects[0] includes parts/A.json: include cycle: parts/A.json -> "
         "parts/B.json -> parts/A.json"},
        {"the scene including itself",
         {},
         R"({"objects": [{"include": "Scene.json"}]})",
         "objects[0] includes Scene.json: include cycle: Scene.json -> Scene.json"},
        {"parts nested too deep", chain, tooDeep, deepMessage},
        {"override path naming nothing", fade,
         R"({"objects": [{"include": "parts/Fade.json",
                          "override": {"BlackScreen": {"active": false}}}]})",
         R"(objects[0]: override: "BlackScreen": no object at this path in parts/Fade.json )"
         R"((paths start at the part's top objects: "FadeCanvas/BlackScreen"))"},
        {"override path below a leaf", fade,
         R"({"objects": [{"include": "parts/Fade.json", "override": {"Loader/X": {}}}]})",
         R"(objects[0]: override: "Loader/X": no object at this path in parts/Fade.json)"},
        {"override of an unknown key", fade,
         R"({"objects": [{"include": "parts/Fade.json", "override": {"Loader": {"colour": 1}}}]})",
         R"(objects[0]: override: "Loader": unknown key "colour" (an override sets name, tag, )"
         R"(active, position, rotation, scale, rect or components))"},
        {"override of children", fade,
         R"({"objects": [{"include": "parts/Fade.json",
                          "override": {"Loader": {"children": []}}}]})",
         R"(objects[0]: override: "Loader": unknown key "children" (an override sets name, tag, )"
         R"(active, position, rotation, scale, rect or components))"},
        {"override of a component the object does not have", fade,
         R"({"objects": [{"include": "parts/Fade.json", "override": {"Loader": {
               "components": [{"type": "UiButton", "interactable": false}]}}}]})",
         R"(objects[0]: override: "Loader": components[0]: the object has no UiButton component)"},
        {"override that is not an object", fade,
         R"({"objects": [{"include": "parts/Fade.json", "override": ["Loader"]}]})",
         R"(objects[0]: override: expected {"object path": {keys to set}}, got a list)"},
        {"part with more than objects",
         {{"parts/T.json", R"({"objects": [], "templates": []})"}},
         R"({"objects": [{"include": "parts/T.json"}]})",
         R"(objects[0] includes parts/T.json: parts/T.json: unknown key "templates" (a part )"
         R"(holds only "objects"))"},
        {"nameless object in a part",
         {{"parts/N.json", R"({"objects": [{"name": "Box", "children": [{"tag": "x"}]}]})"}},
         R"({"objects": [{"include": "parts/N.json"}]})",
         R"(objects[0] includes parts/N.json: parts/N.json: Box: every object needs a "name" )"
         R"(text)"},
        {"bad field of a component inside a part",
         {{"parts/Fade.json", kFade},
          {"parts/Btn.json",
           R"({"objects": [{"name": "Btn", "children": [{"name": "Icon",
                "components": [{"type": "UiImage", "colour": 1}]}]}]})"}},
         R"({"objects": [{"include": "parts/Fade.json"}, {"name": "Canvas", "children": [
               {"name": "Title"}, {"include": "parts/Btn.json"}]}]})",
         "Canvas: children[1] includes parts/Btn.json: parts/Btn.json: Btn/Icon: UiImage: "
         "colour: no such field"},
        {"broken reference in a part of a part",
         {{"parts/Outer.json", R"({"objects": [{"name": "Box"}, {"include": "parts/In.json"}]})"},
          {"parts/In.json",
           R"({"objects": [{"name": "Btn", "components": [{"type": "UiButton", "onClick": [
                {"object": "Fader", "component": "Fader", "op": "ChangeScene",
                 "arg": "Menu"}]}]}]})"}},
         R"({"objects": [{"include": "parts/Outer.json"}]})",
         "objects[0] includes parts/Outer.json: parts/Outer.json: objects[1] includes "
         "parts/In.json: parts/In.json: Btn: UiButton: onClick: [0]: no object at \"Fader\""},
        {"bad value set by an override", fade,
         R"({"objects": [{"include": "parts/Fade.json",
                          "override": {"FadeCanvas": {"active": "no"}}}]})",
         "objects[0] includes parts/Fade.json: parts/Fade.json: FadeCanvas: active: expected "
         "true or false, got a text"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case, so the fatal error read below belongs to this scene and not to
        // one tried earlier.
        makeEngineWithScenes({{"Scene", c.scene}}, c.parts);
        EXPECT_FALSE(engine->loadSceneNow("Scene"));
        // Stops here if no error was recorded, because the next check dereferences it.
        ASSERT_TRUE(engine->fatalError());
        // The engine puts the scene file's full path in front; the table leaves it out because the
        // assets folder is known only at run time.
        EXPECT_EQ(*engine->fatalError(),
                  (assets.path() / "scenes" / "Scene.json").string() + ": " + c.message);
        // A failed load must leave nothing half built, even where the fault sits in a late part
        // and earlier objects were fine.
        EXPECT_TRUE(engine->roots().empty());
    }
}

// Scene text handed over without a folder (tools, the fuzzer) reads no file for an include.
TEST_F(SceneIncludes, AReaderDecidesWhatAPartIs) {
    std::string error;
    auto scene = mb::parseJson(R"({"objects": [{"include": "parts/Fade.json"}]})");
    ASSERT_TRUE(scene) << scene.error();
    std::vector<std::string> asked;
    // Stands in for the file system: it notes the path it was asked for and refuses. The resolver
    // gets parts only through such a reader, so a caller without a scenes folder can decide what
    // an include yields.
    const mb::PartReader none = [&](const std::string& part) -> mb::Result<mb::Data> {
        asked.push_back(part);
        return mb::Error{"parts are not read here"};
    };
    mb::SceneOrigins origins;
    // Called without an engine, so the error lacks the scene file's name; the engine's messages in
    // the test above have the path in front.
    EXPECT_FALSE(mb::resolveIncludes(*scene, "fuzz.json", none, origins, error));
    // The reader returns only the last phrase. The resolver adds the place of the include and the
    // name of the part, so a reader need not repeat either.
    EXPECT_EQ(error,
              "objects[0] includes parts/Fade.json: parts/Fade.json: parts are not read here");
    // Exactly one request, with the path just as the scene wrote it: the refusal ends the work and
    // the reader is not asked again.
    EXPECT_EQ(asked, std::vector<std::string>{"parts/Fade.json"});
}

}  // namespace
