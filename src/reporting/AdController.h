#pragma once

#include <cstdint>
#include <string>

#include "host/ports/BuildConfig.h"
#include "host/scene/Reflect.h"

namespace mb {

// Drives the ads through the ad mediation service: a banner at the bottom of the screen and a
// full-screen interstitial. Sets up both units once the service is ready, retries failed
// interstitial loads with a doubling delay and runs the interstitial countdown, which the main
// menu reads to decide whether an interstitial is due. Survives scene loads.
class AdController : public Component {
public:
    static void describe(ClassBuilder<AdController>& c);

    static inline Ref<AdController> instance;
    static inline std::string bannerAdUnitId;
    static inline std::string interstitialAdUnitId;

    // The program's main calls this with the build configuration before any scene loads.
    static void configure(const BuildConfig& config);

    int timerValuePerinterestial = 0;
    int timerValue = 0;

    void ShowInterstitial();
    bool IsInterstitialReady();
    void InitializeBannerAds();
    void InitializeInterstitialAds();

    void awake() override;
    void start() override;
    void dumpState(Data& state) const override;

private:
    // A secret: handed to the service and nowhere else.
    static inline std::string sdkKey;

    void LoadInterstitial();
    void StartTimer();
    Sequence Timer();
    Sequence Start_Timers();
    bool CheckInternet() const;
    void report(const std::string& adType, const std::string& result, const std::string& type);

    void OnBannerAdLoadedEvent(const std::string& adUnitId);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, std::int32_t errorCode);
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, std::int32_t errorCode);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, std::int32_t errorCode);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnInterstitialHiddenEvent(const std::string& adUnitId);

    int retryAttempt = 0;
    bool SDK_initialized = false;
};

}  // namespace mb
