/*
 * Looks up and stores integers by key; a set marks them dirty even if the value is unchanged.
 */
#include "host/base/Settings.h"

namespace mb {

int Settings::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Settings::setInt(const std::string& key, int value) {
    values_[key] = value;
    dirty_ = true;
}

}  // namespace mb
