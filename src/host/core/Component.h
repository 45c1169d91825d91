#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/base/Data.h"
#include "host/base/Result.h"
#include "host/core/GameObject.h"
#include "host/core/Math.h"
#include "host/core/Ref.h"
#include "host/core/Sequence.h"

namespace mb {

class ClassInfo;
class Engine;
class HitBox;
class KindLists;
class Overlay;

struct PointerEvent {
    Vec2 position;  // screen pixels, origin at the bottom left
    Vec2 delta;     // movement since the previous drag event (drag only)
};

// The pointer events a component takes; the UI routes an event to the nearest object (the one hit
// or an ancestor) with a component that takes it.
enum PointerEvents : unsigned {
    kPointerNone = 0,
    kPointerDown = 1 << 0,
    kPointerUp = 1 << 1,
    kPointerEnter = 1 << 2,
    kPointerExit = 1 << 3,
    kPointerDrag = 1 << 4,
    kPointerClick = 1 << 5,
};

// Base of every component. The engine calls the host moments below; the frame order is
// documented on Engine::step().
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    Engine& engine() const { return object_->engine(); }
    const ClassInfo* classInfo() const { return classInfo_; }
    const std::string& className() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

    // Host moments.
    virtual void awake() {}  // created (first shown)
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}  // once, before the component's first frame
    // The frame moment. A class that has none leaves it alone: the frame loop then learns from
    // the first call that there is nothing to run and calls it no more (the same for animate and
    // onOverlay).
    virtual void update();
    virtual void onOverlay(Overlay&);
    virtual unsigned pointerEvents() const { return kPointerNone; }
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onTap() {}
    virtual void onTriggerEnter(HitBox& /*other*/) {}
    virtual void onApplicationQuit() {}
    virtual void onDestroy() {}

    // Engine components (animation, particles, sound) advance here, after the timed sequences.
    virtual void animate(const struct GameTime&);

    // Called when the component is attached to its object: engine components whose kind a
    // frame-loop system looks for join that kind's list here.
    virtual void joinKindLists(KindLists&) {}

    // Engine state beyond the configured fields, for dumps.
    virtual void dumpState(Data& /*state*/) const {}
    // Consistency check once the scene is loaded: the first problem, naming the field.
    virtual Status validate() const { return {}; }

    // Timed sequences: started now and run up to the first wait; they die with the component and
    // stop for good when its object is hidden. A stopped sequence runs on up to its next wait and
    // is never resumed. The handle of a sequence that cannot start (the object is hidden) is
    // already over.
    SequenceHandle startSequence(Sequence sequence);
    // Stops one of this component's sequences, with the sequences it awaits as its parts; a
    // handle that is over, or names another component's sequence, changes nothing.
    void stopSequence(const SequenceHandle& handle);
    void stopAllSequences();
    // Running sequences, each awaited part counted on its own.
    std::size_t runningSequences() const;
    // Calls fn after a number of scaled seconds, unless the component is destroyed first. While
    // its object is hidden the call waits; once shown again an overdue call comes at once.
    void invokeAfter(double scaledSeconds, std::function<void()> fn);

    template <class T>
    Ref<T> refAs() {
        return Ref<T>(std::weak_ptr<T>(std::static_pointer_cast<T>(shared_from_this())));
    }

private:
    friend class ComponentHost;    // the host state and moments the engine drives
    friend class SequenceAwaiter;  // a sequence awaiting another of the same component
    friend class KindLists;        // marks the kinds a component joined

    struct Delayed {
        double until;
        std::uint64_t frame;
        std::uint64_t order;
        std::function<void()> fn;
    };

    // The frame loop leaves out a moment the class does not override (see update()).
    void learnedNothingToRun(bool& flag);
    // It has a sequence or a delayed call now: the frame loop's timed moments come to it.
    void noteTimed();
    void runSequences();
    void runEndOfFrame();
    void runDelayed();
    void reapSequences();
    std::shared_ptr<SequenceTask> launch(Sequence sequence);
    void resume(SequenceTask& task);
    void stop(SequenceTask& task);

    GameObject* object_ = nullptr;
    const ClassInfo* classInfo_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
    bool anyOver_ = false;  // some sequence has ended or was stopped and awaits removal
    bool noUpdate_ = false;
    bool noAnimate_ = false;
    bool noOverlay_ = false;
    bool timed_ = false;            // among the frame loop's timed components
    std::uint32_t frameIndex_ = 0;  // its place among the frame's components
    std::uint64_t kindBits_ = 0;    // the kinds whose lists it joined, one bit each
    // In the order started, so an awaited part comes after the sequence it is a part of.
    std::vector<std::shared_ptr<SequenceTask>> sequences_;
    std::vector<Delayed> delayed_;
};

// A weak reference to a component, from the component itself: `instance = Ref<Fader>(this)`.
template <class T>
Ref<T> refTo(T* component) {
    if (!component) return {};
    return component->template refAs<T>();
}

}  // namespace mb
