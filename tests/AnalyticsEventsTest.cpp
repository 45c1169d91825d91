/*
 * Drives the analytics reporter inside a running engine and compares what it hands to a recording
 * client with the expected events, parameters and order. The client is plugged in first, then the
 * engine is made and a scene loaded that brings the reporter, which most tests reach through its
 * static instance. They then switch scenes, start and end levels and step time, and look at the
 * client's events, the stored level count and the log. Later tests flip the stored sharing setting
 * and count how often the client is told to drop what it holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "EngineFixture.h"
#include "RecordingAnalytics.h"
#include "reporting/AnalyticsEvents.h"

namespace {

class Analytics : public EngineTest {
protected:
    // The client goes into the devices before makeEngine, and the scene holding the reporter is
    // loaded before the static instance is read. A failed assertion here keeps gtest from running
    // the test body, so the tests use the pointer unchecked.
    void SetUp() override {
        devices.analytics = &client;
        makeEngine();
        loadScene(kReporterServices, "SplashScreen");
        reporter = mb::AnalyticsEvents::instance.get();
        ASSERT_NE(reporter, nullptr);
    }
    // Loads a scene without objects. The reporter outlives the load, and what matters to it here
    // is the scene's name, which it reports in lower case and which decides whether a level can
    // start.
    void enter(const std::string& scene) { loadScene(R"({"objects":[]})", scene); }

    RecordingAnalytics client;
    mb::AnalyticsEvents* reporter = nullptr;
};

using P = mb::AnalyticsParams;

TEST_F(Analytics, ALevelReportsItsStartAndEndWithTheCountTimeAndReason) {
    enter("Lullabies");
    reporter->StartLevel();
    // The time is sent as text in whole seconds, cut rather than rounded: 2.5 seconds give "2"
    // here, and 1.5 give "1" in a later test.
    seconds(2.5);
    reporter->EndLevel("home");
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(client.sent[0].name, "level_start");
    EXPECT_EQ(client.sent[0].params, (P{{"level_name", std::string("lullabies")},
                                        {"level_count", 1},
                                        {"level_type", std::string("normal")}}));
    EXPECT_EQ(client.sent[1].name, "level_finish");
    EXPECT_EQ(client.sent[1].params, (P{{"level_name", std::string("lullabies")},
                                        {"level_count", 1},
                                        {"level_type", std::string("normal")},
                                        {"time", std::string("2")},
                                        {"result", std::string("home")}}));
    EXPECT_EQ(client.sends, 2);  // every report is sent at once
    EXPECT_EQ(engine->log().lines(),
              (std::vector<std::string>{
                  "[*****] Level started (Tallybox event) - Scene: Lullabies",
                  "[*****] Level finished (Tallybox event) - Seconds: 2 Scene: Lullabies"}));
    // Nothing was stored beforehand, so the start raises the default of 0 to 1, and both events of
    // the level carry that 1.
    EXPECT_EQ(engine->settings().getInt("levelCount", 0), 1);
}

TEST_F(Analytics, SecondsCountInRealTimeAlsoWhileTheGameIsPaused) {
    enter("MiniGame_3");
    // Scaled time stands still at a scale of 0, so a counter built on it would report "0"; 3.2
    // real seconds must give "3".
    engine->setTimeScale(0);
    reporter->StartLevel();
    seconds(3.2);
    reporter->EndLevel("leave");
    ASSERT_EQ(client.sent.size(), 2u);
    // The parameters of level_finish sit at 0 level_name, 1 level_count, 2 level_type, 3 time and
    // 4 result. The indexes here and in later tests rely on that order.
    EXPECT_EQ(std::get<std::string>(client.sent[1].params[3].second), "3");
    EXPECT_EQ(std::get<std::string>(client.sent[1].params[0].second), "minigame_3");
    EXPECT_EQ(std::get<std::string>(client.sent[1].params[4].second), "leave");
}

TEST_F(Analytics, StartsAndEndsOutOfTurnSendNothing) {
    enter("Piano");
    reporter->EndLevel("home");  // no level running
    reporter->StartLevel();
    reporter->StartLevel();  // already running: no event, no count
    EXPECT_EQ(engine->settings().getInt("levelCount", 0), 1);
    frames(10);
    reporter->EndLevel("home");
    reporter->EndLevel("home");  // already ended
    // Two starts and three ends leave one level_start and one level_finish.
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(std::get<std::string>(client.sent[1].params[3].second),
              "0");  // within its first second

    // Neither of these scenes counts as a level: the start sends and counts nothing, so the end
    // after it finds no level running.
    for (const char* menu : {"MainScene", "IntroScene"}) {
        enter(menu);
        reporter->StartLevel();
        reporter->EndLevel("home");
    }
    EXPECT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(engine->settings().getInt("levelCount", 0), 1);
}

TEST_F(Analytics, TheLevelSpansSceneLoadsAndTheCountGrowsAcrossLaunches) {
    // Stands for the count an earlier launch left behind. The start stores and sends 42, and the
    // end repeats 42 without counting again.
    engine->settings().setInt("levelCount", 41);
    enter("Sounds");
    reporter->StartLevel();
    seconds(1.1);
    enter("MiniGame_0");  // the reporter survives and keeps counting
    seconds(1);
    // 1.1 seconds in Sounds and 1 in MiniGame_0 make 2.1, reported as "2"; a counter begun anew by
    // the load would give "1". The name is read again at the end, so level_finish names the scene
    // the level ended in.
    reporter->EndLevel("win");
    EXPECT_EQ(std::get<std::int32_t>(client.sent[0].params[1].second), 42);
    EXPECT_EQ(std::get<std::int32_t>(client.sent[1].params[1].second), 42);
    EXPECT_EQ(std::get<std::string>(client.sent[1].params[3].second), "2");
    EXPECT_EQ(std::get<std::string>(client.sent[1].params[0].second), "minigame_0");
}

// The count saturates at the largest int, which is reported again rather than overflowing.
TEST_F(Analytics, TheCountStopsAtTheLargestInt) {
    const int max = std::numeric_limits<int>::max();
    engine->settings().setInt("levelCount", max - 1);
    enter("Piano");
    // From max - 1 the first start reaches max and the second has to stay there. Each pass sends a
    // start and an end, hence four events.
    for (int start = 0; start < 2; ++start) {
        reporter->StartLevel();
        reporter->EndLevel("home");
    }
    ASSERT_EQ(client.sent.size(), 4u);
    for (const auto& sent : client.sent)
        EXPECT_EQ(std::get<std::int32_t>(sent.params[1].second), max) << sent.name;
    EXPECT_EQ(engine->settings().getInt("levelCount", 0), max);
}

// A kill right after the event is queued, before the frame ends, must not leave the old count
// stored: the next start would send the same count again.
TEST_F(Analytics, TheNewCountIsOnDiskBeforeTheStartIsReported) {
    // With this path the client can keep the file's text as it stood when the report arrived.
    // Reading the file after StartLevel returns would not show whether the save came before the
    // report or after it.
    client.settingsFile = data.path() / "settings.json";
    enter("Piano");
    reporter->StartLevel();
    ASSERT_EQ(client.storedAtReport.size(), 1u);
    const auto stored = mb::parseJson(client.storedAtReport[0]);
    ASSERT_TRUE(stored) << stored.error() << " in \"" << client.storedAtReport[0] << "\"";
    ASSERT_NE(stored->find("levelCount"), nullptr) << client.storedAtReport[0];
    EXPECT_EQ(stored->find("levelCount")->asNumber(), 1);
}

TEST_F(Analytics, AdvertisingAndRatingEventsCarryTheirValuesAndTypes) {
    reporter->OnVideoAds("banner", "continue_play", "watched", false,
                         mb::AnalyticsEvents::EventVideoAdsWatch);
    // The rating is the first argument but the second parameter of the event, behind the reason. A
    // rating of 0 is still sent, as the number 0.
    reporter->RateUsEvent(5, "level_finished");
    reporter->RateUsEvent(0, "level_finished");
    ASSERT_EQ(client.sent.size(), 3u);
    EXPECT_EQ(client.sent[0].name, "video_ads_watch");
    EXPECT_EQ(client.sent[0].params, (P{{"ad_type", std::string("banner")},
                                        {"placement", std::string("continue_play")},
                                        {"result", std::string("watched")},
                                        {"connection", false}}));
    EXPECT_EQ(client.sent[1].name, "rate_us");
    EXPECT_EQ(client.sent[1].params,
              (P{{"show_reason", std::string("level_finished")}, {"rate_result", 5}}));
    EXPECT_EQ(client.sent[2].params,
              (P{{"show_reason", std::string("level_finished")}, {"rate_result", 0}}));
    // Unlike level starts and ends, these events write no log line.
    EXPECT_TRUE(engine->log().lines().empty());
}

TEST_F(Analytics, EachNewReporterTakesTheSlot) {
    mb::GameObject& other = engine->createObject("Other");
    // No frame is stepped before the checks, so a reporter has to take the slot and make its
    // object persistent as soon as it is added, even though the fixture's reporter held the slot
    // until now.
    auto& second = other.addComponent<mb::AnalyticsEvents>();
    EXPECT_EQ(mb::AnalyticsEvents::instance.get(), &second);
    EXPECT_TRUE(other.persistent());
}

}  // namespace

namespace {

// A level started again before the last level's counter woke counts its own seconds only once.
TEST_F(Analytics, ALevelStartedRightAfterAnEndCountsEachSecondOnce) {
    enter("Piano");
    reporter->StartLevel();
    // The counter is halfway to its next tick when the level ends at 1.5 seconds, and the next
    // level starts 0.2 later. If it ran on, it would tick at 0.3, 1.3 and 2.3 seconds of the
    // second level and make its time "6" instead of "3".
    seconds(1.5);
    reporter->EndLevel("home");
    seconds(0.2);
    reporter->StartLevel();
    seconds(3.2);
    reporter->EndLevel("home");
    ASSERT_EQ(client.sent.size(), 4u);
    EXPECT_EQ(std::get<std::string>(client.sent[1].params[3].second), "1");
    EXPECT_EQ(std::get<std::string>(client.sent[3].params[3].second), "3");
}

}  // namespace

namespace {

// Sharing off: levels are counted, timed and logged as ever, but no event of the catalogue
// reaches the client, and what it held is dropped the frame the setting turned off (or at a
// report that comes first). On again, the next events go out as the catalogue defines them.
TEST_F(Analytics, WhileSharingIsOffLevelsAreCountedButNoEventLeavesAndTurningItOffDrops) {
    enter("Piano");
    engine->settings().setInt("AnalyticsSharing", 0);
    EXPECT_EQ(client.drops, 0) << "not before the reporter's next frame";
    // The drop comes from the reporter's own frame step, not from setInt. It answers a change of
    // the setting, not its value, so the five further frames with 0 still stored drop nothing
    // more.
    frames(1);
    EXPECT_EQ(client.drops, 1);
    frames(5);
    EXPECT_EQ(client.drops, 1) << "once per change";

    reporter->StartLevel();
    seconds(2.5);
    reporter->EndLevel("home");
    reporter->OnVideoAds("interstitial", "continue_play", "start", true, "video_ads_started");
    reporter->RateUsEvent(5, "level_finished");
    EXPECT_TRUE(client.sent.empty());
    EXPECT_EQ(client.sends, 0);
    EXPECT_EQ(engine->settings().getInt("levelCount", 0), 1);
    EXPECT_EQ(engine->log().lines(),
              (std::vector<std::string>{
                  "Analytics sharing off: the queued events are dropped, and no event is reported "
                  "until it is on",
                  "[*****] Level started (Tallybox event) - Scene: Piano",
                  "[*****] Level finished (Tallybox event) - Seconds: 2 Scene: Piano"}));

    engine->settings().setInt("AnalyticsSharing", 1);
    frames(1);
    EXPECT_EQ(engine->log().lines().back(), "Analytics sharing on: events are reported again");
    // The level played while sharing was off used up count 1, so this one is number 2, and the
    // client receives a gap rather than a repeated number.
    reporter->StartLevel();
    seconds(1.2);
    reporter->EndLevel("home");
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(client.sent[0].params, (P{{"level_name", std::string("piano")},
                                        {"level_count", 2},
                                        {"level_type", std::string("normal")}}));
    EXPECT_EQ(client.sent[1].params, (P{{"level_name", std::string("piano")},
                                        {"level_count", 2},
                                        {"level_type", std::string("normal")},
                                        {"time", std::string("1")},
                                        {"result", std::string("home")}}));
    EXPECT_EQ(client.sends, 2);
    EXPECT_EQ(client.drops, 1);

    // Turned off and reported from in the same frame, before the reporter's own turn: the report
    // finds it off, drops what is held and sends nothing.
    engine->settings().setInt("AnalyticsSharing", 0);
    // No frame runs after the setting changes, so RateUsEvent has to notice it by itself. It must
    // also note the change as handled, or the next frame would drop again and the total would be
    // 3.
    reporter->RateUsEvent(0, "level_finished");
    EXPECT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(client.drops, 2);
    frames(1);
    EXPECT_EQ(client.drops, 2);
}

// A reporter that starts with sharing off drops what an earlier run left unsent.
class AnalyticsAtStart : public EngineTest {
protected:
    RecordingAnalytics client;
};

TEST_F(AnalyticsAtStart, AReporterStartingWithSharingOffDropsWhatIsQueued) {
    for (const int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        // A fresh client sets the counters back to zero, so the drop of the first pass is not
        // carried into the second.
        client = RecordingAnalytics{};
        devices.analytics = &client;
        makeEngine();
        // Must be stored before the scene is loaded, because the load brings the reporter and the
        // test is about the value it starts with.
        engine->settings().setInt("AnalyticsSharing", stored);
        loadScene(kReporterServices, "SplashScreen");
        EXPECT_EQ(client.drops, stored == 0 ? 1 : 0);
        // Starting with sharing off drops without a word; the log lines about sharing belong to a
        // change while the reporter is running.
        EXPECT_TRUE(engine->log().lines().empty());
    }
}

}  // namespace
