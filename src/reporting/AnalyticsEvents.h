#pragma once

#include <string>

#include "host/base/Settings.h"
#include "host/ports/AnalyticsClient.h"
#include "host/scene/Reflect.h"
#include "vocabulary/Roles.h"

namespace mb {

// The one place where the game reports to the analytics service: level starts and ends, the
// advertising moments and the rating outcome. Counts level starts across launches and times each
// level in whole real seconds. Survives scene loads.
//
// A grown-up's analytics sharing setting (settings::kAnalyticsSharing) is read at every report:
// while it is 0, levels are still counted, timed and logged, but no event reaches the client,
// queued or sent. Turning it from on to off drops what the client holds unsent; the reporter
// notices on its next frame, or at a report that comes first, so that nothing queued waits for
// an event to be dropped. Turned on again, the next events go out as ever.
class AnalyticsEvents : public Component, public LevelReporter {
public:
    static void describe(ClassBuilder<AnalyticsEvents>& c);

    static inline Ref<AnalyticsEvents> instance;

    static inline const std::string EventLevelStart = "level_start";
    static inline const std::string EventLevelEnd = "level_finish";
    static inline const std::string EventVideoAdsAvailable = "video_ads_available";
    static inline const std::string EventVideoAdsStarted = "video_ads_started";
    static inline const std::string EventVideoAdsWatch = "video_ads_watch";
    static inline const std::string EventRateUs = "rate_us";

    void StartLevel();
    void EndLevel(std::string result) override;
    void OnVideoAds(std::string adType, std::string placement, std::string result,
                    bool haveInternet, std::string type);
    void RateUsEvent(int starCount, std::string showReason);

    // Whether the stored settings let events leave the reporter: on unless set to 0.
    static bool sharingOn(const Settings& stored);

    bool levelStarted = false;
    bool ended = false;
    int timerScs = 0;

    void awake() override;
    void update() override;
    void dumpState(Data& state) const override;

private:
    int timerGeneration = 0;  // the level start whose counter is the running one
    bool sharing = true;      // the setting as last seen

    // Reads the setting; drops what the client holds when sharing was just turned off. Returns
    // whether sharing is on.
    bool followSharing();

    Sequence TimerForEvent(int generation);
    void report(const std::string& name, const AnalyticsParams& params);
    bool inMenu() const;
};

}  // namespace mb
