/*
 * Runs the AdController in an engine stepped frame by frame and checks what it requests, reports,
 * logs and counts down. The scripted ad service and the analytics double append to one shared
 * timeline, so an expected list proves the order across both as well as the content. A test calls
 * open(), then usually initialize() to start the countdown, fires service callbacks by hand, and
 * empties the timeline with take() before the part it checks. Setting network before open() swaps
 * the scripted service for the simulated network, pumped at frame boundaries.
 */
#include "reporting/AdController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "EngineFixture.h"
#include "host/ports/AdService.h"
#include "host/ports/AdvertisingIdService.h"
#include "host/ports/AnalyticsClient.h"
#include "reporting/AnalyticsEvents.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kBanner = "b0b0b0b0b0b0b0b0";
const std::string kInterstitial = "1111222233334444";
// Ends in a marker word that the last test searches the log for, so a logged key would be noticed.
const std::string kSdkKey = std::string(80, 'k') + "SECRET";

// An ad service whose callbacks the test fires by hand between frames, where the service's pump
// would fire them. Every call the controller makes is written to the timeline.
class ScriptedAds : public mb::AdService {
public:
    explicit ScriptedAds(Lines& timeline) : timeline_(timeline) {}

    void setSdkKey(const std::string& key) override {
        sdkKey = key;
        note("setSdkKey");
    }
    // Stored without a timeline line, so the expected lists don't mention it; the configuration
    // test reads the stored value instead.
    void setRequestConfiguration(const mb::AdRequestConfiguration& c) override {
        configuration = c;
    }
    const std::optional<mb::AdRequestConfiguration>& requestConfiguration() const override {
        return configuration;
    }
    void initialize() override {
        // A copy of what was set by this moment. It stays empty if the configuration comes after
        // initialize(), which is how a test can prove the order.
        configurationAtInitialize = configuration;
        note("initialize");
    }
    void createBanner(const std::string& unit, mb::BannerPosition) override {
        note("createBanner " + unit + " bottom centre");
    }
    void setBannerExtraParameter(const std::string& unit, const std::string& key,
                                 const std::string& value) override {
        note("setBannerExtraParameter " + unit + " " + key + "=" + value);
    }
    void setBannerBackgroundColor(const std::string& unit, mb::Color c) override {
        // std::to_string() writes floating-point values with six decimals, hence "0.000000" and
        // "1.000000" in the expected line.
        note("setBannerBackgroundColor " + unit + " " + std::to_string(c.r) + " " +
             std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a));
    }
    void showBanner(const std::string& unit) override { note("showBanner " + unit); }
    void hideBanner(const std::string& unit) override { note("hideBanner " + unit); }
    void loadInterstitial(const std::string& unit) override { note("loadInterstitial " + unit); }
    bool isInterstitialReady(const std::string& unit) override {
        // An empty readyUnit means that nothing is ready, even if the controller were to ask about
        // an empty unit name.
        return !readyUnit.empty() && unit == readyUnit;
    }
    void showInterstitial(const std::string& unit) override { note("showInterstitial " + unit); }
    void closeInterstitial() override {}
    void pump(double) override {}
    const mb::AdScreenState& screen() const override { return screen_; }

    std::string sdkKey;
    std::string readyUnit;  // the unit that has an interstitial ready, if any
    std::optional<mb::AdRequestConfiguration> configuration;
    std::optional<mb::AdRequestConfiguration> configurationAtInitialize;

private:
    void note(const std::string& line) { timeline_.push_back(line); }
    Lines& timeline_;
    mb::AdScreenState screen_;
};

// Tries string, then bool, and takes what is left as a 32-bit integer; std::get throws if the
// variant holds something else, so a new value type needs a branch here.
std::string text(const mb::AnalyticsValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return std::to_string(std::get<std::int32_t>(v));
}

// Writes each reported event, with its parameters in order, to the timeline.
class TimelineAnalytics : public mb::AnalyticsClient {
public:
    explicit TimelineAnalytics(Lines& timeline) : timeline_(timeline) {}
    void reportEvent(const std::string& name, const mb::AnalyticsParams& params) override {
        std::string line = name;
        for (const auto& [key, value] : params) line += " " + key + "=" + text(value);
        timeline_.push_back(line);
    }
    void sendBufferedEvents() override {}
    void dropQueued() override {}

private:
    Lines& timeline_;
};

