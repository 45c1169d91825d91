#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/base/Result.h"

namespace mb {

// How a second start finds the copy already running on the same data folder and asks it to come
// to the front, rather than opening another window that grabs the keyboard too. The running copy
// listens on a Unix domain socket named after its data folder; the second connects and sends one
// fixed byte, and the first only ever raises its window on it: nothing read is run or kept. The
// socket lies in $XDG_RUNTIME_DIR (the user's own, mode 0700), or without one in the data folder.
class FrontDoor {
public:
    // The one message there is: "come to the front".
    static constexpr char kKnock = 'R';

    // The socket's path for a data folder: $XDG_RUNTIME_DIR/musicbox-<FNV-1a of the folder's
    // path>.sock, or musicbox.sock in the folder.
    static std::filesystem::path socketFor(const std::filesystem::path& dataFolder);
    // Asks the copy listening there to come to the front; an error when none listens.
    static Status knock(const std::filesystem::path& socket);

    FrontDoor() = default;
    ~FrontDoor();
    FrontDoor(const FrontDoor&) = delete;
    FrontDoor& operator=(const FrontDoor&) = delete;

    // Listens at the path, never blocking. Only the holder of the data folder's lock opens it,
    // so a socket file left there by a copy that was killed is its own and is replaced.
    Status open(const std::filesystem::path& socket);
    bool isOpen() const { return fd_ >= 0; }
    // Whether a second start knocked since the last call; takes every waiting connection.
    bool knocked();

private:
    static constexpr std::size_t kMostPending = 8;
    static constexpr int kCallsToWait = 120;  // about two seconds of frames
    struct Pending {
        int fd;
        int calls;
    };

    int fd_ = -1;
    std::vector<Pending> pending_;
    std::filesystem::path path_;
};

}  // namespace mb
