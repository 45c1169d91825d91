/*
 * Tests the frame-rate readout on three levels: its text and layout functions alone, the component
 * inside an engine stepped by hand, and a whole program run with --show-fps whose JSON dump is
 * read back. The component keeps a moving average in deltaTime, in seconds, that closes a tenth of
 * the gap to the real frame time on each frame. It starts at 0, so the expected numbers follow
 * from how many frames have run. The label comes from the engine's last overlay, so a frame has to
 * be stepped before it is read.
 */
#include <cmath>

#include "EngineFixture.h"
#include "RunProgram.h"
#include "flow/FPSDisplay.h"

namespace {

constexpr const char* kReadoutScene = R"({"objects": [
  {"name": "FPSDisplay", "components": [{"type": "FPSDisplay"}]}
]})";

class FPSDisplayTest : public EngineTest {
protected:
    mb::FPSDisplay& readout() { return *object("FPSDisplay").getComponent<mb::FPSDisplay>(); }
    // Throws unless there is exactly one label, so a missing readout fails the test instead of
    // reading the front of an empty list, and a doubled one is noticed too.
    const mb::OverlayLabel& label() {
        const auto& labels = engine->lastOverlay().labels();
        if (labels.size() != 1) throw std::runtime_error("expected one overlay label");
        return labels.front();
    }
};

TEST(FPSDisplayReadout, FormatsMillisecondsWithOneDecimalAndTheRateWhole) {
    struct Case {
        float smoothed;
        const char* text;
    };
    // The two parts are rounded separately: 0.00004 s is 0.04 ms and shows as 0.0, yet its rate is
    // still 25000. A time of 0 makes the rate infinite.
    const Case cases[] = {
        {1.0f / 60, "16.7 ms (60 fps)"},     {1.0f / 30, "33.3 ms (30 fps)"},
        {0.0016666667f, "1.7 ms (600 fps)"}, {0.25f, "250.0 ms (4 fps)"},
        {0.00004f, "0.0 ms (25000 fps)"},    {0, "0.0 ms (Infinity fps)"},
    };
    for (const Case& c : cases) EXPECT_EQ(mb::FPSDisplay::readout(c.smoothed), c.text);
}

TEST(FPSDisplayReadout, FontAndRectangleUseIntegerDivisionOfTheScreenHeight) {
    struct Case {
        int width, height;
        int font;
        float rectHeight;
    };
    // The values equal a fifteenth and a fiftieth of the height, cut to whole numbers: 1000 / 15 =
    // 66.7 gives 66, and 1080 / 50 = 21.6 gives 21.
    const Case cases[] = {{1920, 1080, 72, 21}, {1778, 1000, 66, 20}, {1280, 720, 48, 14}};
    for (const Case& c : cases) {
        const mb::TextStyle style = mb::FPSDisplay::styleFor(c.height);
        EXPECT_EQ(style.fontSize, c.font) << c.height;
        EXPECT_EQ(style.alignment, mb::TextAnchor::UpperCenter);
        EXPECT_EQ(style.color, (mb::Rgba8{230, 69, 79, 255}));
        const mb::ScreenRect r = mb::FPSDisplay::rectFor(c.width, c.height);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.width, static_cast<float>(c.width));
        EXPECT_EQ(r.height, c.rectHeight) << c.height;
    }
}

TEST_F(FPSDisplayTest, ReadsInfinityBeforeAFrameAndOneTenthOfTheFrameAfterOne) {
    makeEngine();
    loadScene(kReadoutScene);
    EXPECT_EQ(readout().deltaTime, 0);
    EXPECT_EQ(mb::FPSDisplay::readout(readout().deltaTime), "0.0 ms (Infinity fps)");
    frames(1);
    // One frame moves the average a tenth of the way from 0 to 1/60 s, to about 0.00167 s, which
    // reads as 1.7 ms and 600 fps.
    EXPECT_FLOAT_EQ(readout().deltaTime, 0.1f / 60);
    EXPECT_EQ(label().text, "1.7 ms (600 fps)");
    EXPECT_EQ(label().style.fontSize, 72);
    EXPECT_EQ(label().rect.height, 21);
    EXPECT_EQ(label().rect.width, 1920);
}