// Builds the line TimelineAnalytics writes for an ad event. The parameters stand in the order they
// are reported in, so a changed order fails the comparison too.
std::string adEvent(const std::string& name, const std::string& adType, const std::string& result,
                    bool connection) {
    return name + " ad_type=" + adType + " placement=continue_play result=" + result +
           " connection=" + (connection ? "true" : "false");
}

// Holds the callbacks of requests until the test calls answer(), so an answer can come at a chosen
// moment or not at all.
class ScriptedAdvertisingId : public mb::AdvertisingIdService {
public:
    void request(Done done) override { waiting.push_back(std::move(done)); }
    void pump(double) override {}
    void answer(const std::string& id, bool trackingEnabled, const std::string& error) {
        // The list is emptied before the callbacks run, so each is answered once and a request
        // made from inside one waits for the next answer.
        for (const Done& done : std::exchange(waiting, {})) done(id, trackingEnabled, error);
    }
    std::vector<Done> waiting;
};

class AdControllerTest : public EngineTest {
protected:
    ~AdControllerTest() override { engine.reset(); }  // before the services it points at

    // Opens a scene with the controller (on the object "Ads") and the analytics reporter, and
    // runs its first frame.
    void open(int period, int initial = 0, const std::string& scene = "MainScene",
              double fps = 60) {
        // The ad units and key have to be configured, and the services put into devices, before
        // the engine and scene are made, because the controller already calls the service in the
        // frame run below.
        mb::BuildConfig config;
        config.sdkKey = kSdkKey;
        config.bannerAdUnitId = kBanner;
        config.interstitialAdUnitId = kInterstitial;
        mb::AdController::configure(config);
        // The two pointers are of unrelated classes, so one is cast to their common base to give
        // the conditional a type.
        devices.ads = network ? static_cast<mb::AdService*>(network.get()) : &ads;
        devices.analytics = &analytics;
        devices.advertisingId = &ids;
        makeEngine(fps);
        // Only the simulated network needs pumping; the scripted service's callbacks are fired by
        // the tests themselves.
        if (network) engine->addFrameBoundaryHook([this](double t) { network->pump(t); });
        loadScene(R"({"objects":[
            {"name":"Ads","components":[{"type":"AdController","timerValuePerinterestial":)" +
                      std::to_string(period) + R"(,"timerValue":)" + std::to_string(initial) +
                      R"(}]},
            {"name":"Analytics","components":[{"type":"AnalyticsEvents"}]}]})",
                  scene);
        frames(1);
    }

    // The service reports that it is ready; the countdown starts in the next frame.
    void initialize() {
        // Fires the service's callback directly. Banner and interstitial are requested within this
        // call; the frame after it makes the first tick, so a period of 60 stands at 59 on return.
        ads.onInitialized("{}");
        frames(1);
    }

    void switchTo(const std::string& scene) { loadScene(R"({"objects":[]})", scene); }

    int countdown() { return mb::AdController::instance->timerValue; }
    mb::AdController& controller() { return *mb::AdController::instance; }
    // Returns the lines gathered since the last call and leaves the timeline empty, so that each
    // expectation covers just the steps after it.
    Lines take() { return std::exchange(timeline, {}); }
    // Needs at least one line in the log, since back() of an empty vector is undefined.
    const std::string& lastLogLine() { return engine->log().lines().back(); }

    // Runs frames until the controller requests an interstitial; the seconds that took, or -1.
    double secondsUntilLoad(double limit = 5000) {
        const std::string load = "loadInterstitial " + kInterstitial;
        for (int n = 1; n * engine->fixedStep() <= limit; ++n) {
            // Looks just at the lines this step added, so a load requested before the call isn't
            // mistaken for the awaited one. At 10 frames a second a load in the 20th step gives 2
            // seconds.
            const std::size_t before = timeline.size();
            engine->step();
            for (std::size_t i = before; i < timeline.size(); ++i)
                if (timeline[i] == load) return n * engine->fixedStep();
        }
        return -1;
    }

    // Declared before ads and analytics, which keep references to it, so that it is destroyed
    // after them.
    Lines timeline;
    ScriptedAds ads{timeline};
    TimelineAnalytics analytics{timeline};
    ScriptedAdvertisingId ids;
    std::unique_ptr<mb::SimulatedAdNetwork> network;  // used instead of ads when set
};

