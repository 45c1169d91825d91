// What the analytics reporting lets out of the app: exactly the catalogue's parameters, and
// nothing that identifies a device or a child.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AnalyticsFiles.h"
#include "LaunchFixture.h"
#include "RunProgram.h"
#include "host/base/JsonData.h"
#include "launch/GameScriptCommands.h"
#include "script/ScriptRunner.h"
#include "sdk/analytics/SqliteAnalyticsClient.h"
#include "vocabulary/StoredSettings.h"

namespace {

// The catalogue: every event the reporter can send, with its parameters in order.
const std::map<std::string, std::vector<std::string>> kCatalogue = {
    {"level_start", {"level_name", "level_count", "level_type"}},
    {"level_finish", {"level_name", "level_count", "level_type", "time", "result"}},
    {"video_ads_available", {"ad_type", "placement", "result", "connection"}},
    {"video_ads_started", {"ad_type", "placement", "result", "connection"}},
    {"video_ads_watch", {"ad_type", "placement", "result", "connection"}},
    {"rate_us", {"show_reason", "rate_result"}},
};

// A text that reads as an identifier: a UUID, a long run of hexadecimal digits, a long number.
bool looksLikeAnId(const std::string& text) {
    static const std::regex uuid(
        "[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?"
        "[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}");
    static const std::regex hexRun("[0-9a-fA-F]{12,}");
    static const std::regex digitRun("[0-9]{9,}");
    return std::regex_search(text, uuid) || std::regex_search(text, hexRun) ||
           std::regex_search(text, digitRun);
}

// A parameter name that names an identifier.
bool namesAnId(const std::string& key) {
    static const std::regex id("(^|_)(id|uuid|idfa|gaid|adid|device|user|install)(_|$)",
                               std::regex::icase);
    return std::regex_search(key, id);
}

// Two launches a few days apart, so that the second asks for a rating: every event of the
// catalogue is sent (the banner, a level played and left, a shown and closed interstitial, a
// five-star rating behind the gate), and none carries the device's advertising id or any other
// identifier.
TEST(AnalyticsPrivacy, NoEventOfTheWholeCatalogueCarriesTheAdvertisingIdOrAnyIdLikeValue) {
    TempFolder folder;
    ASSERT_EQ(
        runMusicBox(folder, "wait 3\n", "--seed 3 --now 2026-03-01T09:00:00 --ads fill").exitCode,
        0);
    const ProgramRun run =
        runMusicBox(folder,
                    "wait 3\nanswer correct\nwait 1.1\nclick Star_5\nclick RateUs_btn\nwait 0.5\n"
                    "click Piano_btn\nwait 1.5\nexpect-scene Piano\nwait 2\nclick Return_btn\n"
                    "wait 1.5\nexpect-scene MainScene\n"
                    "call AdController AdController ShowInterstitial\nframes 2\nad-close\nwait 1\n",
                    "--seed 3 --now 2026-03-04T10:30:00 --ads fill");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string id = linesOf(readText(folder.path() / "data/advertising_id")).at(0);
    ASSERT_EQ(id.size(), 36u) << id;
    ASSERT_TRUE(looksLikeAnId(id) && looksLikeAnId("1234567890")) << "the check itself";
    // The device reports it with tracking off.
    EXPECT_NE(run.out.find("advertisingId " + id + " False \n"), std::string::npos) << run.out;

    std::set<std::string> seen;
    for (const std::string& line : linesOf(readText(folder.path() / "data/analytics.jsonl"))) {
        SCOPED_TRACE(line);
        const auto event = mb::parseJson(line);
        ASSERT_TRUE(event && event->isObject());
        ASSERT_EQ(event->asObject().size(), 2u) << "the event and its parameters, nothing else";
        const std::string& name = event->find("event")->asString();
        ASSERT_TRUE(kCatalogue.count(name)) << "not in the catalogue: " << name;
        seen.insert(name);
        std::vector<std::string> keys;
        for (const auto& [key, value] : event->find("params")->asObject()) {
            keys.push_back(key);
            EXPECT_FALSE(namesAnId(key)) << key;
            const std::string text = value.isString() ? value.asString()
                                     : value.isNumber()
                                         ? std::to_string(static_cast<long long>(value.asNumber()))
                                         : std::string(value.asBool() ? "true" : "false");
            EXPECT_FALSE(looksLikeAnId(text)) << key << "=" << text;
        }
        EXPECT_EQ(keys, kCatalogue.at(name));
    }
    EXPECT_EQ(seen.size(), kCatalogue.size()) << "every event of the catalogue was sent";

    // Nor is it in anything else the reporting keeps, or in the runner's messages.
    const std::string hex = std::regex_replace(id, std::regex("-"), "");
    for (const char* file : {"analytics.jsonl", "analytics.sqlite3", "settings.json"}) {
        const std::string bytes = readText(folder.path() / "data" / file);
        EXPECT_EQ(bytes.find(id), std::string::npos) << file;
        EXPECT_EQ(bytes.find(hex), std::string::npos) << file;
    }
    EXPECT_EQ(run.err.find(id), std::string::npos) << run.err;
}

// A grown-up's say, through the stored setting the corner's control sets: a script plays the
// real scenes with the app's own analytics client while deliveries fail, so that events queue;
// turning sharing off drops them, the levels played while it is off are neither queued nor sent
// (yet counted and logged), and once it is on again the next events go out as the catalogue
// defines them.
class AnalyticsSharingRun : public LaunchTest {
protected:
    struct Moment {
        long long queued = 0;
        std::vector<std::string> delivered;
        int levelCount = 0;
    };

