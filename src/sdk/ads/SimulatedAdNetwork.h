#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "host/base/Log.h"
#include "host/ports/AdService.h"
#include "sdk/ads/AdNetworkConfig.h"

namespace mb {

// An ad mediation network that lives on the device: it fills, fails and delays as its
// AdNetworkConfig says, so the whole ad flow runs without a network. Every chance is drawn from
// the seed given at construction, so a run repeats exactly.
//
// Time: a request made between two pumps counts from the earlier one (0 before the first), and
// its result is delivered by the first pump at or after the moment it is due. What happens inside
// a pump happens at its own due time, so a load that starts when the network gets ready, or a
// banner reload, counts from that moment, however late the pump came. A callback is never fired
// from inside a request, not even from inside a handler that pump() is running: whatever a
// handler starts is delivered by a later pump. Callbacks fire in the order they became due, ties
// in the order they were scheduled.
//
// Before the network is ready, a banner that was created waits and starts loading once it is
// ready; loadInterstitial() fails with kErrorNotInitialized and showInterstitial() with
// kErrorNotReady.
//
// Every request (a banner created, each banner load and reload, an interstitial loaded or shown)
// is recorded with the request configuration the network held when it was made. A request made
// without one, or with one that is not for children, is refused: one diagnostic line names the
// request and what is missing, and the request is answered as a no-fill (kNoFill), so that a
// game that forgets the child-directed flags sees no ad and fails its tests. A refused banner
// slot still exists (showing and hiding it are not misuse); only its loads never fill.
//
// onInitialized is one-shot: when the network gets ready its handlers are called and then
// removed. From then on, every pump calls (and removes) any handler added since, so a handler
// added late is still called once, at the next pump.
// One request as the network received it.
struct AdRequestRecord {
    enum class Kind { CreateBanner, LoadBanner, LoadInterstitial, ShowInterstitial };
    Kind kind = Kind::CreateBanner;
    std::string adUnit;
    std::optional<AdRequestConfiguration> configuration;  // what the network held at the time
    bool refused = false;

    // "createBanner", "banner load", "loadInterstitial" or "showInterstitial".
    static const char* nameOf(Kind kind);
};

class SimulatedAdNetwork : public AdService {
public:
    // The record keeps the latest requests, at most this many; the counts cover the whole run.
    static constexpr std::size_t kKeptRequests = 1000;

    static constexpr std::int32_t kErrorNotInitialized = -1;
    static constexpr std::int32_t kErrorAlreadyShowing = -23;
    static constexpr std::int32_t kErrorNotReady = -24;

    // Misuse (an unknown banner, closing when nothing is up, ...) is written to log, if given.
    SimulatedAdNetwork(AdNetworkConfig config, std::uint64_t seed, Log* log = nullptr);

    void setSdkKey(const std::string& key) override { sdkKey_ = key; }
    void setRequestConfiguration(const AdRequestConfiguration& configuration) override {
        requestConfiguration_ = configuration;
    }
    const std::optional<AdRequestConfiguration>& requestConfiguration() const override {
        return requestConfiguration_;
    }
    void initialize() override;

    // One banner at a time: creating one for another ad unit replaces the current one.
    void createBanner(const std::string& adUnit, BannerPosition position) override;
    void setBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                 const std::string& value) override;
    void setBannerBackgroundColor(const std::string& adUnit, Color color) override;
    void showBanner(const std::string& adUnit) override;
    void hideBanner(const std::string& adUnit) override;

    // A load while that ad unit is loading or already loaded is ignored.
    void loadInterstitial(const std::string& adUnit) override;
    bool isInterstitialReady(const std::string& adUnit) override;
    void showInterstitial(const std::string& adUnit) override;
    void closeInterstitial() override;

    void pump(double realSeconds) override;
    const AdScreenState& screen() const override { return screen_; }

    // What the game handed over, for tests and the runner.
    const std::string& sdkKey() const { return sdkKey_; }
    bool isReady() const { return ready_; }
    const std::map<std::string, std::string>& bannerExtraParameters() const { return extras_; }
    Color bannerBackgroundColor() const { return bannerColor_; }
    // The latest requests, oldest first, and how many the run made and how many were refused.
    const std::deque<AdRequestRecord>& requests() const { return requests_; }
    std::uint64_t requestCount() const { return requestCount_; }
    std::uint64_t refusedCount() const { return refusedCount_; }

private:
    struct Interstitial {
        bool loading = false;
        bool ready = false;
    };

    void schedule(double delaySeconds, std::function<void()> action);
    bool succeeds(const AdOutcome& outcome);
    void becomeReady();
    void callInitializedHandlers();
    void startBannerLoad();
    void hideInterstitial();
    bool isCurrentBanner(const std::string& adUnit, const char* call);
    void note(const std::string& line);
    // Records the request; false, with one line, when the configuration held does not allow it.
    bool admits(AdRequestRecord::Kind kind, const std::string& adUnit);

    AdNetworkConfig config_;
    std::mt19937_64 random_;
    Log* log_;
    std::string sdkKey_;
    std::optional<AdRequestConfiguration> requestConfiguration_;
    std::deque<AdRequestRecord> requests_;
    std::uint64_t requestCount_ = 0;
    std::uint64_t refusedCount_ = 0;

    double now_ = 0;  // the latest pump
    double eventTime_ =
        0;  // what schedule() counts from: now_, or the due time of the action running
    std::uint64_t nextSequence_ = 0;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> queue_;

    bool initializeCalled_ = false;
    bool ready_ = false;

    std::uint64_t bannerGeneration_ = 0;  // bumped when a banner is replaced, to drop its loads
    std::map<std::string, std::string> extras_;
    Color bannerColor_;

    std::map<std::string, Interstitial> interstitials_;
    bool displayPending_ = false;
    bool closePending_ = false;
    std::uint64_t shownCount_ = 0;  // lets an auto-close tell whether its interstitial is still up

    AdScreenState screen_;
};

}  // namespace mb