TEST_F(AdControllerTest, ServiceThatNeverGetsReadySetsUpNothingAndNeverStartsTheCountdown) {
    // The starting value 7 differs from the period 60, so the check below can tell an untouched
    // countdown from one that was reset.
    open(60, 7);
    seconds(120);
    EXPECT_EQ(take(), (Lines{"setSdkKey", "initialize"}));
    EXPECT_EQ(ads.sdkKey, kSdkKey);
    EXPECT_EQ(countdown(), 7);

    // The menu finds nothing ready: only the log line, no event and no load request.
    controller().ShowInterstitial();
    EXPECT_EQ(lastLogLine(), "Adsis interestial readyFalse");
    EXPECT_EQ(take(), Lines{});
}

TEST_F(AdControllerTest, ReadyServiceGetsTheBannerThenAnInterstitialThenTheCountdownStarts) {
    open(60, 7);
    // Drops the key and initialize lines of the opening, leaving what the ready callback causes.
    take();
    ads.onInitialized("{}");
    EXPECT_EQ(take(),
              (Lines{"createBanner " + kBanner + " bottom centre",
                     "setBannerExtraParameter " + kBanner + " adaptive_banner=true",
                     "setBannerBackgroundColor " + kBanner + " 0.000000 0.000000 0.000000 1.000000",
                     "hideBanner " + kBanner, "loadInterstitial " + kInterstitial}));
    EXPECT_EQ(countdown(), 60);  // the load request sets the period
    frames(1);
    EXPECT_EQ(countdown(), 59);  // the first tick comes at once
}

TEST_F(AdControllerTest, CountdownTicksEachRealSecondAndHoldsAtZeroUntilReset) {
    open(60);
    initialize();
    engine->setTimeScale(0);  // real seconds: a paused game keeps counting
    EXPECT_EQ(countdown(), 59);
    // The tick in initialize() left 59, so 58 more bring it to 1 and the next falls at 59 seconds.
    // The half second puts this check between two ticks.
    seconds(58.5);
    EXPECT_EQ(countdown(), 1);
    seconds(0.5);
    EXPECT_EQ(countdown(), 0);
    seconds(120);
    EXPECT_EQ(countdown(), 0);

    // A due countdown with nothing ready: nothing is sent or requested and it stays due.
    take();
    controller().ShowInterstitial();
    EXPECT_EQ(take(), Lines{});
    EXPECT_EQ(countdown(), 0);

    // Closing requests the next interstitial, and that request resets the countdown to 60; the
    // ticks then go on, ten of them in ten seconds.
    ads.onInterstitialHidden(kInterstitial);
    EXPECT_EQ(countdown(), 60);
    seconds(10);
    EXPECT_EQ(countdown(), 50);
}

TEST_F(AdControllerTest, DelayedRetryRestartsTheCountdown) {
    open(60);
    initialize();
    seconds(10);
    // One tick in initialize() and ten since: 60 - 1 - 10 = 49.
    EXPECT_EQ(countdown(), 49);
    ads.onInterstitialLoadFailed(kInterstitial, 204);
    EXPECT_NEAR(secondsUntilLoad(), 2, 1e-6);
    // The failure itself doesn't reset the countdown here; the load request sent two seconds later
    // does, and the helper returns in that very frame, before a further tick.
    EXPECT_EQ(countdown(), 60);
}

