#pragma once

#include <map>
#include <string>

namespace mb {

// Stored integer settings by key. The engine persists them in the data folder after each change.
class Settings {
public:
    int getInt(const std::string& key, int defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    bool has(const std::string& key) const { return values_.count(key) > 0; }
    const std::map<std::string, int>& values() const { return values_; }
    void replaceAll(std::map<std::string, int> values) { values_ = std::move(values); }
    bool dirty() const { return dirty_; }
    void markClean() { dirty_ = false; }

private:
    std::map<std::string, int> values_;
    bool dirty_ = false;
};

}  // namespace mb
