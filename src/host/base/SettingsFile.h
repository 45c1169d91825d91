#pragma once

namespace mb {

class DataFolder;
class Log;
class Settings;

// Keeps the stored settings in settings.json in the data folder: read once at start, written whole
// after a frame that changed them. A folder-less engine keeps them in memory only.
class SettingsFile {
public:
    SettingsFile(DataFolder& folder, Settings& settings, Log& diagnostics)
        : folder_(folder), settings_(settings), diagnostics_(diagnostics) {}

    void load();
    void flush();

private:
    DataFolder& folder_;
    Settings& settings_;
    Log& diagnostics_;
};

}  // namespace mb
