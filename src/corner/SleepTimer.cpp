/*
 * Fades music channels and brings in a dimming layer once the stored number of minutes has passed.
 * The minutes and the opening time are read once in start, so a later change of the setting does
 * not reach a running timer. From then on update works out the fade from the clock on each frame,
 * using the volumes that beginFade recorded when the fade came due.
 */
#include "corner/SleepTimer.h"

#include <algorithm>

#include "corner/CornerSettings.h"
#include "host/components/Animator.h"
#include "host/core/Engine.h"

namespace mb {

void SleepTimer::describe(ClassBuilder<SleepTimer>& c) {
    c.field("channels", &SleepTimer::channels)
        .field("dimScreen", &SleepTimer::dimScreen)
        .field("fadeSeconds", &SleepTimer::fadeSeconds);
}

Status SleepTimer::validate() const {
    // The negated comparison also refuses NaN; update and beginFade divide by this value.
    if (!(fadeSeconds > 0)) return Error{"fadeSeconds: must be above 0"};
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (!channels[i])
            return Error{"channels: [" + std::to_string(i) + "]: a music channel is needed"};
    return {};
}

void SleepTimer::start() {
    minutes_ = CornerSettings(engine().settings(), engine().diagnostics()).sleepMinutes();
    openedAt_ = engine().time().time;
}

void SleepTimer::beginFade() {
    fading_ = true;
    fadeFrom_.clear();
    // An empty reference still gets an entry, which keeps the indexes of fadeFrom_ in line with
    // channels.
    for (const auto& ref : channels) fadeFrom_.push_back(ref ? ref->volume : 0.0f);
    GameObject* dim = dimScreen.get();
    if (!dim) return;
    // Backwards from its end, its clip spans the fade, whatever length the scene data gives it.
    if (Animator* darkening = dim->getComponent<Animator>())
        for (const AnimState& state : darkening->states)
            if (state.name == darkening->entry)
                darkening->speed = -std::max(state.length, 0.001f) / fadeSeconds;
    dim->setActive(true);
}

void SleepTimer::update() {
    if (minutes_ <= 0) return;
    // Negative until the fade is due. With 10 minutes chosen, 615 seconds after opening gives 15,
    // which is half of a 30 second fade.
    const double since = engine().time().time - openedAt_ - sleepSeconds();
    if (since + kTimeEpsilon < 0) return;
    if (!fading_) beginFade();
    const double share = std::clamp(since / fadeSeconds, 0.0, 1.0);
    asleep_ = share >= 1;
    for (std::size_t i = 0; i < channels.size() && i < fadeFrom_.size(); ++i)
        if (AudioChannel* channel = channels[i].get())
            channel->volume = asleep_ ? 0.0f : fadeFrom_[i] * static_cast<float>(1 - share);
}

void SleepTimer::dumpState(Data& state) const {
    state.set("minutes", minutes_);
    state.set("fading", fading_);
    state.set("asleep", asleep_);
}

}  // namespace mb