    void TearDown() override { engine.reset(); }  // before the client it points at

    int play(const std::string& script) {
        client.emplace(data.path(), clientLog);
        devices.analytics = &*client;
        makeEngine();
        if (!engine->start()) return -1;
        std::istringstream in(script);
        mb::ScriptRunner runner(*engine, errors);
        for (const mb::RunnerCommand& c : mb::gameScriptCommands()) runner.addCommand(c);
        runner.addCommand({"sharing N", "set the stored analytics sharing setting",
                           [](mb::ScriptRunner& r, const std::vector<std::string>& args) {
                               r.engine().settings().setInt(mb::settings::kAnalyticsSharing,
                                                            std::stoi(args.at(0)));
                               return mb::Status{};
                           }});
        // Deliveries fail while a folder stands where the JSON-lines file goes.
        runner.addCommand({"deliveries on|off", "let the transport write, or not",
                           [this](mb::ScriptRunner&, const std::vector<std::string>& args) {
                               const auto file = data.path() / "analytics.jsonl";
                               if (args.at(0) == "off")
                                   std::filesystem::create_directories(file);
                               else
                                   std::filesystem::remove(file);
                               return mb::Status{};
                           }});
        runner.addCommand({"note NAME", "keep what the data folder holds now",
                           [this](mb::ScriptRunner& r, const std::vector<std::string>& args) {
                               Moment& m = moments[args.at(0)];
                               m.queued = queuedRows(data.path());
                               if (!std::filesystem::is_directory(data.path() / "analytics.jsonl"))
                                   m.delivered = linesOf(deliveredLines(data.path()));
                               m.levelCount =
                                   r.engine().settings().getInt(mb::settings::kLevelCount, 0);
                               return mb::Status{};
                           }});
        return runner.run(in, "sharing");
    }

