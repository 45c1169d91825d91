/*
 * Turns the atlas map's JSON into a lookup from a sprite's name and box to a rectangle in one of
 * the atlas files. load reads the file, hands the document to fromData and puts the path before
 * whatever error comes back. fromData lists the atlas files first, since readPlace checks each
 * piece's index against their number, then gathers a sprite's own place and its variants into one
 * list. find later chooses from that list by shape. The first error ends the reading, so a
 * half-read atlas is never handed out.
 */
#include "platform/web/SpriteAtlas.h"

#include <cmath>
#include <system_error>

#include "host/base/Data.h"
#include "host/base/JsonData.h"

namespace mb {

namespace {

// One piece of an atlas: where it sits and the size it was drawn for.
Result<SpriteAtlas::Place> readPlace(const Data& entry, const std::string& what,
                                     std::size_t atlases) {
    if (!entry.isObject()) return Error{what + ": expected an object"};
    SpriteAtlas::Place place;
    for (const auto& [key, field] : {std::pair<const char*, float*>{"x", &place.x},
                                     {"y", &place.y},
                                     {"w", &place.width},
                                     {"h", &place.height}}) {
        const Data* d = entry.find(key);
        // Zero passes, since a piece at the atlas's left or top edge has an x or y of 0.
        if (!d || !d->isNumber() || d->asNumber() < 0)
            return Error{what + ": \"" + key + "\": expected a number of pixels"};
        *field = static_cast<float>(d->asNumber());
    }
    const Data* index = entry.find("atlas");
    // A missing or non-numeric index becomes -1, so the one test below refuses it along with the
    // rest: with two atlases 0 and 1 pass, while 1.5 and 2 do not.
    const double i = index && index->isNumber() ? index->asNumber() : -1;
    if (i < 0 || i != std::floor(i) || i >= static_cast<double>(atlases))
        return Error{what + ": \"atlas\": expected the index of one of " + std::to_string(atlases) +
                     " atlases"};
    place.atlas = static_cast<int>(i);
    // Without "drawn" the piece counts as drawn at its size in the atlas, so find compares it by
    // that aspect.
    place.drawnWidth = place.width;
    place.drawnHeight = place.height;
    if (const Data* drawn = entry.find("drawn")) {
        // The length is tested before the elements are read. Both sizes must be above zero because
        // find divides by the height and takes the logarithm of the ratio.
        const bool pair = drawn->isArray() && drawn->asArray().size() == 2 &&
                          drawn->asArray()[0].isNumber() && drawn->asArray()[1].isNumber() &&
                          drawn->asArray()[0].asNumber() > 0 && drawn->asArray()[1].asNumber() > 0;
        if (!pair) return Error{what + ": \"drawn\": expected [width, height]"};
        place.drawnWidth = static_cast<float>(drawn->asArray()[0].asNumber());
        place.drawnHeight = static_cast<float>(drawn->asArray()[1].asNumber());
    }
    if (const Data* opaque = entry.find("opaque")) {
        if (!opaque->isBool()) return Error{what + ": \"opaque\": expected true or false"};
        place.opaque = opaque->asBool();
    }
    return place;
}

}  // namespace

Result<SpriteAtlas> SpriteAtlas::load(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload reports a failed check by returning false instead of throwing, so a
    // path that cannot be examined is also called missing.
    if (!std::filesystem::exists(file, ec)) return Error{file.string() + ": missing"};
    Result<Data> data = readJsonFile(file);
    if (!data) return Error{file.string() + ": " + data.error()};
    Result<SpriteAtlas> atlas = fromData(*data, file.parent_path());
    if (!atlas) return Error{file.string() + ": " + atlas.error()};
    return atlas;
}

Result<SpriteAtlas> SpriteAtlas::fromData(const Data& data, const std::filesystem::path& folder) {
    if (!data.isObject()) return Error{"expected an object with \"atlases\" and \"sprites\""};
    const Data* atlases = data.find("atlases");
    const Data* sprites = data.find("sprites");
    if (!atlases || !atlases->isArray()) return Error{"\"atlases\": expected a list of files"};
    if (!sprites || !sprites->isObject()) return Error{"\"sprites\": expected an object"};
    SpriteAtlas out;
    // The order is kept, because a place's "atlas" number is a position in this list.
    for (const Data& name : atlases->asArray()) {
        if (!name.isString() || name.asString().empty())
            return Error{"\"atlases\": expected a list of files"};
        out.files_.push_back(folder / name.asString());
    }
    const std::size_t count = out.files_.size();
    for (const auto& [sprite, entry] : sprites->asObject()) {
        const std::string what = "sprite \"" + sprite + "\"";
        Result<Place> first = readPlace(entry, what, count);
        if (!first) return Error{first.error()};
        // The entry is made only once its first place has been read and receives it at once, so no
        // list in pieces_ is empty; find relies on that when it takes front().
        std::vector<Place>& pieces = out.pieces_[sprite];
        pieces.push_back(*first);
        // Variants are read one level deep: readPlace does not look at a "variants" key inside a
        // variant.
        const Data* variants = entry.find("variants");
        if (!variants) continue;
        if (!variants->isArray()) return Error{what + ": \"variants\": expected a list"};
        for (const Data& variant : variants->asArray()) {
            Result<Place> piece = readPlace(variant, what + ": a variant", count);
            if (!piece) return Error{piece.error()};
            pieces.push_back(*piece);
        }
    }
    if (const Data* placeholder = data.find("placeholder")) {
        Result<Place> place = readPlace(*placeholder, "\"placeholder\"", count);
        if (!place) return Error{place.error()};
        out.placeholder_ = *place;
    }
    return out;
}

// The result points into pieces_, so it must not be used once the atlas that holds it is gone.
const SpriteAtlas::Place* SpriteAtlas::find(const std::string& sprite, float width,
                                            float height) const {
    const auto it = pieces_.find(sprite);
    if (it == pieces_.end()) return nullptr;
    const std::vector<Place>& pieces = it->second;
    // A box without a size, as with the default arguments, gives no aspect to compare, so the
    // sprite's own place is used.
    if (pieces.size() == 1 || width <= 0 || height <= 0) return &pieces.front();
    // Aspects compared by their logarithm, so that twice as wide is as far as twice as tall.
    const auto distance = [&](const Place& p) {
        // For a 100 by 100 box, a piece drawn at 200 by 100 is 0.69 away and one at 100 by 300 is
        // 1.10 away, so the wide one wins, though the plain ratios differ from the box's by 1 and
        // 0.67.
        return std::abs(std::log((p.drawnWidth / p.drawnHeight) / (width / height)));
    };
    const Place* best = &pieces.front();
    // Only a strictly smaller distance replaces the choice, so on a tie the earlier piece stays,
    // the sprite's own place before its variants.
    for (const Place& p : pieces)
        if (distance(p) < distance(*best)) best = &p;
    return best;
}

}  // namespace mb
