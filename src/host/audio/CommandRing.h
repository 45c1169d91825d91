#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace mb {

// A single-producer single-consumer (SPSC) lock-free ring buffer: a fixed ring from one thread to
// one other, where the producer never waits for the consumer, it is told when the ring is full.
// The head and the tail count up without end and are masked by the power-of-two capacity; each
// side publishes its index with a release store that the other reads with an acquire load, so an
// item is whole before it is seen. The two indices sit on cache lines of their own (no false
// sharing between the two threads).
template <class T, std::size_t Capacity>
class CommandRing {
    static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

public:
    // Producer: false when full.
    bool push(const T& item) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
        items_[head & (Capacity - 1)] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer: false when empty.
    bool pop(T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (head_.load(std::memory_order_acquire) == tail) return false;
        item = items_[tail & (Capacity - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity> items_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace mb