TEST_F(AdControllerTest, RetryDelayDoublesWithoutLimitAndStartsOverAfterASuccess) {
    // Ten frames a second keep the test short: the ten waits at the end add up to 2 + 4 + ... +
    // 1024 = 2046 seconds, about 20,000 steps instead of 120,000 at 60.
    open(60, 0, "MainScene", 10);
    initialize();
    auto failThenWait = [&] {
        ads.onInterstitialLoadFailed(kInterstitial, 204);
        return secondsUntilLoad();
    };
    for (double expected : {2.0, 4.0, 8.0}) EXPECT_NEAR(failThenWait(), expected, 1e-6);
    // A success clears the count of failures, so the next delay is 2 seconds again and not 16.
    ads.onInterstitialLoaded(kInterstitial);
    for (int failure = 1; failure <= 10; ++failure)
        EXPECT_NEAR(failThenWait(), std::pow(2.0, failure), 1e-6) << "failure " << failure;
}

TEST_F(AdControllerTest, CountdownDueInACategorySceneWaitsForTheMainMenu) {
    // The period of 3 is short enough to run out inside the category scene: one tick in
    // initialize(), two in the seconds after.
    open(3, 0, "Piano");
    initialize();
    EXPECT_EQ(countdown(), 2);
    seconds(2);
    EXPECT_EQ(countdown(), 0);
    seconds(30);
    EXPECT_EQ(countdown(), 0);

    // Reset away from the menu, it does not count on before the menu is the current scene.
    ads.onInterstitialHidden(kInterstitial);
    seconds(10);
    EXPECT_EQ(countdown(), 3);

    switchTo("MainScene");
    // Three ticks are due over the 3.5 seconds in the menu. One has passed at 1.5 seconds and all
    // three at 3.5, so both checks fall away from a tick.
    seconds(1.5);
    EXPECT_EQ(countdown(), 2);
    seconds(2);
    EXPECT_EQ(countdown(), 0);
    EXPECT_TRUE(mb::AdController::instance);  // survived both scene loads
}

TEST_F(AdControllerTest, PeriodOfZeroOrLessStaysDueAndEveryMenuOpeningShowsAReadyOne) {
    // Each period gets a newly opened scene. A load request sets the countdown to the period
    // itself, so the starting 9 gives way to 0 or -5, which is already due and isn't counted
    // further down.
    for (int period : {0, -5}) {
        SCOPED_TRACE(period);
        open(period, 9);
        initialize();
        seconds(5);
        EXPECT_EQ(countdown(), period);
        ads.readyUnit = kInterstitial;
        // The second round shows that closing an interstitial doesn't make the menu wait: the
        // reset brings back a value that is due.
        for (int opening = 0; opening < 2; ++opening) {
            take();
            controller().ShowInterstitial();
            EXPECT_EQ(take(),
                      (Lines{adEvent("video_ads_available", "interstitial", "success", true),
                             "showInterstitial " + kInterstitial}));
            ads.onInterstitialHidden(kInterstitial);
            seconds(5);
            EXPECT_EQ(countdown(), period);
        }
    }
}

TEST_F(AdControllerTest, ShownAndClosedInterstitialReportsInOrderThenLoadsTheNext) {
    open(60);
    initialize();
    ads.onInterstitialLoaded(kInterstitial);
    // 59 ticks after the one in initialize() make the countdown due, which a shown interstitial
    // needs besides a ready unit.
    seconds(59);
    ASSERT_EQ(countdown(), 0);

    ads.readyUnit = kInterstitial;
    take();
    controller().ShowInterstitial();
    ads.onInterstitialDisplayed(kInterstitial);
    // The shown interstitial is used up, so the service has none ready when its closing is
    // reported.
    ads.readyUnit.clear();
    ads.onInterstitialHidden(kInterstitial);
    // The next load is requested before the "watched" event is sent; swapping the two in the
    // controller would fail here.
    EXPECT_EQ(take(), (Lines{adEvent("video_ads_available", "interstitial", "success", true),
                             "showInterstitial " + kInterstitial,
                             adEvent("video_ads_started", "interstitial", "start", true),
                             "loadInterstitial " + kInterstitial,
                             adEvent("video_ads_watch", "interstitial", "watched", true)}));
    EXPECT_EQ(countdown(), 60);
    seconds(1);
    EXPECT_EQ(countdown(), 59);
}

