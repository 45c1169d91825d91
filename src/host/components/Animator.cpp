/*
 * Runs a state machine over timed clips. Each animate call first takes at most one transition,
 * judged on the parameters and the pending triggers, then advances the state's time by the frame's
 * delta times speed and fires the events in the stretch covered. Enabling enters the entry state,
 * while parameter values and pending triggers carry over. States are held by name and looked up
 * again each frame; an unknown name leaves the machine without a clip, so nothing advances.
 */
#include "host/components/Animator.h"

#include <algorithm>
#include <utility>

#include "host/core/GameTime.h"

namespace mb {

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("states", &Animator::states)
        .field("entry", &Animator::entry)
        .field("transitions", &Animator::transitions)
        .field("parameters", &Animator::parameters)
        .field("speed", &Animator::speed);
}

// Triggers get no starting value: they live in a set of their own, and a pending one is simply
// present there.
void Animator::awake() {
    for (const AnimParameter& p : parameters)
        if (p.type != ParameterType::Trigger) values_[p.name] = p.value;
}

void Animator::onEnable() {
    enter(entry.empty() && !states.empty() ? states.front().name : entry);
}

// The count only grows, while the pending mark goes once a transition consumes it or it is reset.
void Animator::setTrigger(const std::string& name) {
    triggers_.insert(name);
    ++triggerCounts_[name];
}

int Animator::triggerCount(const std::string& name) const {
    auto it = triggerCounts_.find(name);
    return it == triggerCounts_.end() ? 0 : it->second;
}

float Animator::value(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0.0f : it->second;
}

const AnimState* Animator::findState(const std::string& name) const {
    for (const AnimState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::enter(const std::string& name) {
    state_ = name;
    const AnimState* s = findState(name);
    // Played backwards, a clip starts from its end.
    stateTime_ = (s && speed < 0) ? s->length : 0;
    justEntered_ = true;
}

// A parameter that was never set reads as 0, so False holds for it and True doesn't.
bool Animator::holds(const AnimCondition& c) const {
    const float v = value(c.param);
    switch (c.test) {
        case ConditionTest::True:
            return v != 0;
        case ConditionTest::False:
            return v == 0;
        case ConditionTest::Greater:
            return v > c.value;
        case ConditionTest::Less:
            return v < c.value;
        case ConditionTest::Equals:
            return v == c.value;
        case ConditionTest::Trigger:
            return triggerSet(c.param);
    }
    return false;
}

bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.when)
        if (!holds(c)) return false;
    return true;
}

// Going from 0.2 to 0.5 fires an event at 0.5 but not one at 0.2, unless fromStart is set.
void Animator::fireEvents(const AnimState& s, float from, float to, bool fromStart) {
    const float lo = std::min(from, to), hi = std::max(from, to);
    for (const AnimEvent& e : s.events) {
        // Each stretch leaves out the moment it starts from, which the previous one covered;
        // the first stretch of a clip has no previous one.
        const bool crossed = from <= to
                                 ? ((e.time > lo || (fromStart && e.time == lo)) && e.time <= hi)
                                 : (e.time >= lo && (e.time < hi || (fromStart && e.time == hi)));
        if (!crossed) continue;
        // Only the first component that has the operation without an argument gets the call.
        for (const auto& c : gameObject().components()) {
            const ClassInfo* info = c->classInfo();
            const OpInfo* op = info ? info->op(e.op) : nullptr;
            if (op && op->arg == ArgKind::None) {
                op->call(*c, {});
                break;
            }
        }
    }
}

void Animator::animate(const GameTime& time) {
    if (!isActiveAndEnabled()) return;
    const AnimState* s = findState(state_);
    // List order is priority: the first transition that passes is taken and the rest wait for the
    // next frame.
    for (const AnimTransition& t : transitions) {
        if (t.from != "*" && t.from != state_) continue;
        // Without this, a from-any transition whose conditions stay true would restart its own
        // target every frame.
        if (t.to == state_ && t.from == "*") continue;
        // This tests the time reached in earlier frames, so a clip's last events fire before an
        // atEnd transition leaves it.
        const bool ended =
            s && !s->loop && (speed >= 0 ? stateTime_ >= s->length : stateTime_ <= 0);
        if (t.atEnd && !ended) continue;
        if (!conditionsHold(t)) continue;
        // Only the taken transition uses up its triggers; those of refused ones stay pending.
        for (const AnimCondition& c : t.when)
            if (c.test == ConditionTest::Trigger) triggers_.erase(c.param);
        enter(t.to);
        s = findState(state_);
        break;
    }
    const bool fromStart = std::exchange(justEntered_, false);
    if (!s) return;
    const float before = stateTime_;
    float after = before + static_cast<float>(time.deltaTime) * speed;
    if (s->loop && s->length > 0) {
        if (after > s->length) {
            fireEvents(*s, before, s->length, fromStart);
            after -= s->length;
            // Starting below 0 lets an event at time 0 fire on each lap. With length 1, a step
            // from 0.9 to 1.2 covers 0.9 to 1, then 0 to 0.2.
            fireEvents(*s, -1.0f, after, false);
            stateTime_ = after;
            return;
        }
        if (after < 0) {
            // Played backwards past the start: down to 0, then on from the end.
            fireEvents(*s, before, 0, fromStart);
            after += s->length;
            // Starting past the end likewise includes an event placed exactly at the clip's
            // length.
            fireEvents(*s, s->length + 1.0f, after, false);
            stateTime_ = after;
            return;
        }
    } else {
        // A finished clip rests at its end, where the stretch is empty and its events don't
        // repeat.
        after = std::clamp(after, 0.0f, s->length);
    }
    fireEvents(*s, before, after, fromStart);
    stateTime_ = after;
}

// The triggers entry holds how often each was fired, not which are pending.
void Animator::dumpState(Data& state) const {
    Data params = Data::Object{};
    for (const auto& [k, v] : values_) params.set(k, v);
    Data triggers = Data::Object{};
    for (const auto& [k, n] : triggerCounts_) triggers.set(k, n);
    state.set("state", state_);
    state.set("time", stateTime_);
    state.set("parameters", params);
    state.set("triggers", triggers);
}

// An empty entry passes, since enabling then falls back to the first state. Events are checked
// against the object's components, so these must already be attached.
Status Animator::validate() const {
    if (!entry.empty() && !findState(entry))
        return Error{"entry: no state named \"" + entry + "\""};
    for (const AnimTransition& t : transitions) {
        if (t.from != "*" && !findState(t.from))
            return Error{"transitions: no state named \"" + t.from + "\""};
        if (!findState(t.to)) return Error{"transitions: no state named \"" + t.to + "\""};
    }
    for (const AnimState& s : states) {
        for (const AnimEvent& e : s.events) {
            bool found = false;
            for (const auto& c : gameObject().components()) {
                const OpInfo* op = c->classInfo() ? c->classInfo()->op(e.op) : nullptr;
                found = found || (op && op->arg == ArgKind::None);
            }
            if (!found)
                return Error{"states: " + s.name + ": event \"" + e.op +
                             "\" names no operation of a component on this object"};
        }
    }
    return {};
}

}  // namespace mb
