/*
 * Lets a second start signal a running copy through a Unix domain socket. Both sides derive the
 * same path with socketFor; the running copy calls open once and then polls knocked, while the
 * other calls knock, which sends its byte without waiting for an answer. Accepted connections stay
 * in pending_ between polls until they deliver a byte, end or run out of calls.
 */
#include "host/base/FrontDoor.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/base/Fnv1a.h"

namespace mb {

namespace {

// The address of a path, or nothing when it is too long for one.
bool addressOf(const std::filesystem::path& socket, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string& text = socket.native();
    // The size must stay below that of sun_path, since the copy includes the terminating zero.
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Reads errno, so it must run before a close or another call that may change it.
std::string reason() {
    return std::generic_category().message(errno);
}

}  // namespace

std::filesystem::path FrontDoor::socketFor(const std::filesystem::path& dataFolder) {
    std::error_code ec;
    // Resolves links and relative parts, so that different spellings of one folder give the same
    // socket.
    std::filesystem::path folder = std::filesystem::weakly_canonical(dataFolder, ec);
    if (ec) folder = std::filesystem::absolute(dataFolder, ec);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && std::filesystem::is_directory(runtime, ec)) {
        char name[40];
        // The hash keeps the name at 30 characters however long the folder's path is, which
        // matters because socket addresses are short; with the terminating zero it fits the
        // buffer.
        std::snprintf(name, sizeof name, "musicbox-%016llx.sock",
                      static_cast<unsigned long long>(Fnv1a().add(folder.native()).value()));
        return std::filesystem::path(runtime) / name;
    }
    return folder / "musicbox.sock";
}

Status FrontDoor::knock(const std::filesystem::path& socket) {
    sockaddr_un address{};
    if (!addressOf(socket, address)) return Error{socket.string() + ": path too long"};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Error{"socket: " + reason()};
    Status done;
    // A socket file whose listener is gone refuses the connection, which becomes the error.
    // MSG_NOSIGNAL turns a listener that closes early into an error too, instead of a SIGPIPE that
    // would end the process.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        done = Error{socket.string() + ": " + reason()};
    else if (::send(fd, &kKnock, 1, MSG_NOSIGNAL) != 1)
        done = Error{socket.string() + ": " + reason()};
    ::close(fd);
    return done;
}

FrontDoor::~FrontDoor() {
    for (const Pending& p : pending_) ::close(p.fd);
    // A door that never opened leaves the path alone, as the socket there may be another copy's.
    if (fd_ < 0) return;
    ::close(fd_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

Status FrontDoor::open(const std::filesystem::path& socket) {
    sockaddr_un address{};
    if (!addressOf(socket, address))
        return Error{"cannot listen at " + socket.string() + ": path too long"};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Error{"cannot listen at " + socket.string() + ": " + reason()};
    ::unlink(address.sun_path);
    // bind fails on a path that already exists, hence the unlink before it.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        const std::string why = reason();
        ::close(fd);
        return Error{"cannot listen at " + socket.string() + ": " + why};
    }
    // Set only once listening works, so isOpen stays false after a failure.
    fd_ = fd;
    path_ = socket;
    return {};
}

bool FrontDoor::knocked() {
    if (fd_ < 0) return false;
    // A few new connections at a time, each kept for a few calls until its byte comes: a flood
    // costs a frame a few system calls, no more, and a slow client no wait.
    while (pending_.size() < kMostPending) {
        // Accepted sockets do not inherit the listener's non-blocking mode on Linux, so it is
        // asked for again; without it the recv below could stall the caller.
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) break;
        pending_.push_back({client, 0});
    }
    bool knock = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        char byte = 0;
        const ssize_t got = ::recv(it->fd, &byte, 1, 0);
        const bool waiting = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (got == 1 && byte == kKnock) knock = true;
        // A silent connection survives 119 calls and is closed on the 120th. One that sent a byte,
        // hung up or failed is closed at once, and several knocks in one call count as one.
        if (waiting && ++it->calls < kCallsToWait) {
            ++it;
            continue;
        }
        ::close(it->fd);
        it = pending_.erase(it);
    }
    return knock;
}

}  // namespace mb
