/*
 * Connects the ad service's events to the interstitial countdown and the analytics reports. awake
 * hands over the key and the request settings and then starts the service; start adds the listener
 * that, once the service is ready, sets up both ad units and raises SDK_initialized, for which the
 * countdown's sequence waits. After that the handlers keep the cycle going: a failed,
 * undisplayable or closed interstitial leads to the next load, and a load request sets timerValue
 * back to the full period. The countdown itself shows nothing; ShowInterstitial has to be called
 * for that.
 */
#include "reporting/AdController.h"

#include <cmath>

#include "host/core/Engine.h"
#include "host/ports/AdService.h"
#include "host/ports/AdvertisingIdService.h"
#include "reporting/AnalyticsEvents.h"
#include "vocabulary/Instance.h"
#include "vocabulary/SceneCatalogue.h"

namespace mb {

namespace {

const std::string kPlacement = "continue_play";

const char* trueFalse(bool value) {
    return value ? "True" : "False";
}

// The service keeps its handlers for the whole run; a handler whose controller is gone does
// nothing.
template <class... Args>
auto whileAlive(AdController* self, void (AdController::*handler)(Args...)) {
    // Holds a Ref instead of the raw pointer and looks it up at each call, as self would dangle
    // once the controller is destroyed. Args follows from the handler's signature, so handlers
    // with and without an error code both fit.
    return [controller = refTo(self), handler](Args... args) {
        if (AdController* c = controller.get()) (c->*handler)(args...);
    };
}

}  // namespace

void AdController::describe(ClassBuilder<AdController>& c) {
    c.field("timerValuePerinterestial", &AdController::timerValuePerinterestial)
        .field("timerValue", &AdController::timerValue)
        .op("ShowInterstitial", &AdController::ShowInterstitial)
        .op("InitializeBannerAds", &AdController::InitializeBannerAds)
        .op("InitializeInterstitialAds", &AdController::InitializeInterstitialAds);
}

void AdController::configure(const BuildConfig& config) {
    sdkKey = config.sdkKey;
    bannerAdUnitId = config.bannerAdUnitId;
    interstitialAdUnitId = config.interstitialAdUnitId;
}

void AdController::awake() {
    registerAlways(instance, this);
    if (AdService* ads = engine().ads()) {
        ads->setSdkKey(sdkKey);
        // Before the service starts, so that its very first request already says it is for a
        // child (child-directed, under the age of consent, non-personalised, rated G).
        ads->setRequestConfiguration(AdRequestConfiguration{});
        ads->initialize();
    }
    engine().dontDestroyOnLoad(gameObject());
}

void AdController::start() {
    if (AdService* ads = engine().ads()) {
        ads->onInitialized.add([controller = refTo(this)](const std::string&) {
            AdController* c = controller.get();
            if (!c) return;
            c->InitializeBannerAds();
            c->InitializeInterstitialAds();
            c->SDK_initialized = true;
        });
    }
    if (AdvertisingIdService* ids = engine().advertisingId()) {
        ids->request([controller = refTo(this)](const std::string& id, bool trackingEnabled,
                                                const std::string& error) {
            if (AdController* c = controller.get())
                c->engine().log().write("advertisingId " + id + " " + trueFalse(trackingEnabled) +
                                        " " + error);
        });
    }
    // With no ad service nothing raises SDK_initialized, so this sequence keeps waiting and the
    // countdown never begins.
    startSequence(Start_Timers());
}

Sequence AdController::Start_Timers() {
    co_await WaitForEndOfFrame{};
    co_await WaitWhile{[this] { return !SDK_initialized; }};
    StartTimer();
}

void AdController::StartTimer() {
    startSequence(Timer());
}

Sequence AdController::Timer() {
    // With a positive period the loop does not end by itself, as its last wait lets go only above
    // 0.
    timerValue = timerValuePerinterestial;
    // A period of 0 or less leaves the countdown due for good.
    while (timerValue > 0) {
        // Counts before it waits: a period of 3 reads 2 at once, 1 after one second and 0 after
        // two. The seconds are real ones, so a paused game counts on.
        --timerValue;
        // A due interstitial is shown only when the menu opens, so the countdown holds at 0
        // until the menu is the current scene.
        if (timerValue == 0)
            co_await WaitWhile{
                // Looks at the scene alone: a period set again during this wait starts to run down
                // only once the menu is there.
                [this] { return engine().currentSceneName() != scenes::kMainScene; }};
        co_await WaitForSecondsRealtime{1};
        // Due: held until a load request or a closed interstitial sets the period again.
        co_await WaitWhile{[this] { return timerValue <= 0; }};
    }
}

bool AdController::CheckInternet() const {
    return engine().reachability() != Reachability::NotReachable;
}

// type becomes the name of the analytics event and the other values its parameters; the connection
// is looked up at the moment of the report.
void AdController::report(const std::string& adType, const std::string& result,
                          const std::string& type) {
    const bool haveInternet = CheckInternet();
    if (AnalyticsEvents* analytics = AnalyticsEvents::instance.get())
        analytics->OnVideoAds(adType, kPlacement, result, haveInternet, type);
}

// --- banner -----------------------------------------------------------------------------------

void AdController::InitializeBannerAds() {
    AdService* ads = engine().ads();
    if (!ads) return;
    // Handlers go in before the banner is created, so that no early result is missed.
    ads->onBannerLoaded.add(whileAlive(this, &AdController::OnBannerAdLoadedEvent));
    ads->onBannerLoadFailed.add(whileAlive(this, &AdController::OnBannerAdLoadFailedEvent));
    ads->createBanner(bannerAdUnitId, BannerPosition::BottomCenter);
    ads->setBannerExtraParameter(bannerAdUnitId, "adaptive_banner", "true");
    ads->setBannerBackgroundColor(bannerAdUnitId, Color{0, 0, 0, 1});
    // Stays out of sight until OnBannerAdLoadedEvent shows it.
    ads->hideBanner(bannerAdUnitId);
}

void AdController::OnBannerAdLoadedEvent(const std::string& adUnitId) {
    engine().log().write(adUnitId + "Banner is Loaded");
    if (AdService* ads = engine().ads()) ads->showBanner(bannerAdUnitId);
    // Runs at every load, so a banner the service reloads by itself counts as watched again.
    report("banner", "watched", AnalyticsEvents::EventVideoAdsWatch);
}

void AdController::OnBannerAdLoadFailedEvent(const std::string& adUnitId, std::int32_t errorCode) {
    // The service reloads banners by itself; a failure is only worth a line.
    engine().log().write(adUnitId + "Banner  fail to Loadvalue 2=" + std::to_string(errorCode));
}

// --- interstitial -----------------------------------------------------------------------------

void AdController::InitializeInterstitialAds() {
    AdService* ads = engine().ads();
    if (!ads) return;
    ads->onInterstitialLoaded.add(whileAlive(this, &AdController::OnInterstitialLoadedEvent));
    ads->onInterstitialLoadFailed.add(whileAlive(this, &AdController::OnInterstitialFailedEvent));
    ads->onInterstitialDisplayFailed.add(
        whileAlive(this, &AdController::InterstitialFailedToDisplayEvent));
    // Both handlers run on the same closing: one requests the next ad, the other reports. Each
    // sets the countdown to the same period, so their order does not matter to it.
    ads->onInterstitialHidden.add(whileAlive(this, &AdController::OnInterstitialDismissedEvent));
    ads->onInterstitialHidden.add(whileAlive(this, &AdController::OnInterstitialHiddenEvent));
    ads->onInterstitialDisplayed.add(whileAlive(this, &AdController::OnInterstitialDisplayedEvent));
    LoadInterstitial();
}

void AdController::LoadInterstitial() {
    if (AdService* ads = engine().ads()) ads->loadInterstitial(interstitialAdUnitId);
    // Set at the request, not at the arrival, so retries restart the countdown too: with a period
    // of 60, a retry after 2 seconds puts it back to 60.
    timerValue = timerValuePerinterestial;
}

bool AdController::IsInterstitialReady() {
    AdService* ads = engine().ads();
    return ads && ads->isInterstitialReady(interstitialAdUnitId);
}

// Leaves timerValue alone: whether the ad is due is the caller's decision, and the period is set
// again when the ad closes or fails to display.
void AdController::ShowInterstitial() {
    const bool ready = IsInterstitialReady();
    engine().log().write(gameObject().name() + "is interestial ready" + trueFalse(ready));
    // Not ready: the countdown stays due and the next menu opening tries again.
    if (!ready) return;
    report("interstitial", "success", AnalyticsEvents::EventVideoAdsAvailable);
    if (AdService* ads = engine().ads()) ads->showInterstitial(interstitialAdUnitId);
}

void AdController::OnInterstitialLoadedEvent(const std::string&) {
    engine().log().write(gameObject().name() + " interestial Ready");
    retryAttempt = 0;
}

void AdController::OnInterstitialFailedEvent(const std::string&, std::int32_t errorCode) {
    engine().log().write(gameObject().name() + " Interestial Ad Load Failederrorcode" +
                         std::to_string(errorCode));
    // Raised before the delay is worked out: the first failure waits 2 seconds, the next 4, the
    // third 8, until a successful load sets it back to 0.
    ++retryAttempt;
    // Doubles at every failure in a row, without a ceiling.
    const double retryDelay = std::pow(2.0, retryAttempt);
    invokeAfter(static_cast<float>(retryDelay), [this] { LoadInterstitial(); });
}

void AdController::InterstitialFailedToDisplayEvent(const std::string&, std::int32_t errorCode) {
    engine().log().write(gameObject().name() + " Interestial Ad Load Failed to Displayerrorcode" +
                         std::to_string(errorCode));
    report("interstitial", "not_available", AnalyticsEvents::EventVideoAdsAvailable);
    // Asks again at once; only failed loads raise retryAttempt and wait.
    LoadInterstitial();
}

void AdController::OnInterstitialDisplayedEvent(const std::string&) {
    report("interstitial", "start", AnalyticsEvents::EventVideoAdsStarted);
}

void AdController::OnInterstitialDismissedEvent(const std::string&) {
    LoadInterstitial();
}

void AdController::OnInterstitialHiddenEvent(const std::string&) {
    timerValue = timerValuePerinterestial;
    report("interstitial", "watched", AnalyticsEvents::EventVideoAdsWatch);
}

void AdController::dumpState(Data& state) const {
    state.set("registered", instance.get() == this);
    state.set("retryAttempt", retryAttempt);
    state.set("SDK_initialized", SDK_initialized);
}

}  // namespace mb
