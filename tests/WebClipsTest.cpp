#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/audio/LiveMix.h"
#include "host/base/JsonData.h"
#include "host/components/AudioChannel.h"
#include "platform/web/WebClips.h"

namespace {

mb::WebClipMap mapOf(const std::string& json) {
    auto data = mb::parseJson(json);
    EXPECT_TRUE(data) << data.error();
    auto map = mb::WebClipMap::parse(*data, "clips.json");
    EXPECT_TRUE(map) << map.error();
    return map ? *map : mb::WebClipMap{};
}

TEST(WebClipMap, ReadsEachClipsLengthAtTheMixRateAndTheClipsOfEachScene) {
    const mb::WebClipMap map = mapOf(R"({"clips": {
        "cow": {"file": "clips/cow.ogg", "frames": 4800, "sampleRate": 48000, "channels": 2},
        "pig": {"file": "clips/pig.ogg", "frames": 2205, "sampleRate": 44100}},
        "scenes": {"Farm": ["cow", "pig"], "Empty": []}, "shared": ["pig"]})");
    ASSERT_EQ(map.clips.size(), 2u);
    EXPECT_EQ(map.clips.at("cow").file, "clips/cow.ogg");
    EXPECT_EQ(map.clips.at("cow").frames, 4800u);
    EXPECT_EQ(map.clips.at("pig").frames, 2400u);
    EXPECT_EQ(map.sceneClips("Farm"), (std::set<std::string>{"cow", "pig"}));
    EXPECT_TRUE(map.sceneClips("Empty").empty());
    EXPECT_TRUE(map.sceneClips("Elsewhere").empty());
    EXPECT_EQ(map.shared, std::set<std::string>{"pig"});

    struct Case {
        const char* json;
        const char* expected;
    };
    const Case broken[] = {
        {R"({"scenes": {}})", "clips.json: no \"clips\" map"},
        {R"({"clips": {"cow": {"frames": 1}}})", "clips.json: clips.cow: no \"file\""},
        {R"({"clips": {"cow": {"file": "c", "frames": -1}}})", "clips.cow: \"frames\" is not"},
        {R"({"clips": {"cow": {"file": "c", "frames": 1}}, "scenes": {"Farm": ["pig"]}})",
         "clips.json: scenes.Farm names the clip \"pig\", which is not in \"clips\""},
        {R"({"clips": {}, "shared": "cow"})", "clips.json: shared is not a list of clip names"},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.json);
        auto data = mb::parseJson(c.json);
        ASSERT_TRUE(data);
        auto parsed = mb::WebClipMap::parse(*data, "clips.json");
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().find(c.expected), std::string::npos) << parsed.error();
    }
}

// The clips of a menu, a scene of songs and the services, and the page's fetches recorded.
class WebClipsTest : public EngineTest {
protected:
    static constexpr const char* kMap = R"({"clips": {
        "click": {"file": "clips/click.ogg", "frames": 480},
        "bell": {"file": "clips/bell.ogg", "frames": 960},
        "song": {"file": "clips/song.ogg", "frames": 96000},
        "hum": {"file": "clips/hum.ogg", "frames": 4800},
        "stray": {"file": "clips/stray.ogg", "frames": 48}},
        "scenes": {"Menu": ["click"], "Songs": ["hum", "song"]}, "shared": ["bell"]})";

    WebClipsTest()
        : clips(mapOf(kMap),
                [this](const std::string& name, const std::string& file, std::size_t frames) {
                    fetched.push_back(name);
                    EXPECT_EQ(file, "clips/" + name + ".ogg");
                    EXPECT_EQ(frames, clips.map().clips.at(name).frames);
                }) {}

    void makeScenes() {
        makeEngineWithScenes(
            {{"Menu", R"({"objects": [{"name": "Click", "components": [
                 {"type": "AudioChannel", "clip": "click"}]}]})"},
             {"Songs", R"({"objects": [{"name": "Quiet"}]})"}},
            {{"parts/Services.json", R"({"objects": [{"name": "Bell", "components": [
                 {"type": "AudioChannel", "clip": "bell"}]}]})"}},
            "parts/Services.json");
        for (const auto& [name, clip] : clips.map().clips)
            engine->setClipLength(name, static_cast<double>(clip.frames) / mb::kSampleRate);
        ASSERT_TRUE(engine->start());
    }

    std::vector<std::string> heldOf(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const char* name : names)
            if (clips.holds(name)) out.push_back(name);
        return out;
    }

    std::vector<std::string> fetched;
    mb::WebClips clips;
};

