#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/base/Result.h"

namespace mb {

class Data;

// Where each sprite's picture sits in the atlases the native build prepares for the web: a JSON
// map {"atlases":["atlas-0.png",...],"sprites":{"name":{"atlas":0,"x":..,"y":..,"w":..,"h":..}}},
// the atlas files named from the map's own folder. A sprite it lacks is drawn as a stand-in.
class SpriteAtlas {
public:
    struct Place {
        int atlas = 0;
        float x = 0, y = 0, width = 0, height = 0;
    };

    // No file is an empty map; a broken one is an error naming the file and what is wrong.
    static Result<SpriteAtlas> load(const std::filesystem::path& file);
    static Result<SpriteAtlas> fromData(const Data& data, const std::filesystem::path& folder);

    const Place* find(const std::string& sprite) const;
    // The atlas files, in index order.
    const std::vector<std::filesystem::path>& atlasFiles() const { return files_; }

private:
    std::vector<std::filesystem::path> files_;
    std::map<std::string, Place> places_;
};

}  // namespace mb
