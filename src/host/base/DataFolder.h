#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mb {

// The bytes of a regular file. Anything else (a folder, a FIFO, a device) is refused before a
// read, so that a FIFO in its place cannot stall the caller. On failure `why` tells the step and
// the reason: "cannot open: No such file or directory", "cannot read: not a regular file".
// At most `limit` bytes are read.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& file,
                                                         std::string& why,
                                                         std::size_t limit = SIZE_MAX);

// Whether anything is at `file` (a file, a folder, a FIFO, a dangling link). An error other than
// its absence, such as a symlink loop or a folder that cannot be searched, is told in `error`
// ("cannot be read: " and the reason) and counts as something there that cannot be used.
bool entryExists(const std::filesystem::path& file, std::string& error);

// The app's persistent data folder. Files are named relative to the root ("app.just"); a name
// that would leave the folder is refused. Failures return false or nothing and, when error is not
// null, a short text naming the path and the system's reason.
class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    bool exists(const std::string& name) const;
    // Only a regular file is read (see readRegularFile), `limit` bytes of it at most.
    std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::string* error,
                                                  std::size_t limit = SIZE_MAX) const;
    // Writes "<name>.tmp" beside the file, flushes it to disk, renames it over the file and
    // flushes the folder, so that after a crash at any moment the file is either the old or the
    // new one. Creates the folders on the way when missing.
    bool writeAtomically(const std::string& name, std::span<const std::uint8_t> bytes,
                         std::string* error);
    // A file that is not there counts as removed.
    bool remove(const std::string& name, std::string* error);
    // Removes the temporary files that writeAtomically leaves in the folder itself when the
    // process is killed before its rename. Call it before anything writes.
    void removeLeftoverTemporaries();

private:
    std::optional<std::filesystem::path> pathOf(const std::string& name, std::string* error) const;

    std::filesystem::path root_;
};

}  // namespace mb
