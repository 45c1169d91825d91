#pragma once

#include <cstddef>

namespace mb {

class DataFolder;
class Log;
class Settings;

// Keeps the stored settings in settings.json in the data folder: read once at start, written whole
// after a frame that changed them. A folder-less engine keeps them in memory only.
class SettingsFile {
public:
    // A file larger than this is set aside unread, like any bad settings file. The app stores a
    // handful of keys (under 100 bytes). The limit keeps a start from reading an endless file
    // and bounds the JSON reader's work: its ordered objects look each new key up among the ones
    // before it, so its time grows with the square of the key count (a file of this size holds
    // at most some 33,000 keys, read in under a second; at 1 MiB it would take 13 seconds).
    static constexpr std::size_t kMaxBytes = 256 * 1024;

    SettingsFile(DataFolder& folder, Settings& settings, Log& diagnostics)
        : folder_(folder), settings_(settings), diagnostics_(diagnostics) {}

    void load();
    // Writes the settings when they changed since the last write.
    void flush();

private:
    DataFolder& folder_;
    Settings& settings_;
    Log& diagnostics_;
};

}  // namespace mb
