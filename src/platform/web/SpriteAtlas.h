#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/base/Result.h"

namespace mb {

class Data;

// Where each sprite's picture sits in the atlases the native build prepares for the web: a JSON
// map {"atlases":["atlas-0.png",...],"sprites":{"name":{"atlas":0,"x":..,"y":..,"w":..,"h":..,
// "drawn":[w,h],"opaque":true,"variants":[{...},...]}},"placeholder":{...}}, the atlas files named
// from the map's own folder. A sprite drawn at shapes of another aspect has a piece for each
// ("variants"); the drawing takes the one whose drawn aspect is nearest its box. "placeholder" is
// the picture of a sprite the art catalogue lacks. A sprite the map lacks is drawn as a stand-in.
class SpriteAtlas {
public:
    struct Place {
        int atlas = 0;
        float x = 0, y = 0, width = 0, height = 0;
        float drawnWidth = 0, drawnHeight = 0;  // the size it was rasterised for on the screen
        bool opaque = false;                    // no pixel of it lets what is under show
    };

    // A missing or broken map is an error naming the file and what is wrong.
    static Result<SpriteAtlas> load(const std::filesystem::path& file);
    static Result<SpriteAtlas> fromData(const Data& data, const std::filesystem::path& folder);

    // The sprite's piece for a box of that size; null when the map lacks the sprite.
    const Place* find(const std::string& sprite, float width = 0, float height = 0) const;
    const Place* placeholder() const { return placeholder_ ? &*placeholder_ : nullptr; }
    // The atlas files, in index order.
    const std::vector<std::filesystem::path>& atlasFiles() const { return files_; }
    std::size_t size() const { return pieces_.size(); }

private:
    std::vector<std::filesystem::path> files_;
    std::map<std::string, std::vector<Place>> pieces_;
    std::optional<Place> placeholder_;
};

}  // namespace mb
