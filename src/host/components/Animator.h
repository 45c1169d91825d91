#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/scene/EnumField.h"

namespace mb {

// An animation event: at a marked time of a clip, an operation of a component on the same object.
struct AnimEvent {
    float time = 0;
    std::string op;
    static void describe(RecordBuilder<AnimEvent>& r) {
        r.field("time", &AnimEvent::time).field("op", &AnimEvent::op);
    }
};

struct AnimState {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = false;
    std::vector<AnimEvent> events;
    static void describe(RecordBuilder<AnimState>& r) {
        r.field("name", &AnimState::name)
            .field("length", &AnimState::length)
            .field("loop", &AnimState::loop)
            .field("events", &AnimState::events);
    }
};

// How a condition tests its parameter: greater, less and equals compare it with the condition's
// value; a trigger is consumed by the transition that takes it.
enum class ConditionTest { True, False, Greater, Less, Equals, Trigger };
inline std::span<const EnumName<ConditionTest>> enumNames(ConditionTest) {
    static constexpr EnumName<ConditionTest> names[] = {
        {ConditionTest::True, "true"},       {ConditionTest::False, "false"},
        {ConditionTest::Greater, "greater"}, {ConditionTest::Less, "less"},
        {ConditionTest::Equals, "equals"},   {ConditionTest::Trigger, "trigger"}};
    return names;
}

struct AnimCondition {
    std::string param;
    ConditionTest test = ConditionTest::True;
    float value = 0;
    static void describe(RecordBuilder<AnimCondition>& r) {
        r.field("param", &AnimCondition::param)
            .field("test", &AnimCondition::test)
            .field("value", &AnimCondition::value);
    }
};

struct AnimTransition {
    std::string from = "*";  // "*": from any state
    std::string to;
    bool atEnd = false;  // only once the state's clip has played to its end
    std::vector<AnimCondition> when;
    static void describe(RecordBuilder<AnimTransition>& r) {
        r.field("from", &AnimTransition::from)
            .field("to", &AnimTransition::to)
            .field("atEnd", &AnimTransition::atEnd)
            .field("when", &AnimTransition::when);
    }
};

enum class ParameterType { Bool, Float, Trigger };
inline std::span<const EnumName<ParameterType>> enumNames(ParameterType) {
    static constexpr EnumName<ParameterType> names[] = {{ParameterType::Bool, "bool"},
                                                        {ParameterType::Float, "float"},
                                                        {ParameterType::Trigger, "trigger"}};
    return names;
}

struct AnimParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float value = 0;
    static void describe(RecordBuilder<AnimParameter>& r) {
        r.field("name", &AnimParameter::name)
            .field("type", &AnimParameter::type)
            .field("value", &AnimParameter::value);
    }
};

// An animation state machine with named bool, float and trigger parameters, a playback speed and
// clips whose events call operations of the object's components. Disabling and enabling it again
// restarts it from its entry state.
class Animator : public Component {
public:
    static void describe(ClassBuilder<Animator>& c);

    std::vector<AnimState> states;
    std::string entry;
    std::vector<AnimTransition> transitions;
    std::vector<AnimParameter> parameters;
    float speed = 1;

    void setBool(const std::string& name, bool value) { values_[name] = value ? 1.0f : 0.0f; }
    bool getBool(const std::string& name) const { return value(name) != 0; }
    void setFloat(const std::string& name, float value) { values_[name] = value; }
    float getFloat(const std::string& name) const { return value(name); }
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name) { triggers_.erase(name); }
    bool triggerSet(const std::string& name) const { return triggers_.count(name) > 0; }
    // How often each trigger was fired, for tests and dumps.
    int triggerCount(const std::string& name) const;

    const std::string& currentState() const { return state_; }
    float stateTime() const { return stateTime_; }

    void awake() override;
    void onEnable() override;
    void animate(const GameTime& time) override;
    void dumpState(Data& state) const override;
    Status validate() const override;

private:
    float value(const std::string& name) const;
    const AnimState* findState(const std::string& name) const;
    void enter(const std::string& name);
    bool holds(const AnimCondition& c) const;
    bool conditionsHold(const AnimTransition& t) const;
    void fireEvents(const AnimState& s, float from, float to, bool fromStart);

    std::map<std::string, float> values_;
    std::set<std::string> triggers_;
    std::map<std::string, int> triggerCounts_;
    std::string state_;
    float stateTime_ = 0;
    bool justEntered_ = false;
};

}  // namespace mb
