#pragma once

#include <string>

namespace mb {

// What one build of the app is set up with: the ad network's key and ad units, and where its
// store page lives.
struct BuildConfig {
    std::string sdkKey;  // secret: never goes into a log line or an error text
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string storeBaseAddress;  // scheme and host only, without a trailing '/'
    std::string packageId;

    // Every field for a log line, except the key, of which it only tells whether it is set.
    std::string redacted() const {
        return std::string("sdkKey=") + (sdkKey.empty() ? "(none)" : "(set)") +
               " bannerAdUnitId=" + bannerAdUnitId +
               " interstitialAdUnitId=" + interstitialAdUnitId +
               " storeBaseAddress=" + storeBaseAddress + " packageId=" + packageId;
    }
};

}  // namespace mb
