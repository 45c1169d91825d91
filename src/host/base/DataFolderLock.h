#pragma once

#include <filesystem>
#include <string>

namespace mb {

// One running copy of the app per data folder: an advisory lock (flock) on `musicbox.lock` in
// the folder, held for as long as the object lives. The kernel drops the lock with the process,
// however it ends, so a file left by a killed run never blocks a start; the file itself stays,
// since unlinking a lock file lets a third copy lock a new file while another holds the old one.
// A flock belongs to the open file description, so a second lock taken in the same process is
// refused just as one taken by a second process is.
class DataFolderLock {
public:
    static constexpr const char* kFileName = "musicbox.lock";

    enum class State {
        Held,        // this object holds the folder
        InUse,       // another holds it
        NoFolder,    // the folder is not there and cannot be made
        Unlockable,  // the folder is there, but the lock cannot be taken in it
    };

    // Takes the lock at once, never waiting, creating the folder and the file when missing.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    // For NoFolder and Unlockable: the path and the system's reason.
    const std::string& error() const { return error_; }

private:
    State state_ = State::Held;
    std::string error_;
    int fd_ = -1;
};

}  // namespace mb