    mb::Log clientLog;
    std::optional<mb::SqliteAnalyticsClient> client;
    std::ostringstream errors;
    std::map<std::string, Moment> moments;
};

TEST_F(AnalyticsSharingRun, OffDropsWhatIsQueuedAndSendsNothingUntilItIsOnAgain) {
    const std::string piano =
        "click Piano_btn\nwait 1.5\nexpect-scene Piano\nclick Return_btn\nwait 1.5\n"
        "expect-scene MainScene\n";
    ASSERT_EQ(play("deliveries off\nwait 3\nexpect-scene MainScene\n" + piano +
                   "note queued\n"
                   "sharing 0\nframes 1\nnote dropped\n"
                   "deliveries on\n" +
                   piano + "note off\n" + "sharing 1\nframes 1\n" + piano + "note on\n"),
              0)
        << errors.str();

    EXPECT_EQ(moments["queued"].queued, 2) << "the level's start and end wait, unsent";
    EXPECT_TRUE(moments["queued"].delivered.empty());
    EXPECT_EQ(moments["dropped"].queued, 0) << "turned off: dropped";
    EXPECT_EQ(moments["off"].queued, 0) << "played while off: not queued";
    EXPECT_TRUE(moments["off"].delivered.empty()) << "nor sent";
    EXPECT_EQ(moments["off"].levelCount, 2) << "but counted";
    EXPECT_EQ(moments["on"].queued, 0);
    EXPECT_EQ(moments["on"].levelCount, 3);
    EXPECT_EQ(moments["on"].delivered,
              (std::vector<std::string>{
                  R"({"event":"level_start","params":{"level_name":"piano","level_count":3,)"
                  R"("level_type":"normal"}})",
                  R"({"event":"level_finish","params":{"level_name":"piano","level_count":3,)"
                  R"("level_type":"normal","time":"1","result":"home"}})"}));

    const std::vector<std::string>& log = engine->log().lines();
    const auto count = [&](const std::string& line) {
        return std::count(log.begin(), log.end(), line);
    };
    EXPECT_EQ(count("[*****] Level started (Tallybox event) - Scene: Piano"), 3);
    EXPECT_EQ(count("Analytics sharing off: the queued events are dropped, and no event is "
                    "reported until it is on"),
              1);
    EXPECT_EQ(count("Analytics sharing on: events are reported again"), 1);
}

// The same, with the setting changed where a grown-up changes it: the corner's switch, reached by
// the gear's hold and the gate's sum.
TEST_F(AnalyticsSharingRun, TheCornersSwitchTurnsSharingOffAndOnAgain) {
    const std::string piano =
        "click Piano_btn\nwait 1.5\nexpect-scene Piano\nclick Return_btn\nwait 1.5\n"
        "expect-scene MainScene\n";
    const auto corner = [](const std::string& button) {
        return "hold CornerGear 3\ncorner-answer correct\nwait 0.5\nclick " + button +
               "\nclick CornerClose_btn\nwait 0.5\n";
    };
    ASSERT_EQ(play("deliveries off\nwait 3\nexpect-scene MainScene\n" + piano + "note queued\n" +
                   corner("SharingOff_btn") + "note dropped\ndeliveries on\n" + piano +
                   "note off\n" + corner("SharingOn_btn") + piano + "note on\n"),
              0)
        << errors.str();

    EXPECT_EQ(moments["queued"].queued, 2);
    EXPECT_EQ(moments["dropped"].queued, 0) << "turned off in the corner: dropped";
    EXPECT_EQ(moments["off"].queued, 0) << "played while off: not queued";
    EXPECT_TRUE(moments["off"].delivered.empty()) << "nor sent";
    EXPECT_EQ(moments["off"].levelCount, 2) << "but counted";
    EXPECT_EQ(moments["on"].levelCount, 3);
    EXPECT_EQ(moments["on"].delivered,
              (std::vector<std::string>{
                  R"({"event":"level_start","params":{"level_name":"piano","level_count":3,)"
                  R"("level_type":"normal"}})",
                  R"({"event":"level_finish","params":{"level_name":"piano","level_count":3,)"
                  R"("level_type":"normal","time":"1","result":"home"}})"}));
}

}  // namespace
