#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace mb {

class Component;
class Engine;

// What a suspended timed sequence waits for.
struct Wait {
    enum class Kind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, While };
    Kind kind = Kind::None;
    double until = 0;         // scaled or real time at which the wait is over
    std::uint64_t frame = 0;  // the frame in which the wait began
    std::function<bool()> condition;
};

// A timed sequence: a coroutine owned by a component, resumed by the frame loop. Write it as
//   Sequence Fader::BlackScreenRoutine() { co_await WaitForSeconds{0.5f}; ... }
// and start it with startSequence(); it runs at once up to its first wait.
class Sequence {
public:
    struct promise_type {
        Component* owner = nullptr;
        Engine* engine = nullptr;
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

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    explicit Sequence(Handle h) : h_(h) {}
    Handle h_;
};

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
