#include "host/base/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace mb {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        state_ = State::NoFolder;
        error_ = folder.string() + ": " + (ec ? ec.message() : "not a folder");
        return;
    }
    const std::filesystem::path file = folder / kFileName;
    // Opening changes nothing in a file that is there, so a copy turned away leaves the folder
    // as it found it. O_NOFOLLOW and O_NONBLOCK: a link or a FIFO in its place is refused, not
    // followed or waited on.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat info {};
    const char* why = nullptr;
    if (fd_ < 0) {
        why = std::strerror(errno);
    } else if (::fstat(fd_, &info) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else {
        int locked;
        do {
            locked = ::flock(fd_, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked == 0) return;
        if (errno == EWOULDBLOCK) {
            state_ = State::InUse;
        } else {
            why = std::strerror(errno);
        }
    }
    if (why) {
        state_ = State::Unlockable;
        error_ = file.string() + ": " + why;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
    // Closing the last descriptor of the open file releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace mb
