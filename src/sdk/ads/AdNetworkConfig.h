#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mb {

// How a simulated request turns out: it succeeds with the given chance (1 = always, 0 = never)
// and otherwise fails with errorCode.
struct AdOutcome {
    double successChance = 1.0;
    std::int32_t errorCode = 0;

    static AdOutcome always() { return {1.0, 0}; }
    static AdOutcome never(std::int32_t code) { return {0.0, code}; }
    static AdOutcome chance(double probability, std::int32_t code) { return {probability, code}; }
};

// How the simulated ad network behaves. Every duration is in seconds of real time.
struct AdNetworkConfig {
    static constexpr std::int32_t kNoFill = 204;
    static constexpr std::int32_t kDisplayFailed = -4205;

    double readyDelaySeconds = 0.5;  // from initialize() until onInitialized
    bool neverReady = false;         // initialize() is accepted but the network never gets ready
    AdOutcome bannerFill;
    AdOutcome interstitialFill;
    double loadLatencySeconds = 0.5;  // from the start of a load until its result
    double bannerRefreshSeconds =
        30.0;                       // a banner loads again this long after each load; 0 = never
    AdOutcome interstitialDisplay;  // whether showing a loaded interstitial works
    double autoCloseSeconds = 0.0;  // a shown interstitial closes itself after this long; 0 = never

    // The presets behind the runner's --ads option; nullopt for a name that is not one of
    // modeNames.
    static std::optional<AdNetworkConfig> fromMode(std::string_view mode);
    static constexpr std::string_view modeNames = "fill, nofill, never-ready, flaky";
};

}  // namespace mb
