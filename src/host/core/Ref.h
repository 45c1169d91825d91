#pragma once

#include <memory>

namespace mb {

// A weak reference to an engine-owned thing (object, transform, component). It reads as empty
// once the thing is destroyed, so a stale reference can never dangle.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(std::weak_ptr<T> p) : p_(std::move(p)) {}
    Ref(const std::shared_ptr<T>& p) : p_(p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : p_(other.weak()) {}

    // Takes the thing for the call: two atomic read-modify-writes of its count. Code that keeps
    // a plain pointer beside the reference checks it with empty() instead.
    T* get() const { return p_.lock().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !p_.expired(); }
    // Only reads the count: no lock, no read-modify-write.
    bool empty() const { return p_.expired(); }
    void reset() { p_.reset(); }
    const std::weak_ptr<T>& weak() const { return p_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    std::weak_ptr<T> p_;
};

}  // namespace mb
