#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mb {

// The app's persistent data folder. Files are named relative to the root ("app.just"); a name
// that would leave the folder is refused. Failures return false or nothing and, when error is not
// null, a short text naming the path and the system's reason.
class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    bool exists(const std::string& name) const;
    std::optional<std::vector<std::uint8_t>> read(const std::string& name,
                                                  std::string* error) const;
    // Writes "<name>.tmp" beside the file, flushes it to disk, renames it over the file and
    // flushes the folder, so that after a crash at any moment the file is either the old or the
    // new one. Creates the folders on the way when missing.
    bool writeAtomically(const std::string& name, std::span<const std::uint8_t> bytes,
                         std::string* error);
    // A file that is not there counts as removed.
    bool remove(const std::string& name, std::string* error);

private:
    std::optional<std::filesystem::path> pathOf(const std::string& name, std::string* error) const;

    std::filesystem::path root_;
};

}  // namespace mb
