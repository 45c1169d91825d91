#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
// onInitialized is one-shot: when the network gets ready its handlers are called and then
// removed. From then on, every pump calls (and removes) any handler added since, so a handler
// added late is still called once, at the next pump.
class SimulatedAdNetwork : public AdService {
public:
    static constexpr std::int32_t kErrorNotInitialized = -1;
    static constexpr std::int32_t kErrorAlreadyShowing = -23;
    static constexpr std::int32_t kErrorNotReady = -24;

    // Misuse (an unknown banner, closing when nothing is up, ...) is written to log, if given.
    SimulatedAdNetwork(AdNetworkConfig config, std::uint64_t seed, Log* log = nullptr);

    void setSdkKey(const std::string& key) override { sdkKey_ = key; }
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

    AdNetworkConfig config_;
    std::mt19937_64 random_;
    Log* log_;
    std::string sdkKey_;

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
