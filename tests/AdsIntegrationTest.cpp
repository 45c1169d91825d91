/*
 * Runs the whole program through runMusicBox and checks its ad behaviour from outside: the exit
 * code, the printed text and the files left in the run's folder. A run takes a short command
 * script, and options such as "--ads fill" or "--offline" set its conditions. Every run has a
 * TempFolder of its own, so the analytics lines read back can only come from that run. The later
 * tests follow the ad SDK key, whose source or field name may be printed but not its value.
 */
#include <gtest/gtest.h>

#include "RunProgram.h"
#include "host/base/JsonData.h"

namespace {

// The delivered analytics events, one JSON line each.
std::vector<std::string> deliveredLines(const TempFolder& folder) {
    return linesOf(readText(folder.path() / "data/analytics.jsonl"));
}

// Banner events land in the same file, so a test about interstitials has to filter. The match is
// on the quoted word anywhere in the line, and file order is kept.
std::vector<std::string> interstitialLines(const TempFolder& folder) {
    std::vector<std::string> out;
    for (const std::string& l : deliveredLines(folder))
        if (l.find("\"interstitial\"") != std::string::npos) out.push_back(l);
    return out;
}

TEST(AdsIntegration, AShownAndClosedInterstitialIsReportedInOrderWithExactKeysAndTypes) {
    TempFolder folder;
    // The ad has to be closed with "ad-close" before the last wait: the third expected event,
    // "watched", belongs to an ad that was shown and then closed.
    const ProgramRun run = runMusicBox(folder,
                                       "wait 2\n"
                                       "call AdController AdController ShowInterstitial\n"
                                       "frames 2\n"
                                       "ad-close\n"
                                       "wait 1\n",
                                       "--ads fill");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("AdControlleris interestial readyTrue\n"), std::string::npos) << run.out;
    const std::string tail = R"(,"placement":"continue_play",)";
    // Whole lines are compared, so a renamed key, a changed key order or a boolean written as a
    // string fails. Comparing the vectors also rejects a missing, repeated or extra interstitial
    // event.
    EXPECT_EQ(interstitialLines(folder),
              (std::vector<std::string>{
                  R"({"event":"video_ads_available","params":{"ad_type":"interstitial")" + tail +
                      R"("result":"success","connection":true}})",
                  R"({"event":"video_ads_started","params":{"ad_type":"interstitial")" + tail +
                      R"("result":"start","connection":true}})",
                  R"({"event":"video_ads_watch","params":{"ad_type":"interstitial")" + tail +
                      R"("result":"watched","connection":true}})"}));
}

TEST(AdsIntegration, APlainRunReportsTheLoadedBannerAndOfflineEventsCarryNoConnection) {
    struct Case {
        std::string options;
        bool connection;
    };
    for (const Case& c : {Case{"--ads fill", true}, Case{"--ads fill --offline", false}}) {
        SCOPED_TRACE(c.options);
        TempFolder folder;
        const ProgramRun run = runMusicBox(folder, "wait 4\n", c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto lines = deliveredLines(folder);
        // Stops here on an empty list, because front() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty());
        // Only the first line is pinned; later events are left open. With "--offline" the banner
        // is still reported as watched, and the line differs only in ending with
        // "connection":false}}.
        EXPECT_EQ(
            lines.front(),
            R"({"event":"video_ads_watch","params":{"ad_type":"banner","placement":"continue_play",)"
            R"("result":"watched","connection":)" +
                std::string(c.connection ? "true" : "false") + "}}");
    }
}

TEST(AdsIntegration, AServiceThatNeverGetsReadySetsUpNoAdUnit) {
    TempFolder folder;
    const ProgramRun run =
        runMusicBox(folder,
                    "wait 5\ncall AdController AdController ShowInterstitial\nwait 1\n"
                    "dump " +
                        (folder.path() / "state.json").string() + "\n",
                    "--ads never-ready");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("Banner is Loaded"), std::string::npos);
    // The request is still answered, with readyFalse, so the missing events below are not due to
    // the command being skipped.
    EXPECT_NE(run.out.find("AdControlleris interestial readyFalse\n"), std::string::npos);
    EXPECT_TRUE(deliveredLines(folder).empty());
    // The countdown never started: it holds the configured initial value.
    EXPECT_NE(readText(folder.path() / "state.json").find("\"timerValue\": 60"), std::string::npos);
}

TEST(AdsIntegration, TheSdkKeyNeverReachesTheOutputOrTheData) {
    TempFolder folder;
    const std::string config =
        readText(std::filesystem::path(MUSICBOX_SOURCE_DIR) / "config/musicbox.json");
    const auto parsed = mb::parseJson(config);
    ASSERT_TRUE(parsed) << parsed.error();
    // The key is read from the configuration in the source tree rather than written here, so the
    // search follows whatever value that file holds.
    const std::string key = parsed->find("sdkKey")->asString();
    const ProgramRun run =
        runMusicBox(folder, "wait 3\ncall AdController AdController ShowInterstitial\nwait 1\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find(key), std::string::npos);
    EXPECT_EQ(run.err.find(key), std::string::npos);
    // Looks through each file directly inside "data" as whole text, not just the analytics lines,
    // so a key stored in any other file there is caught too.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "data"))
        EXPECT_EQ(readText(entry.path()).find(key), std::string::npos) << entry.path();
}

TEST(AdsIntegration, AnInvalidConfigurationStopsTheStartWithOneMessage) {
    TempFolder folder;
    const auto config = folder.path() / "config.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // program finds a complete file.
    std::ofstream(config)
        << R"({"sdkKey":"short","bannerAdUnitId":"9f71fd33ff69b53b",)"
           R"("interstitialAdUnitId":"c38cdd16badadf18","storeBaseAddress":"https://play.google.com",)"
           R"("packageId":"com.musicbox.toddlers"})";
    const ProgramRun run = runMusicBox(folder, "wait 1\n", "--config '" + config.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("sdkKey"), std::string::npos) << run.err;
    // "short" is the rejected key itself. The message has to name the field without echoing its
    // value.
    EXPECT_EQ(run.err.find("short"), std::string::npos) << run.err;
    // One newline means one line of error output, so a second message would fail here.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

// A real key comes from outside the repository; the start names where, never what.
TEST(AdsIntegration, AKeyFromOutsideTheRepositoryIsNamedByItsSourceOnly) {
    const std::string key = "Real-key_" + std::string(77, 'r');
    for (const bool fromVariable : {false, true}) {
        SCOPED_TRACE(fromVariable ? "variable" : "file");
        // A new folder for each pass keeps the key file written in the first pass out of the
        // second, where only the variable supplies the key.
        TempFolder folder;
        const auto local = folder.path() / "config-home" / "musicbox" / "config.json";
        std::string environment;
        if (fromVariable) {
            environment = "MUSICBOX_AD_SDK_KEY=" + key;
        } else {
            // An ofstream does not create missing directories, so without this the key file would
            // silently not be written.
            std::filesystem::create_directories(local.parent_path());
            std::ofstream(local) << R"({"sdkKey": ")" + key + R"("})";
        }
        const ProgramRun run = runMusicBox(folder, "wait 3\n", "", environment);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Exact equality leaves no room for the key in the error output, so only the standard
        // output still needs searching.
        EXPECT_EQ(run.err,
                  "musicbox: ad SDK key from " +
                      (fromVariable ? std::string("MUSICBOX_AD_SDK_KEY") : local.string()) + "\n");
        EXPECT_EQ(run.out.find(key), std::string::npos);
    }
}

}  // namespace
