#pragma once

// The sprite names the scene files write, read from the files as data: under a key "sprite",
// "sprites", or one ending in "Sprite" or "Sprites" ("itemSprites").

#include <filesystem>
#include <set>
#include <string>

#include "host/base/Data.h"
#include "host/base/JsonData.h"
#include "host/base/Result.h"

namespace scenesprites {

inline bool namesSprites(const std::string& key) {
    const auto endsWith = [&](const std::string& end) {
        return key.size() >= end.size() &&
               key.compare(key.size() - end.size(), end.size(), end) == 0;
    };
    return key == "sprite" || key == "sprites" || endsWith("Sprite") || endsWith("Sprites");
}

inline void collectNames(const mb::Data& d, std::set<std::string>& out) {
    if (d.isString() && !d.asString().empty()) out.insert(d.asString());
    if (d.isArray())
        for (const mb::Data& e : d.asArray()) collectNames(e, out);
    if (d.isObject())
        for (const auto& [k, v] : d.asObject()) collectNames(v, out);
}

inline void collectSprites(const mb::Data& d, std::set<std::string>& out) {
    if (d.isArray())
        for (const mb::Data& e : d.asArray()) collectSprites(e, out);
    if (!d.isObject()) return;
    for (const auto& [key, value] : d.asObject())
        namesSprites(key) ? collectNames(value, out) : collectSprites(value, out);
}

// Every sprite name in the scene files below `scenesDir`, or the first file's error; `files`
// counts the files read.
inline mb::Result<std::set<std::string>> inScenes(const std::filesystem::path& scenesDir,
                                                  int* files = nullptr) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scenesDir)) {
        if (entry.path().extension() != ".json") continue;
        const auto data = mb::readJsonFile(entry.path());
        if (!data) return mb::Error{data.error()};
        collectSprites(*data, names);
        if (files) ++*files;
    }
    return names;
}

}  // namespace scenesprites
