#include "platform/web/SpriteAtlas.h"

#include <cmath>
#include <system_error>

#include "host/base/Data.h"
#include "host/base/JsonData.h"

namespace mb {

Result<SpriteAtlas> SpriteAtlas::load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return SpriteAtlas{};
    Result<Data> data = readJsonFile(file);
    if (!data) return Error{file.string() + ": " + data.error()};
    Result<SpriteAtlas> atlas = fromData(*data, file.parent_path());
    if (!atlas) return Error{file.string() + ": " + atlas.error()};
    return atlas;
}

Result<SpriteAtlas> SpriteAtlas::fromData(const Data& data, const std::filesystem::path& folder) {
    const Data* atlases = data.find("atlases");
    const Data* sprites = data.find("sprites");
    if (!atlases || !atlases->isArray()) return Error{"\"atlases\": expected a list of files"};
    if (!sprites || !sprites->isObject()) return Error{"\"sprites\": expected an object"};
    SpriteAtlas out;
    for (const Data& name : atlases->asArray()) {
        if (!name.isString() || name.asString().empty())
            return Error{"\"atlases\": expected a list of files"};
        out.files_.push_back(folder / name.asString());
    }
    for (const auto& [sprite, entry] : sprites->asObject()) {
        Place place;
        for (const auto& [key, field] : {std::pair<const char*, float*>{"x", &place.x},
                                         {"y", &place.y},
                                         {"w", &place.width},
                                         {"h", &place.height}}) {
            const Data* d = entry.find(key);
            if (!d || !d->isNumber() || d->asNumber() < 0)
                return Error{"sprite \"" + sprite + "\": \"" + key +
                             "\": expected a number of pixels"};
            *field = static_cast<float>(d->asNumber());
        }
        const Data* index = entry.find("atlas");
        const double i = index && index->isNumber() ? index->asNumber() : -1;
        if (i < 0 || i != std::floor(i) || i >= static_cast<double>(out.files_.size()))
            return Error{"sprite \"" + sprite + "\": \"atlas\": expected the index of one of " +
                         std::to_string(out.files_.size()) + " atlases"};
        place.atlas = static_cast<int>(i);
        out.places_[sprite] = place;
    }
    return out;
}

const SpriteAtlas::Place* SpriteAtlas::find(const std::string& sprite) const {
    const auto it = places_.find(sprite);
    return it == places_.end() ? nullptr : &it->second;
}

}  // namespace mb
