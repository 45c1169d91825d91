/*
 * Fills the catalogue from the assets folder in two steps, the scene list and then the clips, and
 * answers lookups from what was kept. Each step returns an error text, or nothing on success, and
 * a bad scene list leaves the clips unread. Scene files are not opened here: a listed name is only
 * turned into a path.
 */
#include "host/core/AssetCatalogue.h"

#include <algorithm>

#include "host/base/DataFolder.h"
#include "host/base/JsonData.h"
#include "host/core/ClipCatalogue.h"

namespace mb {

std::optional<std::string> AssetCatalogue::load(const std::filesystem::path& assetsDir) {
    assetsDir_ = assetsDir;
    if (assetsDir_.empty()) return std::nullopt;
    if (auto problem = loadSceneList()) return problem;
    return loadClips();
}

std::optional<std::string> AssetCatalogue::loadSceneList() {
    const auto listFile = sceneListFile();
    std::string error;
    // A folder without a scene list is accepted and adds no scenes; sceneFile then refuses a name
    // as not listed.
    if (!entryExists(listFile, error)) return std::nullopt;
    if (!error.empty()) return listFile.string() + ": " + error;
    auto data = readJsonFile(listFile);
    // Null both when the file could not be read and when the key is absent, so the test below
    // covers both and then picks the message.
    const Data* scenes = data ? data->find("scenes") : nullptr;
    if (!scenes || !scenes->isArray())
        return listFile.string() + ": " +
               (data ? "expected {\"scenes\": [names...]}" : data.error());
    for (const Data& s : scenes->asArray()) {
        if (!s.isString()) return listFile.string() + ": scenes: every entry must be a scene name";
        sceneList_.push_back(s.asString());
    }
    if (const Data* services = data->find("services")) {
        if (!services->isString())
            return listFile.string() + ": services: expected the path of a part";
        servicesPart_ = services->asString();
    }
    return std::nullopt;
}

std::optional<std::string> AssetCatalogue::loadClips() {
    const Result<ClipSources> clips = loadClipCatalogue(assetsDir_ / "clips");
    if (!clips) return clips.error();
    // Only the length is kept, and it replaces one that setClipLength stored under the same name.
    for (const auto& [name, clip] : *clips) clips_[name] = clip.seconds();
    return std::nullopt;
}

bool AssetCatalogue::listed(const std::string& scene) const {
    return std::find(sceneList_.begin(), sceneList_.end(), scene) != sceneList_.end();
}

std::optional<std::filesystem::path> AssetCatalogue::sceneFile(const std::string& name,
                                                               std::string& error) const {
    if (!listed(name)) {
        error =
            "scene \"" + name + "\" is not in the scene list (" + sceneListFile().string() + ")";
        return std::nullopt;
    }
    return scenesDir() / (name + ".json");
}

std::optional<double> AssetCatalogue::clipLength(const std::string& clip) const {
    auto it = clips_.find(clip);
    if (it == clips_.end()) return std::nullopt;
    return it->second;
}

}  // namespace mb
