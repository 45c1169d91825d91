/*
 * Checks the list of draw items that SceneDrawing builds from a running engine, without putting
 * any pixels on a screen. Each test loads the same scene, runs some frames, calls build and then
 * reads the items: their order, place, size, opacity and picture. The list describes the engine at
 * the moment of the build, so a test that changes something has to build again. The sprites come
 * from the app's real art catalogue, and the ad screens from a fake service whose state the test
 * sets.
 */
#include <algorithm>

#include "EngineFixture.h"
#include "host/ports/AdService.h"
#include "platform/drawing/ArtCatalogue.h"
#include "platform/drawing/SceneDrawing.h"

namespace {

// Two world sprites out of hierarchy order, two canvases out of sorting order, a half-filled
// bar, a text, a hidden object, a fading black screen, a playing emitter and a readout.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Front", "position": [2, 1, 0], "components": [{"type": "SpriteRenderer", "sprite": "bear"}]},
  {"name": "Back", "position": [0, 0, 5], "components": [{"type": "SpriteRenderer", "sprite": "piano_bg"}]},
  {"name": "Top", "position": [0, 0, 0], "components": [{"type": "SpriteRenderer", "sprite": "cat", "sortingOrder": 2}]},
  {"name": "Hidden", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "dog"}]},
  {"name": "Sparkles", "position": [-3, 0, 0],
   "components": [{"type": "ParticleEmitter", "loop": true, "playOnAwake": true}]},
  {"name": "Upper", "components": [{"type": "Canvas", "sortingOrder": 10}], "children": [
    {"name": "BlackScreen", "rect": {"size": [1920, 1080]}, "components": [
      {"type": "UiImage", "sprite": "black"},
      {"type": "Animator", "entry": "fade", "states": [{"name": "fade", "length": 0.5}]}]}]},
  {"name": "Lower", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "position": [-600, 300], "rect": {"size": [400, 100]},
     "components": [{"type": "UiImage", "sprite": "slot_circle", "fillAmount": 0.5}]},
    {"name": "Label", "position": [0, -400], "rect": {"size": [600, 100]},
     "components": [{"type": "UiText", "text": "Hello", "fontSize": 50}]},
    {"name": "Mystery", "rect": {"size": [100, 100]},
     "components": [{"type": "UiImage", "sprite": "no_such_picture"}]}]},
  {"name": "FPSDisplay", "components": [{"type": "FPSDisplay"}]}
]})";