TEST_F(AdControllerTest, DisplayFailureReportsNotAvailableAndReloadsAtOnce) {
    open(60);
    initialize();
    // Brings the countdown to 39, so that the 60 at the end can come only from a reset.
    seconds(20);
    // The connection parameter follows the engine's reachability, so the event below must say
    // false.
    engine->setReachability(mb::Reachability::NotReachable);
    take();
    ads.onInterstitialDisplayFailed(kInterstitial, -4205);
    EXPECT_EQ(take(), (Lines{adEvent("video_ads_available", "interstitial", "not_available", false),
                             "loadInterstitial " + kInterstitial}));
    EXPECT_EQ(countdown(), 60);
}

TEST_F(AdControllerTest, EveryBannerLoadShowsTheBannerAndIsReportedWhileFailuresAreNot) {
    open(60);
    initialize();
    take();
    // Two loads show that a reloaded banner is shown and reported again, not just the first one.
    for (int load = 0; load < 2; ++load) {
        ads.onBannerLoaded(kBanner);
        EXPECT_EQ(take(), (Lines{"showBanner " + kBanner,
                                 adEvent("video_ads_watch", "banner", "watched", true)}));
    }
    ads.onBannerLoadFailed(kBanner, 204);
    EXPECT_EQ(take(), Lines{});
}

TEST_F(AdControllerTest, LogLinesReadExactly) {
    open(60);
    initialize();
    // The texts are compared character by character, doubled spaces and missing separators
    // included: code 204 directly after "value 2=" gives "value 2=204".
    const struct {
        std::function<void()> fire;
        std::string line;
    } cases[] = {
        {[&] { ads.onBannerLoaded(kBanner); }, kBanner + "Banner is Loaded"},
        {[&] { ads.onBannerLoadFailed(kBanner, 204); },
         kBanner + "Banner  fail to Loadvalue 2=204"},
        {[&] { ads.onInterstitialLoaded(kInterstitial); }, "Ads interestial Ready"},
        {[&] { ads.onInterstitialLoadFailed(kInterstitial, -1); },
         "Ads Interestial Ad Load Failederrorcode-1"},
        {[&] { ads.onInterstitialDisplayFailed(kInterstitial, -4205); },
         "Ads Interestial Ad Load Failed to Displayerrorcode-4205"},
        {[&] {
             // Made ready just for this case, which gives "True"; the test with nothing ready
             // covers "False".
             ads.readyUnit = kInterstitial;
             controller().ShowInterstitial();
         },
         "Adsis interestial readyTrue"},
    };
    for (const auto& c : cases) {
        const std::size_t before = engine->log().lines().size();
        c.fire();
        // Asserts exactly one new line, so an extra message fails as well. No frames run between
        // the cases, so the retry after a failed load can't add lines of its own.
        ASSERT_EQ(engine->log().lines().size(), before + 1) << c.line;
        EXPECT_EQ(lastLogLine(), c.line);
    }
}

TEST_F(AdControllerTest, AdvertisingIdAnswerIsLogged) {
    const struct {
        std::string id;
        bool tracking;
        std::string error;
        std::string line;
    } cases[] = {
        {"3f2504e0-4f89-41d3-9a0c-0305e82c3301", true, "",
         "advertisingId 3f2504e0-4f89-41d3-9a0c-0305e82c3301 True "},
        {"", false, "tracking is limited", "advertisingId  False tracking is limited"},
    };
    for (const auto& c : cases) {
        // Opening the scene sends one request. The answer empties the waiting list, so the second
        // round finds one again and not two.
        open(60);
        ASSERT_EQ(ids.waiting.size(), 1u);
        ids.answer(c.id, c.tracking, c.error);
        EXPECT_EQ(lastLogLine(), c.line);
    }
}

