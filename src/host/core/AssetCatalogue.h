#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mb {

// What the assets folder lists: the scenes (scenes/scenes.json, the first one opens at start, and
// the part holding the services that the first scene creates), the sound clips with their lengths
// (one description each in clips/, see ClipCatalogue), and where the scene files are.
class AssetCatalogue {
public:
    // Reads both lists; an empty folder name leaves them empty. Returns the first problem found.
    std::optional<std::string> load(const std::filesystem::path& assetsDir);

    const std::vector<std::string>& sceneList() const { return sceneList_; }
    bool listed(const std::string& scene) const;
    std::filesystem::path scenesDir() const { return assetsDir_ / "scenes"; }
    std::filesystem::path sceneListFile() const { return scenesDir() / "scenes.json"; }
    // The scene list's services part, relative to the scenes folder; empty when it has none.
    const std::string& servicesPart() const { return servicesPart_; }
    // The file of a listed scene; nothing and a message otherwise.
    std::optional<std::filesystem::path> sceneFile(const std::string& name,
                                                   std::string& error) const;

    std::optional<double> clipLength(const std::string& clip) const;
    void setClipLength(const std::string& clip, double seconds) { clips_[clip] = seconds; }

private:
    std::optional<std::string> loadSceneList();
    std::optional<std::string> loadClips();

    std::filesystem::path assetsDir_;
    std::vector<std::string> sceneList_;
    std::string servicesPart_;
    std::map<std::string, double> clips_;
};

}  // namespace mb
