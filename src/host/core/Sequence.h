#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace mb {

class Component;
class Engine;
struct SequenceTask;

// What a suspended timed sequence waits for.
struct Wait {
    enum class Kind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, While, Awaited };
    Kind kind = Kind::None;
    double until = 0;         // scaled or real time at which the wait is over
    std::uint64_t frame = 0;  // the frame in which the wait began
    std::function<bool()> condition;
    std::weak_ptr<SequenceTask> awaited;  // the sequence whose end is awaited
};

class SequenceAwaiter;

// A timed sequence: a coroutine owned by a component, resumed by the frame loop. Write it as
//   Sequence Fader::BlackScreenRoutine() { co_await WaitForSeconds{0.5f}; ... }
// and start it with startSequence(); it runs at once up to its first wait.
//
// A sequence can await another one of its component's as one of its steps:
//   co_await ClimbUp();
// The awaited sequence starts there, runs to its end, and the awaiting one goes on in the same
// moment. It is a part of the awaiting one: stopping that one stops it too.
class Sequence {
public:
    struct promise_type {
        Component* owner = nullptr;
        Engine* engine = nullptr;
        SequenceTask* task = nullptr;  // the started sequence this coroutine runs
        Wait wait;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : h_(other.h_) { other.h_ = {}; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool empty() const { return !h_; }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    SequenceAwaiter operator co_await() &&;

private:
    explicit Sequence(Handle h) : h_(h) {}
    Handle h_;
};

// A started sequence. Its component owns it; handles and awaiting sequences see it weakly.
struct SequenceTask : std::enable_shared_from_this<SequenceTask> {
    Sequence::Handle coroutine;
    Component* owner = nullptr;
    bool over = false;                                 // ran to its end or was stopped
    std::weak_ptr<SequenceTask> part;                  // the sequence it awaits as one of its steps
    std::vector<std::weak_ptr<SequenceTask>> waiters;  // sequences that await its end
};

// Names one started sequence, to stop it (Component::stopSequence) or to await its end:
//   SequenceHandle spawn = startSequence(SpawnItems());
//   co_await spawn;
// A sequence awaited by its handle runs on its own: stopping the awaiting one leaves it running.
// When it runs to its end the awaiting one goes on in the same moment; when it is stopped (or
// its component goes away) the awaiting one goes on at the next sequence step. A handle of a
// sequence that is over is harmless: stopping it does nothing, awaiting it goes on at once.
class SequenceHandle {
public:
    SequenceHandle() = default;
    bool running() const;

    bool await_ready() const noexcept { return !running(); }
    void await_suspend(Sequence::Handle awaiting) const;
    void await_resume() const noexcept {}

private:
    friend class Component;
    explicit SequenceHandle(std::weak_ptr<SequenceTask> task) : task_(std::move(task)) {}
    std::weak_ptr<SequenceTask> task_;
};

// Awaits a sequence as a part of the awaiting one; see Sequence.
class SequenceAwaiter {
public:
    explicit SequenceAwaiter(Sequence inner) : inner_(std::move(inner)) {}
    bool await_ready() const noexcept { return inner_.empty(); }
    bool await_suspend(Sequence::Handle awaiting);
    void await_resume() const noexcept {}

private:
    Sequence inner_;
};

inline SequenceAwaiter Sequence::operator co_await() && {
    return SequenceAwaiter(std::move(*this));
}

// Waits a number of scaled seconds; frozen while the time scale is 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits a number of real seconds, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until the end of the current frame, after overlay drawing.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits for the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits while the condition holds; tested now, then once per frame.
struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const { return !condition(); }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace mb
