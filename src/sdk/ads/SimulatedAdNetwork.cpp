#include "sdk/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <vector>

namespace mb {

namespace {

// What onInitialized hands over: the network's configuration, which the game ignores.
constexpr const char* kServiceConfiguration = "{\"network\":\"simulated\"}";

// What keeps a request configuration from being one for children; empty when nothing does.
std::string notForChildren(const AdRequestConfiguration& c) {
    std::string why;
    const auto add = [&why](const std::string& part) { why += (why.empty() ? "" : ", ") + part; };
    if (!c.childDirectedTreatment) add("childDirectedTreatment is off");
    if (!c.underAgeOfConsent) add("underAgeOfConsent is off");
    if (!c.nonPersonalizedAdsOnly) add("nonPersonalizedAdsOnly is off");
    if (c.maxAdContentRating != AdRequestConfiguration::kGeneralAudiences)
        add("maxAdContentRating is \"" + c.maxAdContentRating + "\", not \"" +
            AdRequestConfiguration::kGeneralAudiences + "\"");
    return why;
}

}  // namespace

const char* AdRequestRecord::nameOf(Kind kind) {
    switch (kind) {
        case Kind::CreateBanner:
            return "createBanner";
        case Kind::LoadBanner:
            return "banner load";
        case Kind::LoadInterstitial:
            return "loadInterstitial";
        case Kind::ShowInterstitial:
            return "showInterstitial";
    }
    return "request";
}

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkConfig config, std::uint64_t seed, Log* log)
    : config_(config), random_(seed), log_(log) {}

void SimulatedAdNetwork::initialize() {
    if (initializeCalled_) {
        note("ads: initialize() called again; ignored");
        return;
    }
    initializeCalled_ = true;
    if (config_.neverReady) return;
    schedule(config_.readyDelaySeconds, [this] { becomeReady(); });
}

void SimulatedAdNetwork::createBanner(const std::string& adUnit, BannerPosition) {
    // Refused, the slot is still made, so that showing and hiding it stay valid calls; its loads
    // are refused in turn and never fill it.
    admits(AdRequestRecord::Kind::CreateBanner, adUnit);
    if (screen_.bannerCreated && screen_.bannerAdUnit == adUnit) return;
    ++bannerGeneration_;
    extras_.clear();
    bannerColor_ = Color{};
    screen_.bannerCreated = true;
    screen_.bannerVisible = false;
    screen_.bannerLoaded = false;
    screen_.bannerAdUnit = adUnit;
    if (ready_) startBannerLoad();
}

void SimulatedAdNetwork::setBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                                 const std::string& value) {
    if (isCurrentBanner(adUnit, "setBannerExtraParameter")) extras_[key] = value;
}

void SimulatedAdNetwork::setBannerBackgroundColor(const std::string& adUnit, Color color) {
    if (isCurrentBanner(adUnit, "setBannerBackgroundColor")) bannerColor_ = color;
}

void SimulatedAdNetwork::showBanner(const std::string& adUnit) {
    if (isCurrentBanner(adUnit, "showBanner")) screen_.bannerVisible = true;
}

void SimulatedAdNetwork::hideBanner(const std::string& adUnit) {
    if (isCurrentBanner(adUnit, "hideBanner")) screen_.bannerVisible = false;
}

void SimulatedAdNetwork::loadInterstitial(const std::string& adUnit) {
    if (!admits(AdRequestRecord::Kind::LoadInterstitial, adUnit)) {
        schedule(config_.loadLatencySeconds,
                 [this, adUnit] { onInterstitialLoadFailed(adUnit, AdNetworkConfig::kNoFill); });
        return;
    }
    if (!ready_) {
        schedule(0, [this, adUnit] { onInterstitialLoadFailed(adUnit, kErrorNotInitialized); });
        return;
    }
    Interstitial& ad = interstitials_[adUnit];
    if (ad.loading || ad.ready) return;
    ad.loading = true;
    const bool filled = succeeds(config_.interstitialFill);
    schedule(config_.loadLatencySeconds, [this, adUnit, filled] {
        Interstitial& loaded = interstitials_[adUnit];
        loaded.loading = false;
        if (!filled) {
            onInterstitialLoadFailed(adUnit, config_.interstitialFill.errorCode);
            return;
        }
        loaded.ready = true;
        onInterstitialLoaded(adUnit);
    });
}

bool SimulatedAdNetwork::isInterstitialReady(const std::string& adUnit) {
    const auto found = interstitials_.find(adUnit);
    return found != interstitials_.end() && found->second.ready;
}

void SimulatedAdNetwork::showInterstitial(const std::string& adUnit) {
    if (!admits(AdRequestRecord::Kind::ShowInterstitial, adUnit)) {
        schedule(0,
                 [this, adUnit] { onInterstitialDisplayFailed(adUnit, AdNetworkConfig::kNoFill); });
        return;
    }
    if (screen_.interstitialShowing || displayPending_) {
        schedule(0, [this, adUnit] { onInterstitialDisplayFailed(adUnit, kErrorAlreadyShowing); });
        return;
    }
    if (!isInterstitialReady(adUnit)) {
        schedule(0, [this, adUnit] { onInterstitialDisplayFailed(adUnit, kErrorNotReady); });
        return;
    }
    // Showing uses the loaded ad up, whether or not the display works.
    interstitials_[adUnit].ready = false;
    displayPending_ = true;
    const bool displayed = succeeds(config_.interstitialDisplay);
    schedule(0, [this, adUnit, displayed] {
        displayPending_ = false;
        if (!displayed) {
            onInterstitialDisplayFailed(adUnit, config_.interstitialDisplay.errorCode);
            return;
        }
        screen_.interstitialShowing = true;
        screen_.interstitialAdUnit = adUnit;
        const std::uint64_t shown = ++shownCount_;
        if (config_.autoCloseSeconds > 0) {
            schedule(config_.autoCloseSeconds, [this, shown] {
                if (shown == shownCount_ && screen_.interstitialShowing && !closePending_) {
                    hideInterstitial();
                }
            });
        }
        onInterstitialDisplayed(adUnit);
    });
}

