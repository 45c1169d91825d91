#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/base/Result.h"

namespace mb {

class Data;

// A size a sprite is drawn at, in logical screen pixels (the host's 1920x1080 screen, at which
// the desktop's window draws one pixel for each).
struct DrawnSize {
    float width = 0, height = 0;
    friend bool operator==(const DrawnSize&, const DrawnSize&) = default;
};

// How the scene files use a sprite.
struct SpriteUse {
    std::vector<DrawnSize> ui;  // the sizes its UI images draw it at
    // Drawn in the world by a sprite renderer, at most at this scale of its object; 0: not.
    float worldScale = 0;
};

// The sprite names the scene files name, and the sizes their UI images draw them at, read from
// the files as data: a "sprite" field, or any field whose key holds "sprites" or ends in "Sprite"
// (the lists and slots the logic swaps pictures from), names sprites; an object with a rectangle
// and a UI image draws that image's sprite at the rectangle's size, times the object's scale; a
// sprite renderer draws its sprite in the world at its object's scale. What the logic sets at run
// time beyond that (a carousel slot's growing) is not in the files.
class SceneSprites {
public:
    // Every *.json file below the folder, shared parts included; an error names the file.
    static Result<SceneSprites> read(const std::filesystem::path& scenesDir);
    // One scene file's tree.
    void add(const Data& tree);

    // Every sprite name met, with how it is drawn (nothing known for one only named in a list).
    const std::map<std::string, SpriteUse>& sprites() const { return sprites_; }

private:
    void walk(const Data& node);
    void collectNames(const Data& value);
    void name(const std::string& sprite);

    std::map<std::string, SpriteUse> sprites_;
};

}  // namespace mb
