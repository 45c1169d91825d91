/*
 * Maps file names to paths under the root and does whole-file reads, replacements and removals
 * with POSIX calls. Each public method first passes its name through pathOf and goes no further
 * when that refuses it. System failures end in fail, which turns an errno value into the caller's
 * text, so errno has to be taken before another call can change it. Descriptors are held by
 * FileDescriptor, which lets the methods return early without leaking one.
 */
#include "host/services/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mb {

namespace {

namespace fs = std::filesystem;

// Returns false so that a bool method can report and leave in one statement.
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
        const int result = ::close(fd_);
        // Cleared even when close failed: the number may already belong to another open file,
        // which the destructor would otherwise close.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// One write may take only part of the bytes: of 10 bytes with 4 taken, subspan(4) leaves 6 for the
// next round. An interrupted call is repeated, and an empty span succeeds without any write.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, yet the caller builds its message from errno, so a
            // plain I/O error is put there.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// A rename changes the folder's entries, not the file, so flushing the file alone would not make
// the new name last through a crash.
bool syncFolder(const fs::path& folder, std::string* error) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return fail(error, "cannot open folder", folder, errno);
    if (::fsync(fd.get()) != 0) return fail(error, "cannot flush folder", folder, errno);
    return true;
}

}  // namespace

std::optional<fs::path> DataFolder::pathOf(const std::string& name, std::string* error) const {
    const fs::path relative(name);
    // An absolute name has to be refused because root_ / relative would then drop the root
    // altogether.
    bool leaves = name.empty() || relative.is_absolute() || relative.has_root_name();
    // Any ".." part is refused, even where the path would end up inside: "saves/a.json" passes,
    // "../a.json" and "saves/../a.json" do not.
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
    // With the error code overload a path that cannot be examined gives false instead of throwing.
    // A folder of that name gives false too.
    return path && fs::is_regular_file(*path, ec);
}

std::optional<std::vector<std::uint8_t>> DataFolder::read(const std::string& name,
                                                          std::string* error) const {
    const auto path = pathOf(name, error);
    if (!path) return std::nullopt;
    FileDescriptor fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        fail(error, "cannot open", *path, errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    // The size only saves reallocations. The loop below reads until the end of the file, so a file
    // whose size is reported wrongly or changes meanwhile still works.
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(error, "cannot read", *path, errno);
            return std::nullopt;
        }
        // An empty file gives an empty vector, which is distinct from the nullopt of a failure.
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

bool DataFolder::writeAtomically(const std::string& name, std::span<const std::uint8_t> bytes,
                                 std::string* error) {
    const auto path = pathOf(name, error);
    if (!path) return false;
    const fs::path folder = path->has_parent_path() ? path->parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The return value of create_directories is no use here, since it is also false when the
    // folder already exists; only ec tells a failure.
    if (ec) return fail(error, "cannot create folder", folder, ec.value());

    // The temporary file stays in the same folder because a rename is atomic only within one file
    // system. One left over from an earlier run is emptied by O_TRUNC.
    fs::path temporary = *path;
    temporary += ".tmp";
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return fail(error, "cannot create", temporary, errno);
    // The chain stops at the first step that fails, so errno still belongs to the step named. The
    // flush must come before the rename, or the new name could reach the disk ahead of the
    // contents.
    const char* step = nullptr;
    if (!writeAll(fd.get(), bytes)) {
        step = "cannot write";
    } else if (::fsync(fd.get()) != 0) {
        step = "cannot flush";
    } else if (fd.close() != 0) {
        step = "cannot close";
    }
    if (step) {
        // Saved first, because unlink may overwrite errno.
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(error, step, temporary, err);
    }
    if (::rename(temporary.c_str(), path->c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot replace", *path, err);
    }
    // A failure here comes after the rename: the method returns false although the new contents
    // are already in place.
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

}  // namespace mb