void SimulatedAdNetwork::closeInterstitial() {
    if (!screen_.interstitialShowing || closePending_) {
        note("ads: closeInterstitial() with no interstitial up; ignored");
        return;
    }
    closePending_ = true;
    schedule(0, [this] { hideInterstitial(); });
}

void SimulatedAdNetwork::pump(double realSeconds) {
    if (realSeconds > now_) now_ = realSeconds;  // the clock never runs backwards
    eventTime_ = now_;
    if (ready_) callInitializedHandlers();

    // Take out everything due now before firing any of it, so that what a handler schedules
    // waits for a later pump.
    std::vector<std::pair<double, std::function<void()>>> due;
    while (!queue_.empty() && queue_.begin()->first.first <= now_) {
        due.emplace_back(queue_.begin()->first.first, std::move(queue_.begin()->second));
        queue_.erase(queue_.begin());
    }
    // Each action happens at its own due time, so what it schedules counts from then and the
    // network's timeline does not depend on how often the host pumps.
    for (const auto& [at, action] : due) {
        eventTime_ = at;
        action();
    }
    eventTime_ = now_;
}

void SimulatedAdNetwork::schedule(double delaySeconds, std::function<void()> action) {
    const double at = eventTime_ + std::max(0.0, delaySeconds);
    queue_.emplace(std::make_pair(at, nextSequence_++), std::move(action));
}

bool SimulatedAdNetwork::succeeds(const AdOutcome& outcome) {
    if (outcome.successChance >= 1.0) return true;
    if (!(outcome.successChance > 0.0)) return false;
    // The top 53 bits as a fraction in [0, 1): the same on every standard library.
    const double draw = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    return draw < outcome.successChance;
}

void SimulatedAdNetwork::becomeReady() {
    ready_ = true;
    // Before the handlers run, so a banner a handler creates does not start loading twice.
    if (screen_.bannerCreated) startBannerLoad();
    callInitializedHandlers();
}

void SimulatedAdNetwork::callInitializedHandlers() {
    if (onInitialized.empty()) return;
    // Handlers a handler adds land in the emptied event and are called by the next pump.
    const Event<const std::string&> handlers = onInitialized;
    onInitialized.clear();
    handlers(kServiceConfiguration);
}

void SimulatedAdNetwork::startBannerLoad() {
    const std::uint64_t generation = bannerGeneration_;
    const bool admitted = admits(AdRequestRecord::Kind::LoadBanner, screen_.bannerAdUnit);
    const bool filled = admitted && succeeds(config_.bannerFill);
    const std::int32_t failure = admitted ? config_.bannerFill.errorCode : AdNetworkConfig::kNoFill;
    schedule(config_.loadLatencySeconds, [this, generation, filled, failure] {
        if (generation != bannerGeneration_) return;
        // Like a real banner, it keeps reloading whatever the result, shown or hidden; a failed
        // reload leaves the previous ad in place.
        if (config_.bannerRefreshSeconds > 0) {
            schedule(config_.bannerRefreshSeconds, [this, generation] {
                if (generation == bannerGeneration_) startBannerLoad();
            });
        }
        const std::string adUnit = screen_.bannerAdUnit;
        if (!filled) {
            onBannerLoadFailed(adUnit, failure);
            return;
        }
        screen_.bannerLoaded = true;
        onBannerLoaded(adUnit);
    });
}

void SimulatedAdNetwork::hideInterstitial() {
    closePending_ = false;
    screen_.interstitialShowing = false;
    const std::string adUnit = screen_.interstitialAdUnit;
    onInterstitialHidden(adUnit);
}

bool SimulatedAdNetwork::isCurrentBanner(const std::string& adUnit, const char* call) {
    if (screen_.bannerCreated && screen_.bannerAdUnit == adUnit) return true;
    note(std::string("ads: ") + call + "(" + adUnit + "): no banner was created for this ad unit");
    return false;
}

void SimulatedAdNetwork::note(const std::string& line) {
    if (log_ != nullptr) log_->write(line);
}

bool SimulatedAdNetwork::admits(AdRequestRecord::Kind kind, const std::string& adUnit) {
    AdRequestRecord record{kind, adUnit, requestConfiguration_, false};
    const std::string why = requestConfiguration_
                                ? notForChildren(*requestConfiguration_)
                                : std::string("no request configuration was set before it");
    const bool refused = !why.empty();
    record.refused = refused;
    ++requestCount_;
    if (refused) {
        ++refusedCount_;
        // Not an "ads: " note: a refusal is the game's fault, and the soak counts it as a finding.
        note(std::string("ads refused ") + AdRequestRecord::nameOf(kind) + "(" + adUnit +
             "): " + why + "; answered as no fill");
    }
    requests_.push_back(std::move(record));
    if (requests_.size() > kKeptRequests) requests_.pop_front();
    return !refused;
}

}  // namespace mb
