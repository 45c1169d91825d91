/*
 * Reads, replaces and removes files under one root folder, reporting failures as text rather than
 * exceptions from the system calls. The methods that take a name first pass it through pathOf,
 * which turns it into a path under the root or refuses it. Reading then goes through
 * readRegularFile, while writing goes through a temporary file, a flush, a rename and a flush of
 * the folder, in that order. Helpers leave the cause in errno, so it has to be picked up before
 * another call can change it.
 */
#include "host/base/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mb {

namespace {

namespace fs = std::filesystem;

// Returns false in every case, so that a caller can report and leave in one statement. The error
// number comes in by value because building the text may itself change errno.
bool fail(std::string* error, const std::string& what, const fs::path& path, int err) {
    if (error) *error = what + " " + path.string() + ": " + std::strerror(err);
    return false;
}

// Closes the descriptor on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }
    // Closes now and reports the result, which for a written file can carry a late write error.
    int close() {
        // The descriptor is given up even when close reports an error. Setting it to -1 keeps the
        // destructor from closing the same number again, which by then may belong to another file.
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// One write may take only part of the bytes, so the span shrinks by what was taken until it is
// empty. An interrupted call is simply repeated. On false, errno holds the reason.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, and the caller would otherwise report a
            // stale one.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// A rename changes the folder's entries, not the file's contents, so flushing the file alone does
// not make the new name durable.
bool syncFolder(const fs::path& folder, std::string* error) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return fail(error, "cannot open folder", folder, errno);
    if (::fsync(fd.get()) != 0) return fail(error, "cannot flush folder", folder, errno);
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readRegularFile(const fs::path& file, std::string& why,
                                                         std::size_t limit) {
    const auto failed = [&why](const char* step, const char* reason) {
        why = std::string(step) + ": " + reason;
        return std::nullopt;
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer; on a regular file it changes
    // nothing.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return failed("cannot open", std::strerror(errno));
    struct stat info {};
    // Asking the open descriptor rather than the path means that the file checked is the very one
    // read below, even if the name is replaced in between.
    if (::fstat(fd.get(), &info) != 0) return failed("cannot read", std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return failed("cannot read", "not a regular file");
    std::vector<std::uint8_t> bytes;
    // The size is only a hint for the reservation; the loop reads until end of file or the limit,
    // so a file that grows or shrinks meanwhile is still handled.
    if (info.st_size > 0) bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    std::uint8_t chunk[16384];
    while (bytes.size() < limit) {
        // With a limit of 20000 a long file is read as at most 16384 bytes and then the remaining
        // 3616. Reaching the limit is no error: the caller gets the shortened contents.
        const ssize_t n = ::read(fd.get(), chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed("cannot read", std::strerror(errno));
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

bool entryExists(const fs::path& file, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    // This test comes before the one on ec, because a missing entry may set ec as well and must
    // not be told as an error.
    if (status.type() == fs::file_type::not_found) return false;
    if (ec) error = "cannot be read: " + ec.message();
    return true;
}

std::optional<fs::path> DataFolder::pathOf(const std::string& name, std::string* error) const {
    const fs::path relative(name);
    bool leaves = name.empty() || relative.is_absolute() || relative.has_root_name();
    // Compares whole path parts, so "a..b" passes while "a/../b" is refused, although it would end
    // up inside the folder.
    for (const fs::path& part : relative) leaves = leaves || part == "..";
    if (leaves) {
        if (error) *error = "file name \"" + name + "\" is not inside " + root_.string();
        return std::nullopt;
    }
    return root_ / relative;
}

bool DataFolder::exists(const std::string& name) const {
    const auto path = pathOf(name, nullptr);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

std::optional<std::vector<std::uint8_t>> DataFolder::read(const std::string& name,
                                                          std::string* error,
                                                          std::size_t limit) const {
    const auto path = pathOf(name, error);
    if (!path) return std::nullopt;
    std::string why;
    auto bytes = readRegularFile(*path, why, limit);
    if (!bytes && error) {
        // Puts the path between step and reason: "cannot open: No such file or directory" becomes
        // "cannot open <path>: No such file or directory". The colon is there because
        // readRegularFile puts one after the step.
        const auto colon = why.find(':');
        *error = why.substr(0, colon) + " " + path->string() + why.substr(colon);
    }
    return bytes;
}

bool DataFolder::writeAtomically(const std::string& name, std::span<const std::uint8_t> bytes,
                                 std::string* error) {
    const auto path = pathOf(name, error);
    if (!path) return false;
    const fs::path folder = path->has_parent_path() ? path->parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(error, "cannot create folder", folder, ec.value());

    fs::path temporary = *path;
    // Appends to the full name, so "app.just" gives "app.just.tmp" in the same folder. The rename
    // below needs both on one filesystem, and removeLeftoverTemporaries looks for this ending.
    temporary += ".tmp";
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return fail(error, "cannot create", temporary, errno);
    const char* step = nullptr;
    // The chain stops at the first failing step, so errno still belongs to the step named. The
    // close must succeed before the rename, as it can report a late write error.
    if (!writeAll(fd.get(), bytes)) {
        step = "cannot write";
    } else if (::fsync(fd.get()) != 0) {
        step = "cannot flush";
    } else if (fd.close() != 0) {
        step = "cannot close";
    }
    if (step) {
        // Saved first, since unlink may overwrite errno.
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(error, step, temporary, err);
    }
    if (::rename(temporary.c_str(), path->c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot replace", *path, err);
    }
    // By now the new file is in place, so a false from here means only that the folder could not
    // be flushed.
    return syncFolder(folder, error);
}

bool DataFolder::remove(const std::string& name, std::string* error) {
    const auto path = pathOf(name, error);
    if (!path) return false;
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
        return fail(error, "cannot remove", *path, errno);
    }
    return true;
}

void DataFolder::removeLeftoverTemporaries() {
    std::error_code ec;
    // Looks at the root only, not at folders below it. An error, such as a missing root, ends the
    // loop quietly.
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        // Nothing but writeAtomically names a file in the app's own folder "*.tmp".
        std::error_code ignored;
        if (file.extension() == ".tmp" && it->is_regular_file(ignored)) fs::remove(file, ignored);
    }
}

}  // namespace mb
