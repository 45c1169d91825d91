/*
 * Checks an address against the store's base, starts the opener program for it and keeps the
 * process id until that child has been collected. Finished children are collected without blocking
 * at each open and at destruction.
 */
#include "platform/desktop/DesktopUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "host/base/Log.h"

extern char** environ;

namespace mb {

DesktopUrlOpener::DesktopUrlOpener(std::string storeBaseAddress, Log& diagnostics,
                                   std::string program)
    : base_(std::move(storeBaseAddress)), diagnostics_(diagnostics), program_(std::move(program)) {}

DesktopUrlOpener::~DesktopUrlOpener() {
    reap();
}

bool DesktopUrlOpener::open(const std::string& address) {
    reap();
    if (!isStorePage(address, base_)) {
        diagnostics_.write("refused to open \"" + printable(address) +
                           "\": only https pages of the store at " + printable(base_) +
                           " are opened");
        return false;
    }
    // argv takes pointers to writable characters, so both strings are copied into buffers ending
    // in a zero byte.
    std::vector<char> program(program_.begin(), program_.end());
    program.push_back('\0');
    std::vector<char> argument(address.begin(), address.end());
    argument.push_back('\0');
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The call returns its error number instead of setting errno. Success means the opener
    // started, not that a page appeared.
    const int error = posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        diagnostics_.write("open-url: cannot start " + program_ + ": " + std::strerror(error));
        return false;
    }
    running_.push_back(pid);
    diagnostics_.write("open-url: " + address);
    return true;
}

void DesktopUrlOpener::reap() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        // Zero means still running, so the id stays; a collected child or an error removes it.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace mb

namespace mb {

// Unlike reap, this blocks on each child in turn.
void DesktopUrlOpener::waitForAll() {
    for (pid_t pid : running_) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    running_.clear();
}

}  // namespace mb
