/*
 * Turns a preset name into a full configuration by starting from the struct's defaults and
 * overriding only the fields in which that preset differs.
 */
#include "sdk/ads/AdNetworkConfig.h"

namespace mb {

std::optional<AdNetworkConfig> AdNetworkConfig::fromMode(std::string_view mode) {
    AdNetworkConfig config;  // the defaults are the "fill" preset
    if (mode == "fill") return config;
    if (mode == "nofill") {
        config.bannerFill = AdOutcome::never(kNoFill);
        config.interstitialFill = AdOutcome::never(kNoFill);
        return config;
    }
    if (mode == "never-ready") {
        config.neverReady = true;
        return config;
    }
    if (mode == "flaky") {
        config.readyDelaySeconds = 1.5;
        config.loadLatencySeconds = 1.0;
        config.bannerFill = AdOutcome::chance(0.6, kNoFill);
        config.interstitialFill = AdOutcome::chance(0.5, kNoFill);
        // With half the loads filling, about 0.5 * 0.8 = 40% of load-and-show attempts display.
        config.interstitialDisplay = AdOutcome::chance(0.8, kDisplayFailed);
        return config;
    }
    // Matching is exact, so an empty or differently cased name ends here.
    return std::nullopt;
}

}  // namespace mb
