#include "reporting/AnalyticsEvents.h"

#include <limits>

#include "host/core/Engine.h"
#include "vocabulary/Instance.h"
#include "vocabulary/SceneCatalogue.h"
#include "vocabulary/StoredSettings.h"

namespace mb {

void AnalyticsEvents::describe(ClassBuilder<AnalyticsEvents>& c) {
    c.op("StartLevel", &AnalyticsEvents::StartLevel).op("EndLevel", &AnalyticsEvents::EndLevel);
}

void AnalyticsEvents::awake() {
    registerAlways(instance, this);
    roles::levelReporter = instance;
    engine().dontDestroyOnLoad(gameObject());
    // Off from the start: whatever an earlier run left queued is dropped too.
    sharing = sharingOn(engine().settings());
    if (AnalyticsClient* client = engine().analytics(); client && !sharing) client->dropQueued();
}

void AnalyticsEvents::update() {
    followSharing();
}

bool AnalyticsEvents::sharingOn(const Settings& stored) {
    return stored.getInt(settings::kAnalyticsSharing, settings::kAnalyticsSharingOn) !=
           settings::kAnalyticsSharingOff;
}

bool AnalyticsEvents::followSharing() {
    const bool now = sharingOn(engine().settings());
    if (now == sharing) return now;
    sharing = now;
    if (!now) {
        if (AnalyticsClient* client = engine().analytics()) client->dropQueued();
        engine().log().write(
            "Analytics sharing off: the queued events are dropped, and no event "
            "is reported until it is on");
    } else {
        engine().log().write("Analytics sharing on: events are reported again");
    }
    return now;
}

bool AnalyticsEvents::inMenu() const {
    const std::string& scene = engine().currentSceneName();
    return scene == scenes::kMainScene || scene == scenes::kIntroScene;
}

void AnalyticsEvents::report(const std::string& name, const AnalyticsParams& params) {
    AnalyticsClient* client = engine().analytics();
    if (!client || !followSharing()) return;
    client->reportEvent(name, params);
    client->sendBufferedEvents();
}

void AnalyticsEvents::StartLevel() {
    if (inMenu() || levelStarted) return;
    timerScs = 0;
    levelStarted = true;
    ended = false;
    startSequence(TimerForEvent(++timerGeneration));
    Settings& s = engine().settings();
    // Saturating increment: at the largest int the count stays there and is reported again,
    // rather than overflowing.
    const int count = s.getInt(settings::kLevelCount, 0);
    s.setInt(settings::kLevelCount, count < std::numeric_limits<int>::max() ? count + 1 : count);
    // On disk before the event is queued: a kill between the two must not leave the old count
    // stored, which the next start would send again.
    engine().flushSettings();
    const std::string& scene = engine().currentSceneName();
    const AnalyticsParams params = {{"level_name", scenes::lowerCase(scene)},
                                    {"level_count", s.getInt(settings::kLevelCount, 0)},
                                    {"level_type", std::string("normal")}};
    engine().log().write("[*****] Level started (Tallybox event) - Scene: " + scene);
    report(EventLevelStart, params);
}

void AnalyticsEvents::EndLevel(std::string result) {
    if (inMenu() || ended || !levelStarted) return;
    levelStarted = false;
    ended = true;  // also stops the seconds counter
    const std::string& scene = engine().currentSceneName();
    const AnalyticsParams params = {
        {"level_name", scenes::lowerCase(scene)},
        {"level_count", engine().settings().getInt(settings::kLevelCount, 0)},
        {"level_type", std::string("normal")},
        {"time", std::to_string(timerScs)},
        {"result", result}};
    engine().log().write("[*****] Level finished (Tallybox event) - Seconds: " +
                         std::to_string(timerScs) + " Scene: " + scene);
    report(EventLevelEnd, params);
    timerScs = 0;
}

Sequence AnalyticsEvents::TimerForEvent(int generation) {
    // Real seconds, so a paused game keeps counting. After an end the counter wakes once more,
    // adds one to the reset count and stops; the next start resets it again. A counter that
    // wakes after a newer level has started stops without counting, so that two counters never
    // count the same level.
    while (!ended) {
        co_await WaitForSecondsRealtime{1};
        if (generation != timerGeneration) co_return;
        ++timerScs;
    }
}

void AnalyticsEvents::OnVideoAds(std::string adType, std::string placement, std::string result,
                                 bool haveInternet, std::string type) {
    report(type, {{"ad_type", adType},
                  {"placement", placement},
                  {"result", result},
                  {"connection", haveInternet}});
}

void AnalyticsEvents::RateUsEvent(int starCount, std::string showReason) {
    report(EventRateUs,
           {{"show_reason", showReason}, {"rate_result", static_cast<std::int32_t>(starCount)}});
}

void AnalyticsEvents::dumpState(Data& state) const {
    state.set("sharing", sharing);
    state.set("levelStarted", levelStarted);
    state.set("ended", ended);
    state.set("timerScs", timerScs);
}

}  // namespace mb
