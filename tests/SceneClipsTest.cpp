/*
 * Checks that mb::SceneClips::read works out which sound clips each scene needs, and which ones
 * the shared services need. Two tests write small scene folders into a TempFolder, so each starts
 * from files it fully controls, and the last reads the app's real assets. The reader gets the
 * folder and the set of known clip names; it returns either the sets or an error text, so each
 * test checks the result before it looks inside.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "TempFolder.h"
#include "host/core/ClipCatalogue.h"
#include "webassets/SceneClips.h"

namespace {

using Names = std::set<std::string>;

const std::filesystem::path kAssets = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";

// Scene A gathers from four places: "click" is an object's name, "cow" a clip field, "pig" comes
// from the override, and "duck" from Inner.json, reached through Outer.json. "not_a_clip" is
// dropped because it is not among the known names, and "unused" because nothing mentions it.
// "bell" stands only in the services file, so it lands in the shared set and in neither scene.
TEST(SceneClips, EachSceneListsTheClipsItsFileAndItsPartsName) {
    const TempFolder dir;
    std::filesystem::create_directories(dir.path() / "parts");
    dir.write("scenes.json", R"({"scenes": ["A", "B"], "services": "parts/Services.json"})");
    dir.write("A.json", R"({"objects": [
        {"name": "click", "components": [{"type": "AudioChannel", "clip": "cow"}]},
        {"include": "parts/Outer.json",
         "override": {"Note": {"components": [{"type": "AudioChannel", "clip": "pig"}]}}}]})");
    dir.write("B.json", R"({"objects": [{"name": "Quiet"}]})");
    dir.write("parts/Outer.json", R"({"objects": [{"include": "parts/Inner.json"}]})");
    dir.write("parts/Inner.json",
              R"({"objects": [{"name": "Note", "components": [{"type": "GameManager",
                  "audioClips": ["duck", "not_a_clip"]}]}]})");
    dir.write("parts/Services.json",
              R"({"objects": [{"components": [{"type": "AudioChannel", "clip": "bell"}]}]})");

    const auto clips =
        mb::SceneClips::read(dir.path(), {"click", "cow", "pig", "duck", "bell", "unused"});
    ASSERT_TRUE(clips) << clips.error();
    // An object's name that is also a clip's counts: a clip too many costs memory, a clip too
    // few a load on first use.
    EXPECT_EQ(clips->scenes.at("A"), (Names{"click", "cow", "duck", "pig"}));
    // A scene that uses no clip still gets an entry, with an empty set; at() would throw if it
    // were left out.
    EXPECT_EQ(clips->scenes.at("B"), Names{});
    EXPECT_EQ(clips->shared, Names{"bell"});
}

TEST(SceneClips, ABrokenSceneFolderNamesTheFile) {
    struct Case {
        const char* what;
        const char* list;
        const char* scene;
        const char* expected;
    };
    const Case cases[] = {
        {"no list", nullptr, nullptr, "scenes.json"},
        {"a list of numbers", R"({"scenes": [1]})", nullptr, "a list of scene names"},
        {"a missing scene", R"({"scenes": ["A"]})", nullptr, "A.json"},
        {"a scene that includes itself", R"({"scenes": ["A"]})",
         R"({"objects": [{"include": "A.json"}]})", "A.json: includes itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder dir;
        // A null text means the file is not written at all, which is how the missing list and the
        // missing scene are made.
        if (c.list) dir.write("scenes.json", c.list);
        if (c.scene) dir.write("A.json", c.scene);
        const auto clips = mb::SceneClips::read(dir.path(), {"cow"});
        ASSERT_FALSE(clips);
        EXPECT_NE(clips.error().find(c.expected), std::string::npos) << clips.error();
    }
}

TEST(SceneClips, TheAppsScenesHoldTheirOwnSongsAndTheirTapAnswers) {
    const auto catalogue = mb::loadClipCatalogue(kAssets / "clips");
    ASSERT_TRUE(catalogue) << catalogue.error();
    Names names;
    for (const auto& [name, source] : *catalogue) names.insert(name);
    const auto clips = mb::SceneClips::read(kAssets / "scenes", names);
    ASSERT_TRUE(clips) << clips.error();
    const Names& lullabies = clips->scenes.at("Lullabies");
    EXPECT_TRUE(lullabies.count("lullaby_brahms"));
    EXPECT_TRUE(lullabies.count("soft_note_c"));  // its tap answer's part
    EXPECT_FALSE(lullabies.count("piano_ode_to_joy"));
    EXPECT_TRUE(clips->scenes.at("Piano").count("piano_ode_to_joy"));
    EXPECT_TRUE(clips->scenes.at("Sounds").count("sound_cow"));
    // The lullaby must stay out of the other scenes, or they would load a song they do not play.
    for (const auto& [scene, sceneClips] : clips->scenes) {
        if (scene == "Lullabies") continue;
        EXPECT_FALSE(sceneClips.count("lullaby_brahms")) << scene;
    }
}

}  // namespace
