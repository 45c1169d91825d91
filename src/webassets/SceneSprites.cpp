/*
 * Builds a map from sprite name to use by walking the JSON trees of the scene files. read()
 * gathers and sorts the files, and add() hands each tree to walk(), which recurses through a
 * node's fields first and then looks at the node's own components. Names enter the map through
 * name(), drawn sizes and world scales through the component loop, and uses from all trees merge
 * into the same sprites_ entries.
 */
#include "webassets/SceneSprites.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

#include "host/base/Data.h"
#include "host/base/JsonData.h"

namespace mb {

namespace {

// Ignores case, so "idleSprites", "SPRITES" and "backSprite" match. The suffix test asks for more
// than six characters, which leaves out a bare "sprite": walk() takes that key itself when it
// holds a string, and descends into it otherwise.
bool namesSprites(const std::string& key) {
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("sprites") != std::string::npos ||
           (lower.size() > 6 && lower.compare(lower.size() - 6, 6, "sprite") == 0);
}

// A number list's first two numbers; `fallback` for what is missing.
DrawnSize pairOf(const Data* value, DrawnSize fallback) {
    if (!value || !value->isArray()) return fallback;
    const Data::Array& a = value->asArray();
    DrawnSize out = fallback;
    if (a.size() > 0 && a[0].isNumber()) out.width = static_cast<float>(a[0].asNumber());
    if (a.size() > 1 && a[1].isNumber()) out.height = static_cast<float>(a[1].asNumber());
    return out;
}

}  // namespace

Result<SceneSprites> SceneSprites::read(const std::filesystem::path& scenesDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(scenesDir, ec))
        return Error{"no scenes folder at " + scenesDir.string()};
    std::vector<std::filesystem::path> files;
    // A failed step sets ec and ends the loop, so the check below must come before the list is
    // used; otherwise a partly read folder would pass for a whole one.
    for (auto it = std::filesystem::recursive_directory_iterator(scenesDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) return Error{scenesDir.string() + ": " + ec.message()};
    // Directory order is unspecified. Sorting fixes which bad file is reported first and the order
    // in which sizes are appended to a sprite's ui list.
    std::sort(files.begin(), files.end());
    SceneSprites out;
    for (const auto& file : files) {
        Result<Data> tree = readJsonFile(file);
        if (!tree) return Error{file.string() + ": " + tree.error()};
        out.add(*tree);
    }
    return out;
}

void SceneSprites::add(const Data& tree) {
    walk(tree);
}

void SceneSprites::name(const std::string& sprite) {
    // Indexing creates an empty SpriteUse for a new name and leaves the sizes and scale of a known
    // one as they are.
    if (!sprite.empty()) sprites_[sprite];
}

// Takes strings at any depth below the key and ignores the keys of nested objects, so {"up": "a",
// "down": ["b", ""]} names a and b.
void SceneSprites::collectNames(const Data& value) {
    if (value.isString()) {
        name(value.asString());
    } else if (value.isArray()) {
        for (const Data& d : value.asArray()) collectNames(d);
    } else if (value.isObject()) {
        for (const auto& [key, d] : value.asObject()) collectNames(d);
    }
}

void SceneSprites::walk(const Data& node) {
    if (node.isArray()) {
        for (const Data& d : node.asArray()) walk(d);
        return;
    }
    if (!node.isObject()) return;
    for (const auto& [key, value] : node.asObject()) {
        if (key == "sprite" && value.isString())
            name(value.asString());
        else if (namesSprites(key))
            collectNames(value);
        else
            walk(value);
    }
    const Data* components = node.find("components");
    if (!components || !components->isArray()) return;
    const DrawnSize scale = pairOf(node.find("scale"), {1, 1});
    // An object with a rectangle and a UI image: the image is drawn at the rectangle's size.
    const Data* rect = node.find("rect");
    // Without a rectangle the size is 0x0, which the test for at least 1 pixel below rejects. A
    // 200x100 rectangle at scale -0.5, 0.5 gives 100x50: mirroring changes the sign, not the
    // pixels needed.
    DrawnSize size = pairOf(rect ? rect->find("size") : nullptr, {0, 0});
    size = {size.width * std::fabs(scale.width), size.height * std::fabs(scale.height)};
    for (const Data& c : components->asArray()) {
        const Data* type = c.find("type");
        const Data* sprite = c.find("sprite");
        if (!type || !type->isString() || !sprite || !sprite->isString() ||
            sprite->asString().empty())
            continue;
        SpriteUse& use = sprites_[sprite->asString()];
        if (type->asString() == "SpriteRenderer") {
            // Keeps the larger axis and the largest use so far: scales of (-2, 1) and then (1, 1)
            // leave 2.
            use.worldScale =
                std::max(use.worldScale, std::max(std::fabs(scale.width), std::fabs(scale.height)));
        } else if (type->asString() == "UiImage" && size.width >= 1 && size.height >= 1 &&
                   std::find(use.ui.begin(), use.ui.end(), size) == use.ui.end()) {
            use.ui.push_back(size);
        }
    }
}

}  // namespace mb