// The service hears that its requests are for a child before it starts, so that even its first
// request carries the flags.
TEST_F(AdControllerTest, TheChildDirectedConfigurationIsSetBeforeTheServiceStarts) {
    open(60);
    ASSERT_TRUE(ads.configurationAtInitialize);
    // Compares with a default-made configuration, while the checks below pin its values; a changed
    // default would pass here but fail there.
    EXPECT_EQ(*ads.configurationAtInitialize, mb::AdRequestConfiguration{});
    EXPECT_TRUE(ads.configurationAtInitialize->childDirectedTreatment);
    EXPECT_TRUE(ads.configurationAtInitialize->underAgeOfConsent);
    EXPECT_TRUE(ads.configurationAtInitialize->nonPersonalizedAdsOnly);
    EXPECT_EQ(ads.configurationAtInitialize->maxAdContentRating, "G");
}

TEST_F(AdControllerTest, EveryRequestOfTheFlowOnTheSimulatedNetworkIsMarkedForAChild) {
    // Must be set before open(), which chooses the service and adds the pump hook by it. The
    // default settings keep the banner reloading, unlike in the next test.
    network = std::make_unique<mb::SimulatedAdNetwork>(mb::AdNetworkConfig{}, 1);
    open(60);
    seconds(61);
    controller().ShowInterstitial();
    // One frame lets the network be pumped after the show request, so that there is an open
    // interstitial to close.
    frames(1);
    network->closeInterstitial();
    seconds(30);  // the next interstitial and a banner reload
    using Kind = mb::AdRequestRecord::Kind;
    std::vector<Kind> kinds;
    for (const mb::AdRequestRecord& r : network->requests()) {
        kinds.push_back(r.kind);
        EXPECT_TRUE(r.configuration && r.configuration->isForChildren());
    }
    // In order of time: the banner and first interstitial, a banner reload during the wait, the
    // show, the load that follows closing, and a second reload in the last 30 seconds.
    EXPECT_EQ(kinds,
              (std::vector<Kind>{Kind::CreateBanner, Kind::LoadBanner, Kind::LoadInterstitial,
                                 Kind::LoadBanner, Kind::ShowInterstitial, Kind::LoadInterstitial,
                                 Kind::LoadBanner}));
    EXPECT_EQ(network->refusedCount(), 0u);
}

TEST_F(AdControllerTest, RunsTheWholeFlowOnTheSimulatedNetwork) {
    mb::AdNetworkConfig config;
    // Turns banner reloading off, so the list of events at the end holds a single banner line
    // despite more than a minute of play.
    config.bannerRefreshSeconds = 0;
    network = std::make_unique<mb::SimulatedAdNetwork>(config, 1);
    open(60);
    seconds(2);  // ready after 0.5 s, both loads done 0.5 s later
    const mb::AdScreenState& screen = network->screen();
    EXPECT_TRUE(screen.bannerVisible);
    EXPECT_EQ(screen.bannerAdUnit, kBanner);
    EXPECT_EQ(network->bannerExtraParameters().at("adaptive_banner"), "true");
    EXPECT_EQ(network->sdkKey(), kSdkKey);
    EXPECT_TRUE(controller().IsInterstitialReady());

    // The service was ready after half a second, so the 62 seconds played by now are more than the
    // countdown of 60 needs.
    seconds(60);
    ASSERT_EQ(countdown(), 0);
    controller().ShowInterstitial();
    frames(1);
    EXPECT_TRUE(screen.interstitialShowing);
    network->closeInterstitial();
    seconds(1);
    EXPECT_FALSE(screen.interstitialShowing);
    EXPECT_TRUE(controller().IsInterstitialReady());  // the next one has loaded
    // The reset on closing is followed by a single tick in the second played since.
    EXPECT_EQ(countdown(), 60 - 1);

    // Only analytics events appear, because the simulated network stands in for the scripted
    // service that writes request lines to the timeline.
    EXPECT_EQ(take(), (Lines{adEvent("video_ads_watch", "banner", "watched", true),
                             adEvent("video_ads_available", "interstitial", "success", true),
                             adEvent("video_ads_started", "interstitial", "start", true),
                             adEvent("video_ads_watch", "interstitial", "watched", true)}));
    const Lines& log = engine->log().lines();
    // One line for the interstitial that was shown and one for its successor.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Ads interestial Ready"), 2);
    for (const std::string& line : log) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

}  // namespace