TEST_F(WebClipsTest, HoldsTheShownSceneTheAskedOneAndTheSharedClipsAndLetsTheRestGoAfterTheMix) {
    makeScenes();
    frames(1);
    clips.follow(*engine, 0);
    EXPECT_EQ(fetched, (std::vector<std::string>{"click", "bell"})) << "the shortest first";
    EXPECT_EQ(heldOf({"click", "bell", "song", "hum", "stray"}),
              (std::vector<std::string>{"click", "bell"}));
    // No room is made in the frame that asks: the page makes it once it has decoded the clip.
    EXPECT_EQ(clips.heldBytes(), 0u);
    // Asked for by the mixer first, the clip has room for its whole length at once, silent
    // until the page fills it.
    const mb::ClipAudio* click = clips.find("click");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->frames(), 480u);
    EXPECT_TRUE(
        std::all_of(click->view().begin(), click->view().end(), [](float s) { return s == 0; }));
    EXPECT_EQ(clips.heldBytes(), 480u * 2 * sizeof(float));
    EXPECT_EQ(clips.room("click", 480), click->data()) << "the page fills the mixer's room";
    ASSERT_NE(clips.room("bell", 960), nullptr);
    EXPECT_EQ(clips.heldBytes(), (480u + 960u) * 2 * sizeof(float));

    // The load is asked for: its clips are decoded while the scene fades, before the swap.
    engine->loadSceneAsync("Songs");
    clips.follow(*engine, 100);
    EXPECT_EQ(fetched, (std::vector<std::string>{"click", "bell", "hum", "song"}));
    ASSERT_NE(clips.room("hum", 4800), nullptr);
    ASSERT_NE(clips.room("song", 96000), nullptr);
    frames(2);
    ASSERT_EQ(engine->currentSceneName(), "Songs");
    clips.follow(*engine, 200);
    // The menu's click went with its scene; the services' bell stays.
    clips.letGo(200 + mb::WebClips::kHoldAfterFrames - 1);
    EXPECT_TRUE(clips.holds("click")) << "until the mix has faded whatever played it";
    clips.letGo(200 + mb::WebClips::kHoldAfterFrames);
    EXPECT_EQ(heldOf({"click", "bell", "song", "hum", "stray"}),
              (std::vector<std::string>{"bell", "song", "hum"}));
    EXPECT_EQ(clips.heldBytes(), (960u + 96000u + 4800u) * 2 * sizeof(float));

    // A clip let go while the page decoded it gets no room; one wanted again is fetched again.
    EXPECT_EQ(clips.room("click", 480), nullptr);
    engine->loadSceneAsync("Menu");
    clips.follow(*engine, 300);
    EXPECT_EQ(fetched.back(), "click");
    frames(2);
    clips.follow(*engine, 400);
    clips.letGo(std::nullopt);  // nothing mixes: at once
    EXPECT_EQ(heldOf({"click", "bell", "song", "hum", "stray"}),
              (std::vector<std::string>{"click", "bell"}));

    // A clip the scene files never name is held the first time it is asked for; one the map
    // does not know plays as a clip without sound.
    EXPECT_NE(clips.find("stray"), nullptr);
    EXPECT_EQ(fetched.back(), "stray");
    EXPECT_EQ(clips.find("nothing"), nullptr);
}

TEST_F(WebClipsTest, TheRoomTakesOnlyTheClipsOwnLengthOnceAndTheSoundNeverMoves) {
    makeScenes();
    frames(1);
    clips.follow(*engine, 0);
    EXPECT_TRUE(clips.awaits("bell", 960));
    EXPECT_FALSE(clips.awaits("bell", 961));
    EXPECT_EQ(clips.heldBytes(), 0u) << "asking makes no room";
    EXPECT_EQ(clips.room("bell", 961), nullptr) << "another length";
    float* room = clips.room("bell", 960);
    const mb::ClipAudio* bell = clips.find("bell");
    ASSERT_EQ(room, bell->data()) << "the mixer plays the room the page fills";
    room[0] = 0.5f;
    EXPECT_FALSE(clips.hasArrived("bell"));
    EXPECT_EQ(clips.waiting(), 2u);
    clips.arrived("bell");
    EXPECT_TRUE(clips.hasArrived("bell"));
    EXPECT_EQ(clips.waiting(), 1u);
    EXPECT_EQ(clips.ready(), 1u);
    // Told again, or for a clip not held, nothing changes: the mixer may be playing it.
    EXPECT_FALSE(clips.awaits("bell", 960));
    EXPECT_EQ(clips.room("bell", 960), nullptr);
    clips.arrived("bell");
    clips.arrived("pig");
    EXPECT_EQ(clips.ready(), 1u);
    engine->loadSceneAsync("Songs");
    frames(2);
    clips.follow(*engine, 100);
    EXPECT_EQ(clips.find("bell"), bell);
    EXPECT_EQ(bell->data(), room);
    EXPECT_EQ(bell->data()[0], 0.5f);
}

// A clip asked to play before the page has decoded it: the host's channel plays it as ever; the
// mix sounds nothing until it arrives, then the clip from where the host has reached, and ends
// where the host ends it.
TEST_F(WebClipsTest, AClipThatArrivesLatePlaysOnFromWhereTheHostIsAndEndsWithIt) {
    makeEngine();
    engine->setClipLength("hum", 0.1);
    loadScene(R"({"objects": [{"name": "Hum", "components": [
        {"type": "AudioChannel", "clip": "hum", "playOnAwake": true}]}]})");
    mb::LiveMix mix([this](const std::string& name) { return clips.find(name); });
    constexpr std::size_t kFrame = mb::kSampleRate / 60;
    std::vector<float> heard;
    const auto frame = [&] {
        frames(1);
        mix.afterFrame(*engine);
        clips.follow(*engine, heard.size() / 2);
        std::vector<float> block(2 * kFrame);
        mix.render(block.data(), kFrame);
        heard.insert(heard.end(), block.begin(), block.end());
    };
    frame();
    frame();
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float s) { return s == 0; }));
    const std::size_t arrivedAt = heard.size() / 2;
    float* room = clips.room("hum", 4800);
    ASSERT_NE(room, nullptr);
    std::fill(room, room + 2 * 4800, 0.5f);
    clips.arrived("hum");
    while (heard.size() / 2 < 8000) frame();
    EXPECT_FALSE(object("Hum").getComponent<mb::AudioChannel>()->isPlaying());

    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < heard.size() / 2; ++i) {
        if (heard[2 * i] == 0) continue;
        if (!first) first = i;
        last = i;
    }
    EXPECT_EQ(first, arrivedAt) << "at once, where the host has reached";
    EXPECT_EQ(last, 4799u) << "the clip's last frame, as the host counts it from its start";
}

}  // namespace
