/*
 * Checks how the sprite catalogue is read from JSON, and that the shipped catalogue covers what
 * the scenes and the installed stamps need. Tests of the shipped one load sprites.json from the
 * source tree; the others parse a text written in place and hand the result to
 * ArtCatalogue::fromData. Parsing is asserted on its own first, so a slip in the JSON is told
 * apart from a refusal by the catalogue. A refusal gives an empty result and puts its message into
 * the string the caller passed in. The tests compare that message whole, so a change of wording
 * must be made on both sides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "SceneSprites.h"
#include "host/base/JsonData.h"
#include "host/base/SystemData.h"
#include "platform/drawing/ArtCatalogue.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";

// Throws instead of using ASSERT_TRUE, which only works in functions returning void. Under gtest's
// default settings the exception becomes a failure of the calling test and carries the loader's
// message.
mb::ArtCatalogue projectCatalogue() {
    std::string error;
    auto catalogue = mb::ArtCatalogue::load(kAssets / "art" / "sprites.json", error);
    if (!catalogue) throw std::runtime_error(error);
    return *catalogue;
}

TEST(ArtCatalogue, EverySpriteNameInEverySceneHasAPicture) {
    const mb::ArtCatalogue art = projectCatalogue();
    int files = 0;
    const auto named = scenesprites::inScenes(kAssets / "scenes", &files);
    ASSERT_TRUE(named) << named.error();
    const std::set<std::string>& names = *named;
    // The two lower bounds keep the loop below from passing without checking anything, as it would
    // if the scan found no scene files or read no sprite names from them.
    EXPECT_GT(files, 5);
    EXPECT_GT(names.size(), 10u);
    for (const std::string& name : names)
        EXPECT_TRUE(art.find(name)) << "no picture for the sprite \"" << name << "\"";
    // The ad network's placeholders are the backend's own.
    for (const char* own : {"ad_banner", "ad_interstitial", "ad_close"})
        EXPECT_TRUE(art.find(own)) << own;
}

TEST(ArtCatalogue, ReadsEmojiAndShapes) {
    std::string error;
    // The three entries take the three forms of a picture: a bare string of code points, an object
    // with one emoji, and an object with a list of layers. The sky has a layer of each kind tested
    // here, in the order the checks below index them.
    const auto data = mb::parseJson(R"({"sprites": {
        "bear": "1F43B",
        "cat": {"size": [3, 2], "emoji": "1F431"},
        "sky": {"layers": [{"gradient": ["#102030", "#405060FF"]},
                           {"rect": "#FF000080", "box": [0.1, 0.2, 0.3, 0.4], "round": 0.25},
                           {"ellipse": "#00FF00", "alpha": 0.5},
                           {"emoji": "1F9D1-200D-1F680"}]}}})");
    ASSERT_TRUE(data) << data.error();
    const auto art = mb::ArtCatalogue::fromData(*data, "sprites.json", error);
    ASSERT_TRUE(art) << error;
    ASSERT_TRUE(art->find("bear"));
    // The single code point 1F43B becomes the four UTF-8 bytes F0 9F 90 BB, held in one layer
    // although the entry has no list of layers.
    EXPECT_EQ(art->find("bear")->layers.at(0).emoji, "\xF0\x9F\x90\xBB");
    // The bear gives no size, so this is the default width; the cat's own size of 3 by 2 replaces
    // it.
    EXPECT_EQ(art->find("bear")->worldSize.x, 2.5f);
    EXPECT_EQ(art->find("cat")->worldSize.x, 3);
    const auto& sky = art->find("sky")->layers;
    ASSERT_EQ(sky.size(), 4u);
    EXPECT_EQ(sky[0].kind, mb::PictureLayer::Kind::Gradient);
    // Six digits leave the alpha at 255, and eight set it: the FF at the end of the second
    // gradient colour, and the 80 of the rectangle below.
    EXPECT_EQ(sky[0].color, (mb::Rgba8{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(sky[0].color2, (mb::Rgba8{0x40, 0x50, 0x60, 255}));
    EXPECT_EQ(sky[1].color.a, 0x80);
    EXPECT_EQ(sky[1].box.height, 0.4f);
    EXPECT_EQ(sky[1].round, 0.25f);
    EXPECT_EQ(sky[2].alpha, 0.5f);
    // Hyphens separate code points of one emoji. Here 1F9D1, the zero width joiner 200D and 1F680
    // give 4 + 3 + 4 bytes, in that order.
    EXPECT_EQ(sky[3].emoji, "\xF0\x9F\xA7\x91\xE2\x80\x8D\xF0\x9F\x9A\x80");
    // An unknown name gives a null pointer, not a placeholder, so callers have to check before
    // they use the picture.
    EXPECT_EQ(art->find("dragon"), nullptr);
}

TEST(ArtCatalogue, ABrokenEntryNamesTheFileTheSpriteAndTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each text is well-formed JSON that breaks one rule of the catalogue. "bear" fails as an
    // emoji because r is no hexadecimal digit, and D800 because it is half of a surrogate pair,
    // which has no UTF-8 form. Layers are counted from 0 in the messages.
    const Case cases[] = {
        {R"({"pictures": {}})", "sprites.json: expected {\"sprites\": {name: picture}}"},
        {R"({"sprites": {"bear": "bear"}})",
         "sprites.json: sprites: bear: emoji: expected hexadecimal code points such as \"1F43B\""},
        {R"({"sprites": {"bear": "D800"}})",
         "sprites.json: sprites: bear: emoji: expected hexadecimal code points such as \"1F43B\""},
        {R"({"sprites": {"sky": {"layers": [{"fill": "blue"}]}}})",
         "sprites.json: sprites: sky: layers[0].fill: expected a colour \"#RRGGBB\" or "
         "\"#RRGGBBAA\""},
        {R"({"sprites": {"sky": {"layers": [{"fill": "#000000", "box": [0, 0, 1]}]}}})",
         "sprites.json: sprites: sky: layers[0].box: expected [x, y, width, height] in fractions "
         "of the picture"},
        {R"({"sprites": {"sky": {"layers": [{"fill": "#000000", "emoji": "1F43B"}]}}})",
         "sprites.json: sprites: sky: layers[0]: one of fill, gradient, rect, ellipse or emoji"},
        {R"({"sprites": {"sky": {"layers": [{"glow": "#000000"}]}}})",
         "sprites.json: sprites: sky: layers[0]: expected one of fill, gradient, rect, ellipse or "
         "emoji"},
        {R"({"sprites": {"sky": {"size": [0, 1], "emoji": "1F43B"}}})",
         "sprites.json: sprites: sky: size: expected a width and height above 0"},
        {R"({"sprites": {"sky": {"size": [1, 1]}}})",
         "sprites.json: sprites: sky: expected \"layers\" or \"emoji\""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto data = mb::parseJson(c.json);
        ASSERT_TRUE(data) << c.json;
        EXPECT_FALSE(mb::ArtCatalogue::fromData(*data, "sprites.json", error)) << c.json;
        EXPECT_EQ(error, c.message);
    }
}

// Placeholders that could pass for the app's own pictures are marked: both ads say "Ad" in a
// label drawn over them.
TEST(ArtCatalogue, TheAdPlaceholdersCarryAnAdLabel) {
    std::string error;
    const auto art = mb::ArtCatalogue::load(
        std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets/art/sprites.json", error);
    ASSERT_TRUE(art) << error;
    for (const char* ad : {"ad_banner", "ad_interstitial"}) {
        SCOPED_TRACE(ad);
        const mb::Picture* p = art->find(ad);
        // The picture is tested before its label, since find gives null for a missing name; the
        // assertion then ends the test before anything is dereferenced.
        ASSERT_TRUE(p && p->label);
        EXPECT_EQ(p->label->text, "Ad");
        EXPECT_GT(p->label->box.width, 0.05f);
        // The label's right edge, x + width, must lie within the picture's fractions: above 0 and
        // at most 1. With x at 0.8, a width of 0.2 would just fit.
        EXPECT_GT(p->label->box.x + p->label->box.width, 0.0f);
        EXPECT_LE(p->label->box.x + p->label->box.width, 1.0f);
    }
}

TEST(ArtCatalogue, ALabelReadsItsTextBoxAndColourAndABrokenOneIsNamed) {
    std::string error;
    auto data = mb::parseJson(R"({"sprites": {
        "ad": {"layers": [{"fill": "#000000"}],
               "label": {"text": "Ad", "box": [0.1, 0.2, 0.3, 0.4], "color": "#FFEE00"}},
        "plain": {"emoji": "1F43B", "label": {"text": "Hi"}}}})");
    ASSERT_TRUE(data) << data.error();
    const auto art = mb::ArtCatalogue::fromData(*data, "sprites.json", error);
    ASSERT_TRUE(art) << error;
    const mb::PictureLabel& ad = *art->find("ad")->label;
    EXPECT_EQ(ad.text, "Ad");
    EXPECT_EQ(ad.box.y, 0.2f);
    EXPECT_EQ(ad.color, (mb::Rgba8{0xFF, 0xEE, 0, 255}));
    const mb::PictureLabel& plain = *art->find("plain")->label;
    EXPECT_EQ(plain.box.width, 1.0f) << "the whole picture";
    EXPECT_EQ(plain.color, (mb::Rgba8{255, 255, 255, 255})) << "white";

    struct Case {
        const char* label;
        const char* message;
    };
    const Case cases[] = {
        {R"("Ad")", "label: expected {\"text\": ..., \"box\": [...]}"},
        {R"({"box": [0, 0, 1, 1]})", "label: expected \"text\""},
        {R"({"text": ""})", "label.text: expected a text that is not empty"},
        {R"({"text": "Ad", "box": [0, 0]})",
         "label.box: expected [x, y, width, height] in fractions of the picture"},
        {R"({"text": "Ad", "color": "white"})",
         "label.color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"({"text": "Ad", "size": 3})", "label: unknown key \"size\""},
    };
    for (const Case& c : cases) {
        // Only the label's value differs between the cases. It is spliced in as raw JSON, so it
        // can also be a plain string, and the three braces after it close the sprite, the list of
        // sprites and the document. The emoji is valid, which leaves the label as the only thing
        // to refuse.
        data = mb::parseJson(std::string(R"({"sprites": {"ad": {"emoji": "1F43B", "label": )") +
                             c.label + "}}}");
        ASSERT_TRUE(data) << c.label;
        EXPECT_FALSE(mb::ArtCatalogue::fromData(*data, "sprites.json", error)) << c.label;
        EXPECT_EQ(error, std::string("sprites.json: sprites: ad: ") + c.message);
    }
}

TEST(ArtCatalogue, AnImageLayerNamesAPngOrSvgBelowTheStampsRoot) {
    std::string error;
    const auto good = mb::parseJson(R"({"sprites": {
        "duck": {"layers": [{"image": "household/rubberduck.png", "box": [0, 0.1, 1, 0.8]}]},
        "vacuum": {"layers": [{"image": "household/vacuum_cleaner.svg"}]}}})");
    ASSERT_TRUE(good);
    const auto art = mb::ArtCatalogue::fromData(*good, "sprites.json", error);
    ASSERT_TRUE(art) << error;
    const mb::PictureLayer& duck = art->find("duck")->layers.at(0);
    EXPECT_EQ(duck.kind, mb::PictureLayer::Kind::Image);
    EXPECT_EQ(duck.image, "household/rubberduck.png");
    EXPECT_EQ(duck.box.height, 0.8f);
    // The comparison depends on order as well as content.
    EXPECT_EQ(art->imageFiles(), (std::vector<std::string>{"household/rubberduck.png",
                                                           "household/vacuum_cleaner.svg"}));

    // Outside the root, climbing out of it, or not a picture SDL2_image is asked to read.
    for (const char* bad :
         {R"("/usr/share/tuxpaint/stamps/household/kettle.png")", R"("../household/kettle.png")",
          R"("household/../../kettle.png")", R"("household/kettle.ogg")", R"("")", "5"}) {
        // The bad values bring their own quotes, so that the number 5 can stand among them.
        // "household/../../kettle.png" begins inside the root but goes one folder down and two up,
        // ending outside it.
        const auto data = mb::parseJson(std::string(R"({"sprites": {"k": {"layers": [{"image": )") +
                                        bad + "}]}}}");
        ASSERT_TRUE(data) << bad;
        EXPECT_FALSE(mb::ArtCatalogue::fromData(*data, "sprites.json", error)) << bad;
        EXPECT_EQ(error,
                  "sprites.json: sprites: k: layers[0].image: expected a .png or .svg file below "
                  "the stamps root, such as \"household/rubberduck.png\"");
    }
}

TEST(ArtCatalogue, EveryImageTheCatalogueNamesIsInstalled) {
    // tools/setup installs tuxpaint-stamps-default; a renamed stamp would show a placeholder.
    const mb::ArtCatalogue art = projectCatalogue();
    // Without this an empty list would pass the loop below unchecked.
    EXPECT_FALSE(art.imageFiles().empty());
    for (const std::string& file : art.imageFiles())
        EXPECT_TRUE(std::filesystem::is_regular_file(
            std::filesystem::path(mb::systemdata::kRecordingsRoot) / file))
            << file;
}

TEST(ArtCatalogue, CodePointsAndColoursReadStrictly) {
    // A space separates code points as well as a hyphen does. The results grow from one byte for
    // 41 to three for 2B50 and four for 1F408.
    EXPECT_EQ(mb::utf8FromCodePoints("41"), "A");
    EXPECT_EQ(mb::utf8FromCodePoints("2B50"), "\xE2\xAD\x90");
    EXPECT_EQ(mb::utf8FromCodePoints("1F408 200D 2B1B"),
              "\xF0\x9F\x90\x88\xE2\x80\x8D\xE2\xAC\x9B");
    // No digits at all, a letter that is not hexadecimal, one above the highest code point 10FFFF,
    // the zero character, and the last of the surrogates.
    for (const char* bad : {"", "-", "G1", "110000", "0", "DFFF"})
        EXPECT_FALSE(mb::utf8FromCodePoints(bad)) << bad;
    EXPECT_EQ(mb::parseColor("#0A0b0C"), (mb::Rgba8{10, 11, 12, 255}));
    // "#+12345" has the right length, but its sign would slip through a general number parser;
    // each place must hold a hexadecimal digit.
    for (const char* bad : {"", "#12345", "#1234567", "123456", "#12345G", "#+12345"})
        EXPECT_FALSE(mb::parseColor(bad)) << bad;
}

}  // namespace
