/*
 * Drives a simulated ad network by hand: the tests make requests, move time on with pump and
 * compare the callbacks that come out, written as lines of text. start builds a network whose
 * handlers append to fired; pumpAt returns the lines of one pump and empties the list. pump takes
 * an absolute time and is where callbacks are delivered, so a load can succeed only after
 * initialize and a pump that makes the network ready. Requests not marked as being for a child are
 * answered as no fill, so start sets a configuration by default.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/base/Log.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace {

using mb::AdNetworkConfig;
using mb::AdOutcome;
using mb::BannerPosition;
using mb::SimulatedAdNetwork;
using Events = std::vector<std::string>;

// Runs one network and writes every callback it fires as a line of text.
class SimulatedAdNetworkTest : public testing::Test {
protected:
    // A network told, as the game tells it, that every request is for a child; `audience`
    // names another configuration, or none at all.
    void start(AdNetworkConfig config, std::uint64_t seed = 1,
               std::optional<mb::AdRequestConfiguration> audience = mb::AdRequestConfiguration{}) {
        // A test may call start again for each case: the old network goes together with its
        // handlers, while log belongs to the fixture and keeps its lines.
        ads = std::make_unique<SimulatedAdNetwork>(config, seed, &log);
        if (audience) ads->setRequestConfiguration(*audience);
        ads->onInitialized.add([this](const std::string&) { record("initialized"); });
        ads->onBannerLoaded.add([this](const std::string& u) { record("banner loaded " + u); });
        ads->onBannerLoadFailed.add([this](const std::string& u, std::int32_t code) {
            record("banner failed " + u + " " + std::to_string(code));
        });
        ads->onInterstitialLoaded.add([this](const std::string& u) { record("loaded " + u); });
        ads->onInterstitialLoadFailed.add([this](const std::string& u, std::int32_t code) {
            record("load failed " + u + " " + std::to_string(code));
        });
        ads->onInterstitialDisplayed.add(
            [this](const std::string& u) { record("displayed " + u); });
        ads->onInterstitialDisplayFailed.add([this](const std::string& u, std::int32_t code) {
            record("display failed " + u + " " + std::to_string(code));
        });
        ads->onInterstitialHidden.add([this](const std::string& u) { record("hidden " + u); });
    }

    // The callbacks one pump fired.
    Events pumpAt(double seconds) {
        // Between pumps the list must be empty, so a line found here came from a callback fired by
        // some other call. The message with front() is evaluated only when the check fails, that
        // is, when there is a first line to show. Clearing keeps that line out of this pump's
        // result.
        EXPECT_TRUE(fired.empty()) << "a callback fired outside pump(): " << fired.front();
        fired.clear();
        ads->pump(seconds);
        return std::exchange(fired, {});
    }

    void record(const std::string& line) { fired.push_back(line); }

    // An interval of 0 means a single load, so tests that jump far ahead in time see no reloads
    // among their events.
    static AdNetworkConfig noRefresh() {
        AdNetworkConfig config;
        config.bannerRefreshSeconds = 0;
        return config;
    }

    mb::Log log;
    std::unique_ptr<SimulatedAdNetwork> ads;
    Events fired;
};

TEST_F(SimulatedAdNetworkTest, CallbacksFireOnlyFromPumpInTheOrderTheyBecameDue) {
    start(noRefresh());
    ads->createBanner("B", BannerPosition::BottomCenter);  // waits for the network to be ready
    ads->initialize();
    // Ready is due 0.5 s after initialize and a load takes another 0.5 s, so what starts at 0.5
    // arrives at 1.0.
    EXPECT_EQ(pumpAt(0.25), Events{});
    EXPECT_EQ(pumpAt(0.5), Events{"initialized"});

    ads->loadInterstitial("I2");
    ads->loadInterstitial("I1");
    // A failing show has no loading time: it is due at 0.5, ahead of the two loads due at 1.0, and
    // so comes out first.
    ads->showInterstitial("none");  // scheduled last but due first
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(pumpAt(0.75), Events{"display failed none -24"});
    // Same due time: in the order they were scheduled (the banner load started when ready).
    EXPECT_EQ(pumpAt(1.0), (Events{"banner loaded B", "loaded I2", "loaded I1"}));

    // What a handler starts is delivered by a later pump, never by the one running it.
    ads->onInterstitialDisplayed.add([this](const std::string&) { ads->closeInterstitial(); });
    ads->showInterstitial("I1");
    // The second pump passes the same time again. The hidden event needs another pump, not a later
    // time.
    EXPECT_EQ(pumpAt(1.25), Events{"displayed I1"});
    EXPECT_EQ(pumpAt(1.25), Events{"hidden I1"});
}

TEST_F(SimulatedAdNetworkTest, ReadyComesTheDelayAfterInitializeCountedFromTheLatestPump) {
    AdNetworkConfig config;
    config.readyDelaySeconds = 2.0;
    start(config);
    // The argument is a point in time, not a step: initialize after the pump at 10.0 plus a delay
    // of 2 s gives 12.0, and 11.75 is still too early.
    EXPECT_EQ(pumpAt(10.0), Events{});
    ads->initialize();
    EXPECT_EQ(pumpAt(11.75), Events{});
    EXPECT_FALSE(ads->isReady());
    EXPECT_EQ(pumpAt(12.0), Events{"initialized"});
    EXPECT_TRUE(ads->isReady());
    // A repeated initialize starts nothing new, so "initialized" does not come a second time.
    ads->initialize();
    EXPECT_EQ(pumpAt(100.0), Events{});
}

TEST_F(SimulatedAdNetworkTest, NeverReadyLoadsNothingAndFailsRequests) {
    AdNetworkConfig config;
    config.neverReady = true;
    start(config);
    ads->createBanner("B", BannerPosition::BottomCenter);
    ads->initialize();
    EXPECT_EQ(pumpAt(1000.0), Events{});
    EXPECT_FALSE(ads->isReady());
    EXPECT_FALSE(ads->screen().bannerLoaded);

    // On a network that is not ready a load fails with -1 and a show with -24, both at the next
    // pump even though its time is still 1000. The banner created above gets no answer at all; it
    // goes on waiting.
    ads->loadInterstitial("I");
    ads->showInterstitial("I");
    EXPECT_EQ(pumpAt(1000.0), (Events{"load failed I -1", "display failed I -24"}));
    EXPECT_FALSE(ads->isInterstitialReady("I"));
}

TEST_F(SimulatedAdNetworkTest, FillDecidesEveryLoadAndFailuresCarryTheConfiguredCode) {
    struct Case {
        AdOutcome fill;
        Events expected;
    };
    // A chance of 0 and one of 1 must act exactly like never and always. The configured code
    // reaches the handler unchanged, whether positive or negative.
    const Case cases[] = {
        {AdOutcome::always(), {"banner loaded B", "loaded I"}},
        {AdOutcome::never(204), {"banner failed B 204", "load failed I 204"}},
        {AdOutcome::never(-1009), {"banner failed B -1009", "load failed I -1009"}},
        {AdOutcome::chance(0.0, 7), {"banner failed B 7", "load failed I 7"}},
        {AdOutcome::chance(1.0, 7), {"banner loaded B", "loaded I"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.front());
        AdNetworkConfig config = noRefresh();
        config.bannerFill = c.fill;
        config.interstitialFill = c.fill;
        start(config);
        ads->initialize();
        // Makes the network ready first; the "initialized" line is then dropped so that the
        // comparison below sees load results alone.
        ads->pump(0.5);
        fired.clear();
        ads->createBanner("B", BannerPosition::BottomCenter);
        ads->loadInterstitial("I");
        EXPECT_EQ(pumpAt(1.0), c.expected);
        const bool fills = c.expected.front() == "banner loaded B";
        EXPECT_EQ(ads->screen().bannerLoaded, fills);
        EXPECT_EQ(ads->isInterstitialReady("I"), fills);
    }
}

// Loads `count` interstitials at once with the given fill chance; true where one loaded.
std::vector<bool> loadMany(std::uint64_t seed, int count, double chance) {
    AdNetworkConfig config;
    // With both delays at 0 everything is due at time 0: the first pump makes the network ready,
    // the second delivers the loads. Callbacks due together come in the order they were scheduled,
    // so entry 5 of the result belongs to "unit5".
    config.readyDelaySeconds = 0;
    config.loadLatencySeconds = 0;
    config.interstitialFill = AdOutcome::chance(chance, 204);
    SimulatedAdNetwork ads(config, seed);
    ads.setRequestConfiguration(mb::AdRequestConfiguration{});
    std::vector<bool> results;
    ads.onInterstitialLoaded.add([&](const std::string&) { results.push_back(true); });
    ads.onInterstitialLoadFailed.add(
        [&](const std::string&, std::int32_t) { results.push_back(false); });
    ads.initialize();
    ads.pump(0);
    for (int i = 0; i < count; ++i) ads.loadInterstitial("unit" + std::to_string(i));
    ads.pump(0);
    return results;
}

TEST(SimulatedAdNetworkChance, RepeatsForASeedAndMatchesTheChanceOverManyLoads) {
    const std::vector<bool> first = loadMany(42, 4000, 0.3);
    ASSERT_EQ(first.size(), 4000u);
    EXPECT_EQ(loadMany(42, 4000, 0.3), first);
    EXPECT_NE(loadMany(43, 4000, 0.3), first);
    const double filled = static_cast<double>(std::count(first.begin(), first.end(), true));
    // For 4000 draws at 0.3 the standard deviation of the share is about 0.007, so 0.04 leaves
    // more than five of them. The seed is fixed, so the result does not change from run to run.
    EXPECT_NEAR(filled / 4000, 0.3, 0.04);
}

TEST_F(SimulatedAdNetworkTest, InterstitialStaysUpFromDisplayedUntilClosed) {
    start(noRefresh());
    ads->initialize();
    ads->pump(0.5);
    fired.clear();
    ads->loadInterstitial("I");
    // A load on its way does not count: the unit is ready only once the loaded callback has been
    // delivered.
    EXPECT_FALSE(ads->isInterstitialReady("I"));
    EXPECT_EQ(pumpAt(1.0), Events{"loaded I"});
    EXPECT_TRUE(ads->isInterstitialReady("I"));

    ads->showInterstitial("I");
    // show takes the loaded ad at once, while the screen changes only with the displayed event. In
    // between, the unit is neither ready nor showing.
    EXPECT_FALSE(ads->isInterstitialReady("I"));
    EXPECT_FALSE(ads->screen().interstitialShowing);
    EXPECT_EQ(pumpAt(1.25), Events{"displayed I"});
    EXPECT_TRUE(ads->screen().interstitialShowing);
    EXPECT_EQ(ads->screen().interstitialAdUnit, "I");
    // No auto-close time is configured here, so the ad is still up almost 500 seconds later.
    EXPECT_EQ(pumpAt(500.0), Events{});
    EXPECT_TRUE(ads->screen().interstitialShowing);

    ads->closeInterstitial();
    // Closing is a request as well: the screen changes together with the hidden callback in the
    // next pump.
    EXPECT_TRUE(ads->screen().interstitialShowing);
    EXPECT_EQ(pumpAt(500.25), Events{"hidden I"});
    EXPECT_FALSE(ads->screen().interstitialShowing);

    ads->showInterstitial("I");  // the shown ad was used up
    EXPECT_EQ(pumpAt(500.5), Events{"display failed I -24"});
}

TEST_F(SimulatedAdNetworkTest, ShowFailsWhenNotReadyOrWhileAnotherIsUp) {
    start(noRefresh());
    ads->initialize();
    ads->showInterstitial("I");  // before ready
    // The failed show is due at 0 and ready at 0.5. One pump delivers both, sorted by due time.
    EXPECT_EQ(pumpAt(0.5), (Events{"display failed I -24", "initialized"}));
    ads->loadInterstitial("I");
    ads->loadInterstitial("J");
    ads->pump(1.0);
    fired.clear();

    ads->showInterstitial("I");
    ads->showInterstitial("J");  // I is about to go up
    EXPECT_EQ(pumpAt(1.25), (Events{"displayed I", "display failed J -23"}));
    EXPECT_TRUE(ads->isInterstitialReady("J"));
}

TEST_F(SimulatedAdNetworkTest, ConfiguredDisplayFailureUsesTheAdUp) {
    AdNetworkConfig config = noRefresh();
    config.interstitialDisplay = AdOutcome::never(-4205);
    start(config);
    ads->initialize();
    ads->pump(0.5);
    ads->loadInterstitial("I");
    ads->pump(1.0);
    fired.clear();
    ads->showInterstitial("I");
    // The failure arrives with the configured code in place of "displayed", and the ad counts as
    // spent: the unit is no longer ready afterwards.
    EXPECT_EQ(pumpAt(1.25), Events{"display failed I -4205"});
    EXPECT_FALSE(ads->screen().interstitialShowing);
    EXPECT_FALSE(ads->isInterstitialReady("I"));
}

TEST_F(SimulatedAdNetworkTest, AutoCloseHidesTheInterstitialOnceAfterItsTime) {
    AdNetworkConfig config = noRefresh();
    config.autoCloseSeconds = 5;
    start(config);
    ads->initialize();
    ads->pump(0.5);
    ads->loadInterstitial("I");
    ads->pump(1.0);
    ads->showInterstitial("I");
    fired.clear();
    // Auto-close counts from the time the display was due, 1.0, and not from the pump that
    // reported it at 1.25. So the ad goes at 1.0 + 5 = 6.0, and 5.75 is too early.
    EXPECT_EQ(pumpAt(1.25), Events{"displayed I"});  // due when shown, at 1.0
    EXPECT_EQ(pumpAt(5.75), Events{});
    EXPECT_EQ(pumpAt(6.0), Events{"hidden I"});
    EXPECT_FALSE(ads->screen().interstitialShowing);

    // Closed by hand first: the auto-close does not hide it a second time.
    ads->loadInterstitial("I");
    ads->pump(6.5);
    ads->showInterstitial("I");
    ads->pump(7.0);
    // This display was due at 6.5, which puts its auto-close at 11.5. The pump at 20.0 passes that
    // time and must bring no second "hidden I".
    ads->closeInterstitial();
    fired.clear();
    EXPECT_EQ(pumpAt(7.5), Events{"hidden I"});
    EXPECT_EQ(pumpAt(20.0), Events{});
}

TEST_F(SimulatedAdNetworkTest, BannerReloadsEveryIntervalWhetherShownOrHidden) {
    AdNetworkConfig config;
    config.bannerRefreshSeconds = 30;
    start(config);
    ads->initialize();
    ads->createBanner("B", BannerPosition::BottomCenter);
    EXPECT_TRUE(ads->screen().bannerCreated);
    EXPECT_FALSE(ads->screen().bannerVisible);
    // Visibility is a switch of its own: it can be turned on before the banner has loaded, and
    // turning it off later does not stop the reloads.
    ads->showBanner("B");
    EXPECT_TRUE(ads->screen().bannerVisible);
    EXPECT_EQ(pumpAt(0.5), Events{"initialized"});
    EXPECT_EQ(pumpAt(1.0), Events{"banner loaded B"});

    ads->hideBanner("B");
    EXPECT_FALSE(ads->screen().bannerVisible);
    // The interval runs from the last finished load: 1.0 + 30 = 31.0 starts the reload, and 0.5 s
    // of loading brings it in at 31.5. The next round gives 61.5 and 62.0 in the same way.
    EXPECT_EQ(pumpAt(31.25), Events{});  // the reload started at 31.0, however late it was seen
    EXPECT_EQ(pumpAt(31.5), Events{"banner loaded B"});
    EXPECT_EQ(pumpAt(61.5), Events{});
    EXPECT_EQ(pumpAt(62.0), Events{"banner loaded B"});
}

TEST_F(SimulatedAdNetworkTest, BannerWithoutRefreshLoadsOnce) {
    start(noRefresh());
    ads->initialize();
    ads->createBanner("B", BannerPosition::BottomCenter);
    // Ready was due at 0.5 but seen at 1.0; the load counts from 0.5, so the next pump has it.
    EXPECT_EQ(pumpAt(1.0), Events{"initialized"});
    EXPECT_EQ(pumpAt(1.0), Events{"banner loaded B"});
    // With the refresh off, no reload follows the first load even after 1000 seconds.
    EXPECT_EQ(pumpAt(1000.0), Events{});
}

TEST_F(SimulatedAdNetworkTest, HandlerAddedAfterReadyIsCalledOnceAtTheNextPump) {
    start(noRefresh());
    ads->initialize();
    EXPECT_EQ(pumpAt(0.5), Events{"initialized"});

    // Three pumps at the same time follow. The first calls the late handler, which adds the inner
    // one; the second calls the inner one; the third must call neither again.
    int late = 0, later = 0;
    ads->onInitialized.add([&](const std::string&) {
        ++late;
        ads->onInitialized.add([&](const std::string&) { ++later; });
    });
    EXPECT_EQ(late, 0);
    ads->pump(0.5);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(later, 0);  // added by a handler: waits for the next pump
    ads->pump(0.5);
    ads->pump(0.5);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(later, 1);
}

TEST_F(SimulatedAdNetworkTest, MisuseIsIgnoredWithOneLineThatNeverShowsTheKey) {
    start(noRefresh());
    ads->setSdkKey("the-secret-sdk-key");
    ads->initialize();
    ads->createBanner("B", BannerPosition::BottomCenter);
    // From here four calls are misused, with one log line each: a show and a parameter for a unit
    // that has no banner, a close with no interstitial up, and a second initialize. The calls
    // before them are valid and log nothing.
    ads->showBanner("X");
    ads->setBannerExtraParameter("X", "adaptive_banner", "true");
    ads->closeInterstitial();
    ads->initialize();
    EXPECT_FALSE(ads->screen().bannerVisible);
    EXPECT_TRUE(ads->bannerExtraParameters().empty());
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0], "ads: showBanner(X): no banner was created for this ad unit");
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("the-secret-sdk-key"), std::string::npos) << line;
    }
    // The key itself was stored and can be read back; it is the log that must not hold it.
    EXPECT_EQ(ads->sdkKey(), "the-secret-sdk-key");
}

TEST_F(SimulatedAdNetworkTest, EveryRequestIsRecordedWithTheConfigurationItWasMadeUnder) {
    AdNetworkConfig config;
    config.bannerRefreshSeconds = 30;
    start(config);
    ads->createBanner("B", BannerPosition::BottomCenter);  // its load starts when ready
    ads->initialize();
    ads->pump(0.5);
    ads->loadInterstitial("I");
    ads->pump(1.0);
    ads->showInterstitial("I");
    // At 31.0 the reload only starts; its result would be due at 31.5. The fifth record below
    // therefore shows that a request is recorded when it is made, not when it is answered.
    ads->pump(31.0);  // the banner's reload
    using Kind = mb::AdRequestRecord::Kind;
    std::vector<std::pair<Kind, std::string>> seen;
    for (const mb::AdRequestRecord& r : ads->requests()) {
        seen.emplace_back(r.kind, r.adUnit);
        EXPECT_EQ(r.configuration, mb::AdRequestConfiguration{});
        EXPECT_TRUE(r.configuration->isForChildren());
        EXPECT_FALSE(r.refused);
    }
    // The banner stands here three times: created, loaded once the network is ready, and loaded
    // again by the refresh. Its creation comes first because it was recorded before initialize.
    EXPECT_EQ(seen, (std::vector<std::pair<Kind, std::string>>{{Kind::CreateBanner, "B"},
                                                               {Kind::LoadBanner, "B"},
                                                               {Kind::LoadInterstitial, "I"},
                                                               {Kind::ShowInterstitial, "I"},
                                                               {Kind::LoadBanner, "B"}}));
    EXPECT_EQ(ads->requestCount(), 5u);
    EXPECT_EQ(ads->refusedCount(), 0u);
    EXPECT_TRUE(ads->screen().bannerLoaded);
    EXPECT_TRUE(ads->screen().interstitialShowing);
    EXPECT_TRUE(log.lines().empty());
}

// A game that leaves out the configuration, or any one flag of it, gets no ad at all: every
// request is answered as a no-fill, each with one line naming the request and what is missing.
TEST_F(SimulatedAdNetworkTest, ARequestNotMarkedForAChildIsRefusedAsNoFillWithOneLine) {
    // Changes one field of the default configuration, which counts as marked for a child, so a
    // case is refused for that field alone.
    const auto with = [](auto change) {
        mb::AdRequestConfiguration c;
        change(c);
        return std::optional<mb::AdRequestConfiguration>(c);
    };
    struct Case {
        std::optional<mb::AdRequestConfiguration> audience;
        std::string why;
    };
    const Case cases[] = {
        {std::nullopt, "no request configuration was set before it"},
        {with([](auto& c) { c.childDirectedTreatment = false; }), "childDirectedTreatment is off"},
        {with([](auto& c) { c.underAgeOfConsent = false; }), "underAgeOfConsent is off"},
        {with([](auto& c) { c.nonPersonalizedAdsOnly = false; }), "nonPersonalizedAdsOnly is off"},
        {with([](auto& c) { c.maxAdContentRating = "PG"; }),
         "maxAdContentRating is \"PG\", not \"G\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The log outlives start, so the lines of the case before have to go before the lines are
        // compared and counted below.
        log.clear();
        start(noRefresh(), 1, c.audience);
        ads->initialize();
        EXPECT_EQ(pumpAt(0.5), Events{"initialized"});
        ads->createBanner("B", BannerPosition::BottomCenter);
        ads->loadInterstitial("I");
        ads->showInterstitial("I");
        // The show is answered without delay, in another pump at 0.5, while the two loads take
        // their half second up to 1.0. It fails with the no-fill code 204 and not with -24, so the
        // refusal comes before the question whether an ad is loaded.
        EXPECT_EQ(pumpAt(0.5), Events{"display failed I 204"});
        EXPECT_EQ(pumpAt(1.0), (Events{"banner failed B 204", "load failed I 204"}));
        EXPECT_FALSE(ads->screen().bannerLoaded);
        EXPECT_FALSE(ads->isInterstitialReady("I"));
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{
                      "ads refused createBanner(B): " + c.why + "; answered as no fill",
                      "ads refused banner load(B): " + c.why + "; answered as no fill",
                      "ads refused loadInterstitial(I): " + c.why + "; answered as no fill",
                      "ads refused showInterstitial(I): " + c.why + "; answered as no fill"}));
        // On a ready network createBanner makes two requests, the creation and the first load, so
        // three calls give four refusals.
        EXPECT_EQ(ads->refusedCount(), 4u);
        for (const mb::AdRequestRecord& r : ads->requests()) {
            EXPECT_TRUE(r.refused);
            // The record keeps what was in force, including an empty optional when no
            // configuration was set.
            EXPECT_EQ(r.configuration, c.audience);
        }
        // Showing and hiding the refused slot are still valid calls.
        ads->showBanner("B");
        EXPECT_TRUE(ads->screen().bannerVisible);
        EXPECT_EQ(log.lines().size(), 4u);
    }
}

TEST(AdNetworkConfig, FromModeKnowsTheRunnerPresets) {
    const auto fill = AdNetworkConfig::fromMode("fill");
    // fromMode returns an optional; ASSERT ends the test here, before an empty one could be
    // dereferenced.
    ASSERT_TRUE(fill);
    EXPECT_FALSE(fill->neverReady);
    EXPECT_EQ(fill->readyDelaySeconds, 0.5);
    EXPECT_EQ(fill->loadLatencySeconds, 0.5);
    EXPECT_EQ(fill->bannerFill.successChance, 1.0);
    EXPECT_EQ(fill->interstitialFill.successChance, 1.0);

    const auto nofill = AdNetworkConfig::fromMode("nofill");
    ASSERT_TRUE(nofill);
    EXPECT_FALSE(nofill->neverReady);
    // Both kinds of load get the same outcome, a chance of exactly 0 with code 204, so that no
    // seed can make one succeed.
    for (const AdOutcome& o : {nofill->bannerFill, nofill->interstitialFill}) {
        EXPECT_EQ(o.successChance, 0.0);
        EXPECT_EQ(o.errorCode, 204);
    }

    const auto neverReady = AdNetworkConfig::fromMode("never-ready");
    ASSERT_TRUE(neverReady);
    EXPECT_TRUE(neverReady->neverReady);

    const auto flaky = AdNetworkConfig::fromMode("flaky");
    ASSERT_TRUE(flaky);
    // Strictly between 0 and 1, so success and failure can both occur. In this preset showing an
    // ad can fail as well as loading one.
    for (const AdOutcome& o :
         {flaky->bannerFill, flaky->interstitialFill, flaky->interstitialDisplay}) {
        EXPECT_GT(o.successChance, 0.0);
        EXPECT_LT(o.successChance, 1.0);
    }

    // Mode names are case-sensitive, and an unknown one gives no configuration rather than a
    // default.
    EXPECT_FALSE(AdNetworkConfig::fromMode("Fill"));
    EXPECT_FALSE(AdNetworkConfig::fromMode(""));
}

}  // namespace