class SceneDrawingTest : public EngineTest {
protected:
    SceneDrawingTest() {
        std::string error;
        auto loaded = mb::ArtCatalogue::load(
            std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets" / "art" / "sprites.json", error);
        // An ASSERT cannot be used in a constructor, so a catalogue that fails to load is thrown,
        // and the test fails with the loader's own message.
        if (!loaded) throw std::runtime_error(error);
        art = std::make_unique<mb::ArtCatalogue>(std::move(*loaded));
        drawing = std::make_unique<mb::SceneDrawing>(*art);
    }
    // Items without an object, such as the readout, the hint and the ad pictures, are named by
    // their text or sprite.
    std::vector<std::string> drawnNames() {
        std::vector<std::string> names;
        for (const mb::DrawItem& i : drawing->items())
            names.push_back(
                i.object ? i.object->name()
                         : (i.kind == mb::DrawItem::Kind::Text ? "text:" + i.text : i.sprite));
        // One object can give several items in a row, as the emitter does with its stars; these
        // shrink to one name. Only neighbours are merged, so an object drawn at two separate
        // places in the order would still show up twice.
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }
    // Gives the first item of the named object. The reference points into the drawing's own list,
    // so take what you need from it before the next build.
    const mb::DrawItem& itemOf(const std::string& name) {
        for (const mb::DrawItem& i : drawing->items())
            if (i.object && i.object->name() == name) return i;
        throw std::runtime_error("nothing drawn for " + name);
    }

    // Declared before the drawing that is built on it, so it is destroyed after it.
    std::unique_ptr<mb::ArtCatalogue> art;
    std::unique_ptr<mb::SceneDrawing> drawing;
};

TEST_F(SceneDrawingTest, DrawsInTheHostsOrder) {
    makeEngine();
    loadScene(kScene);
    frames(1);
    drawing->build(*engine, "a hint");
    // Back comes first because it is farther from the camera, at z 5 against 0, and Top comes last
    // of the sprites because of its sorting order of 2. The canvas Lower, with no order given,
    // goes before Upper with 10, although the scene lists them the other way round. The readout
    // and then the hint lie over all of it, and Hidden gives no item.
    const std::vector<std::string> expected = {"Back",       "Front",       "Top",
                                               "Sparkles",   "Bar",         "Label",
                                               "Mystery",    "BlackScreen", "text:1.7 ms (600 fps)",
                                               "text:a hint"};
    EXPECT_EQ(drawnNames(), expected);
}

TEST_F(SceneDrawingTest, PlacesWorldSpritesThroughTheCameraAndUiInScreenPixels) {
    makeEngine();
    loadScene(kScene);
    frames(1);
    drawing->build(*engine);
    // 108 pixels a world unit on a 1080-pixel screen with an orthographic size of 5.
    const mb::DrawItem& bear = itemOf("Front");
    // Two units to the right of the camera is 960 + 216 = 1176. World y points up and screen y
    // down, so one unit up is 540 - 108 = 432.
    EXPECT_FLOAT_EQ(bear.centreX, 960 + 2 * 108);
    EXPECT_FLOAT_EQ(bear.centreY, 540 - 108);
    EXPECT_FLOAT_EQ(bear.width, art->find("bear")->worldSize.x * 108);
    const mb::DrawItem& bar = itemOf("Bar");
    // UI positions count in pixels from the screen's centre, so -600 becomes 960 - 600 = 360, with
    // no camera scale applied.
    EXPECT_FLOAT_EQ(bar.centreX, 360);
    EXPECT_FLOAT_EQ(bar.centreY, 240) << "from the top: 300 above the centre";
    EXPECT_FLOAT_EQ(bar.width, 400);
    EXPECT_FLOAT_EQ(bar.fill, 0.5f);
    const mb::DrawItem& label = itemOf("Label");
    EXPECT_EQ(label.kind, mb::DrawItem::Kind::Text);
    EXPECT_EQ(label.fontSize, 50);
    EXPECT_TRUE(label.wrap);
    // This build was given no hint, so the readout is the last item. The scene sets nothing on
    // FPSDisplay, so its size, anchor and colour here are what it has without any settings.
    const auto& readout = drawing->items().back();
    EXPECT_EQ(readout.fontSize, 72);
    EXPECT_EQ(readout.anchor, mb::TextAnchor::UpperCenter);
    EXPECT_EQ(readout.color, (mb::Rgba8{230, 69, 79, 255}));
}

TEST_F(SceneDrawingTest, AnimatorsMoveWhatTheyAnimate) {
    makeEngine();
    loadScene(kScene);
    frames(1);
    drawing->build(*engine);
    // Copied out as a number, since the next build replaces the items.
    const float early = itemOf("BlackScreen").alpha;
    frames(14);  // a quarter of a second into the half-second fade
    drawing->build(*engine);
    // With the first frame, 15 have run, which is 0.25 of the fade's 0.5 seconds, so half the
    // black is left. One frame changes the alpha by about 0.033, so a tolerance of 0.02 notices a
    // fade that is one frame off.
    EXPECT_NEAR(itemOf("BlackScreen").alpha, 0.5f, 0.02f);
    EXPECT_LT(itemOf("BlackScreen").alpha, early);
    // The scene has a single emitter, so all sparkle items are its stars.
    const int stars = static_cast<int>(
        std::count_if(drawing->items().begin(), drawing->items().end(),
                      [](const mb::DrawItem& i) { return i.kind == mb::DrawItem::Kind::Sparkle; }));
    EXPECT_EQ(stars, 5);
}

TEST_F(SceneDrawingTest, AnUnknownSpriteShowsAPlaceholderAndIsReportedOnce) {
    makeEngine();
    loadScene(kScene);
    frames(1);
    drawing->build(*engine);
    // Compares addresses: the item must use the one shared placeholder, not a picture that looks
    // like it.
    EXPECT_EQ(itemOf("Mystery").picture, &mb::ArtCatalogue::placeholder());
    // Taking the list also empties it. That it holds one name shows that the other sprites drawn
    // from this scene are in the catalogue.
    EXPECT_EQ(drawing->takeUnknownSprites(), std::vector<std::string>{"no_such_picture"});
    // Mystery is drawn again and its sprite is still unknown, but the name must not come back;
    // otherwise a drawing made every frame would report it every frame.
    drawing->build(*engine);
    EXPECT_TRUE(drawing->takeUnknownSprites().empty());
}

TEST_F(SceneDrawingTest, TheBannerAtTheBottomCentreAndTheInterstitialOverEverything) {
    // The calls that would change the screen do nothing, so what the drawing sees is just what the
    // test writes into state. Only the request configuration is kept, because the interface hands
    // it back by reference.
    struct FakeAds : mb::AdService {
        mb::AdScreenState state;
        std::optional<mb::AdRequestConfiguration> configuration;
        void setSdkKey(const std::string&) override {}
        void setRequestConfiguration(const mb::AdRequestConfiguration& c) override {
            configuration = c;
        }
        const std::optional<mb::AdRequestConfiguration>& requestConfiguration() const override {
            return configuration;
        }
        void initialize() override {}
        void createBanner(const std::string&, mb::BannerPosition) override {}
        void setBannerExtraParameter(const std::string&, const std::string&,
                                     const std::string&) override {}
        void setBannerBackgroundColor(const std::string&, mb::Color) override {}
        void showBanner(const std::string&) override {}
        void hideBanner(const std::string&) override {}
        void loadInterstitial(const std::string&) override {}
        bool isInterstitialReady(const std::string&) override { return false; }
        void showInterstitial(const std::string&) override {}
        void closeInterstitial() override {}
        void pump(double) override {}
        const mb::AdScreenState& screen() const override { return state; }
    } ads;
    // Set before makeEngine, so that the engine starts with the fake service in its devices.
    devices.ads = &ads;
    makeEngine();
    loadScene(kScene);
    ads.state.bannerCreated = ads.state.bannerVisible = ads.state.bannerLoaded = true;
    frames(1);
    drawing->build(*engine);
    // The banner belongs to no scene object, so it is looked up by its sprite and not with itemOf.
    const auto banner = std::find_if(drawing->items().begin(), drawing->items().end(),
                                     [](const mb::DrawItem& i) { return i.sprite == "ad_banner"; });
    ASSERT_NE(banner, drawing->items().end());
    EXPECT_FLOAT_EQ(banner->centreX, 960);
    EXPECT_GT(banner->centreY, 1000);
    ads.state.bannerVisible = false;
    ads.state.interstitialShowing = true;
    // No frame runs in between: the build must take the ad state as it is now, not as it was at
    // the last frame.
    drawing->build(*engine);
    const std::vector<std::string> names = drawnNames();
    const std::vector<std::string> tail(names.end() - 3, names.end());
    // The interstitial and its close button cover the scene and its canvases, and only the
    // frame-rate readout is drawn after them.
    EXPECT_EQ(tail,
              (std::vector<std::string>{"ad_interstitial", "ad_close", "text:1.7 ms (600 fps)"}));
}

}  // namespace
