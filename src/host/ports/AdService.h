#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mb {

// A list of handlers called in the order they were added.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    void add(Handler handler) { handlers_.push_back(std::move(handler)); }
    void clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    void operator()(Args... args) const {
        // A handler may add handlers; call only those present when the event fired.
        const std::vector<Handler> current = handlers_;
        for (const Handler& h : current) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

enum class BannerPosition { BottomCenter };

// What every ad request says about its audience, as the family programmes of the mediation SDKs
// take it before their first request: this app is for young children, so every request is
// treated as child-directed (COPPA), as from a user under the age of consent (GDPR), asks for
// non-personalised ads only, and caps the ad content at the "G" rating. The defaults are the
// values this app sends; a field exists so that a network can check each one.
struct AdRequestConfiguration {
    static constexpr const char* kGeneralAudiences = "G";

    bool childDirectedTreatment = true;
    bool underAgeOfConsent = true;
    bool nonPersonalizedAdsOnly = true;
    std::string maxAdContentRating = kGeneralAudiences;

    // True when every field asks for what a child may be shown.
    bool isForChildren() const {
        return childDirectedTreatment && underAgeOfConsent && nonPersonalizedAdsOnly &&
               maxAdContentRating == kGeneralAudiences;
    }
    bool operator==(const AdRequestConfiguration&) const = default;
};

// What the service shows on screen, recorded so that tests, the script runner and the desktop
// backend can read it.
struct AdScreenState {
    bool bannerCreated = false;
    bool bannerVisible = false;
    bool bannerLoaded = false;
    bool interstitialShowing = false;
    std::string bannerAdUnit;
    std::string interstitialAdUnit;
};

// The ad mediation SDK as the game sees it. Every callback is delivered on the main thread at a
// frame boundary (from pump()).
class AdService {
public:
    virtual ~AdService() = default;

    virtual void setSdkKey(const std::string& key) = 0;
    // Applies to every request made after it; the game sets it before initialize().
    virtual void setRequestConfiguration(const AdRequestConfiguration& configuration) = 0;
    // The configuration the service holds; nothing until one was set.
    virtual const std::optional<AdRequestConfiguration>& requestConfiguration() const = 0;
    virtual void initialize() = 0;
    // Fired once the service is ready; the argument is the service configuration (ignored by the
    // game). A handler added after the service became ready is still called, at the next pump.
    Event<const std::string&> onInitialized;

    virtual void createBanner(const std::string& adUnit, BannerPosition position) = 0;
    virtual void setBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                         const std::string& value) = 0;
    virtual void setBannerBackgroundColor(const std::string& adUnit, Color color) = 0;
    virtual void showBanner(const std::string& adUnit) = 0;
    virtual void hideBanner(const std::string& adUnit) = 0;
    Event<const std::string&> onBannerLoaded;                    // ad unit
    Event<const std::string&, std::int32_t> onBannerLoadFailed;  // ad unit, error code

    virtual void loadInterstitial(const std::string& adUnit) = 0;
    virtual bool isInterstitialReady(const std::string& adUnit) = 0;
    virtual void showInterstitial(const std::string& adUnit) = 0;
    Event<const std::string&> onInterstitialLoaded;
    Event<const std::string&, std::int32_t> onInterstitialLoadFailed;
    Event<const std::string&> onInterstitialDisplayed;
    Event<const std::string&, std::int32_t> onInterstitialDisplayFailed;
    Event<const std::string&> onInterstitialHidden;

    // The player closes the interstitial that is up (a close button, or the runner's ad-close).
    virtual void closeInterstitial() = 0;

    // Called by the host once per frame boundary with the run's real (unscaled) time in seconds;
    // the service fires its due callbacks from here and nowhere else.
    virtual void pump(double realSeconds) = 0;

    virtual const AdScreenState& screen() const = 0;
};

}  // namespace mb
