#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FileText.h"
#include "SceneDumps.h"
#include "TempFolder.h"
#include "host/base/JsonData.h"

// What runs with the answers to keys and presses compare: the assets without the answering
// objects, and the game state of a dump without them.
// The objects the answers add to every scene.
inline bool added(const std::string& path) {
    return path.rfind("TapAnswer", 0) == 0 || path.rfind("KeyPlay", 0) == 0;
}

// A copy of the assets whose scenes lack the answering objects (one line each in the scene files).
inline std::filesystem::path assetsWithoutAnswers(const TempFolder& folder) {
    namespace fs = std::filesystem;
    const fs::path to = folder.path() / "plain-assets";
    fs::copy(fs::path(MUSICBOX_SOURCE_DIR) / "assets", to, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(to / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        std::istringstream in(readText(entry.path()));
        std::string kept, line;
        while (std::getline(in, line))
            if (line.find("\"parts/TapAnswer.json\"") == std::string::npos &&
                line.find("\"name\": \"KeyPlay\"") == std::string::npos)
                kept += line + "\n";
        std::ofstream(entry.path()) << kept;
    }
    return to;
}

// The dump without the answering objects, and without sibling places (the added objects shift
// those of the objects after them).
inline std::string gameState(const mb::Data& dump) {
    mb::Data copy = dump;
    for (auto& [key, value] : copy.asObject()) {
        if (key != "objects") continue;
        mb::Data::Array kept;
        for (const mb::Data& o : value.asArray()) {
            if (added(o.find("path")->asString())) continue;
            mb::Data object = o;
            auto& members = object.asObject();
            members.erase(std::remove_if(members.begin(), members.end(),
                                         [](const auto& m) { return m.first == "sibling"; }),
                          members.end());
            kept.push_back(object);
        }
        value = kept;
    }
    return mb::toJson(copy, 1);
}

// The state entry `key` of the first component of the object at path that has one.
inline const mb::Data* stateEntry(const mb::Data& dump, const std::string& path,
                                  const std::string& key) {
    const mb::Data* o = dumpedObjectAt(dump, path);
    if (!o) return nullptr;
    for (const mb::Data& c : o->find("components")->asArray())
        if (const mb::Data* state = c.find("state"))
            if (const mb::Data* v = state->find(key)) return v;
    return nullptr;
}

// That entry as a number (a truth as 1 or 0); -1 when there is none.
inline double stateOf(const mb::Data& dump, const std::string& path, const std::string& key) {
    const mb::Data* v = stateEntry(dump, path, key);
    if (!v) return -1;
    return v->isBool() ? (v->asBool() ? 1 : 0) : v->asNumber();
}
