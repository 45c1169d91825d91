#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "host/ports/UrlOpener.h"

namespace mb {

class Log;

// Opens store pages on the desktop: each one is handed to the desktop's opener (xdg-open) as one
// argument through posix_spawn, never through a shell. Anything else is refused with one
// diagnostic line.
class DesktopUrlOpener : public UrlOpener {
public:
    DesktopUrlOpener(std::string storeBaseAddress, Log& diagnostics,
                     std::string program = "xdg-open");
    ~DesktopUrlOpener();
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

    // Opens a store page or refuses anything else (isStorePage); returns whether the opener was
    // started.
    bool open(const std::string& address) override;
    // Collects openers that have finished, so that none lingers as a zombie.
    void reap();
    // Waits until every opener started has finished (tests).
    void waitForAll();

private:
    std::string base_;
    Log& diagnostics_;
    std::string program_;
    std::vector<pid_t> running_;
};

}  // namespace mb
