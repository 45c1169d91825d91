#include "host/audio/MappingFaultGuard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace mb {

namespace {

// A place of the table. The handler may run on any thread, in the middle of anything, so it
// reads the table with lock-free atomic loads alone: a place's length is stored before its base,
// and a base of 0 is a free place.
struct Mapping {
    std::atomic<std::uintptr_t> base{0};
    std::atomic<std::size_t> length{0};
};
std::array<Mapping, 256> mappings;
std::mutex mappingsLock;  // taken by the threads that add and remove, never by the handler
struct sigaction previousAction {};

bool inMapping(std::uintptr_t address) {
    for (const Mapping& m : mappings) {
        const std::uintptr_t base = m.base.load(std::memory_order_acquire);
        if (base != 0 && address >= base &&
            address - base < m.length.load(std::memory_order_acquire))
            return true;
    }
    return false;
}

// The SA_SIGINFO handler: si_addr is the address whose read faulted.
void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (inMapping(address)) {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        void* at = reinterpret_cast<void*>(address & ~(page - 1));
        if (::mmap(at, page, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
            MAP_FAILED)
            return;
    }
    // Not ours: whoever handled it before does, or the default ends the app as it would have.
    if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN &&
               previousAction.sa_handler) {
        previousAction.sa_handler(signal);
    } else {
        ::signal(signal, SIG_DFL);
    }
}

}  // namespace

bool guardMapping(void* base, std::size_t length) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
    const std::lock_guard lock(mappingsLock);
    for (Mapping& m : mappings) {
        if (m.base.load(std::memory_order_relaxed) != 0) continue;
        m.length.store(length, std::memory_order_release);
        m.base.store(reinterpret_cast<std::uintptr_t>(base), std::memory_order_release);
        return true;
    }
    return false;
}

void unguardMapping(void* base) {
    const std::lock_guard lock(mappingsLock);
    for (Mapping& m : mappings)
        if (m.base.load(std::memory_order_relaxed) == reinterpret_cast<std::uintptr_t>(base))
            m.base.store(0, std::memory_order_release);
}

}  // namespace mb