TEST_F(FPSDisplayTest, AStepChangeClosesNineTenthsOfTheGapInTwentyTwoFrames) {
    makeEngine();
    loadScene(kReadoutScene);
    // After 400 frames the share of the gap still open is 0.9 to the power 400, practically
    // nothing, so the average sits at 1/60 s.
    for (int i = 0; i < 400; ++i) engine->step(1.0 / 60);
    ASSERT_NEAR(readout().deltaTime, 1.0f / 60, 1e-6f);
    EXPECT_EQ(label().text, "16.7 ms (60 fps)");
    const float before = readout().deltaTime, after = 0.05f;
    const float nineTenths = before + 0.9f * (after - before);
    // After 21 frames 0.9^21, about 0.109, of the gap is left, still more than a tenth; after 22
    // it is about 0.098.
    for (int i = 0; i < 21; ++i) engine->step(after);
    EXPECT_LT(readout().deltaTime, nineTenths) << "21 frames are not enough";
    engine->step(after);
    EXPECT_GE(readout().deltaTime, nineTenths) << "22 frames are";
    // The moving average's own step: a tenth of the gap per frame.
    const float gap = after - readout().deltaTime;
    engine->step(after);
    EXPECT_NEAR(after - readout().deltaTime, 0.9f * gap, 1e-6f);
}

TEST_F(FPSDisplayTest, MeasuresRealTimeAndSurvivesSceneLoads) {
    makeEngine();
    loadScene(kReadoutScene);
    engine->setTimeScale(0);
    frames(1);
    EXPECT_FLOAT_EQ(readout().deltaTime, 0.1f / 60) << "a paused game still measures";
    // The new scene has no readout of its own, so the label must come from the first one, living
    // on. Its second step gives 0.1 + 0.1 * (1 - 0.1) = 0.19 of a frame; a fresh start would give
    // 0.1 again.
    loadScene(R"({"objects": []})", "Other");
    frames(1);
    EXPECT_FLOAT_EQ(readout().deltaTime, 0.19f / 60) << "the average goes on";
    EXPECT_EQ(engine->lastOverlay().labels().size(), 1u);
}

TEST_F(FPSDisplayTest, OnAScreenOneThousandPixelsHighTheFontIs66AndTheRectangle20) {
    mb::EngineOptions options;
    options.screenWidth = 1778;
    options.screenHeight = 1000;
    // Built directly because makeEngine offers no way to set the screen size.
    engine = std::make_unique<mb::Engine>(options, registry);
    loadScene(kReadoutScene);
    frames(1);
    EXPECT_EQ(label().style.fontSize, 66);
    EXPECT_EQ(label().rect.height, 20);
    EXPECT_EQ(label().rect.width, 1778);
}

TEST(FPSDisplayRun, ShowFpsStartsWithTheReadoutAndTheDumpRecordsItsLabel) {
    TempFolder folder;
    const auto dump = folder.path() / "dump.json";
    const ProgramRun run = runMusicBox(
        folder, "wait 3\nexpect-scene MainScene\ndump " + dump.string() + "\n", "--show-fps");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto data = mb::readJsonFile(dump);
    ASSERT_TRUE(data) << data.error();
    const mb::Data* overlay = data->find("overlay");
    ASSERT_TRUE(overlay && overlay->isArray() && overlay->asArray().size() == 1)
        << mb::toJson(*data->find("overlay"));
    const mb::Data& label = overlay->asArray()[0];
    EXPECT_EQ(label.find("text")->asString(), "16.7 ms (60 fps)");
    EXPECT_EQ(label.find("fontSize")->asNumber(), 72);
    EXPECT_EQ(mb::toJson(*label.find("rect")), "[0,0,1920,21]");
    EXPECT_EQ(mb::toJson(*label.find("color")), "[230,69,79,255]");
    EXPECT_EQ(label.find("alignment")->asString(), "upper centre");

    // Without the option no readout is drawn.
    const ProgramRun plain = runMusicBox(folder, "wait 1\ndump " + dump.string() + "\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The dump path is used again, so if the second run wrote nothing, the label from the first
    // would still be there and fail this check.
    EXPECT_EQ(mb::toJson(*mb::readJsonFile(dump)->find("overlay")), "[]");
}

}  // namespace
