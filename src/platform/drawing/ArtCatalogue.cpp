/*
 * Parses a JSON catalogue of sprites into pictures and looks them up by name. Loading goes from
 * the file to its data, then sprite by sprite through nested readers for the picture, its layers
 * and its label. A bad value throws a message from wherever it is found; the loader catches it,
 * puts the source and the sprite's name in front and gives up the whole catalogue, so a caller
 * gets a complete one or nothing.
 */
#include "platform/drawing/ArtCatalogue.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "host/base/JsonData.h"

namespace mb {

namespace {

// The lead byte's high bits tell how many bytes follow, and each of those carries six bits: U+E9
// gives C3 A9, U+1F43B gives F0 9F 90 BB. The range is not checked here; the caller has already
// refused surrogates and values above 10FFFF.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reading one sprite's entry; a failure throws the message without the file and sprite.
struct EntryError {
    std::string message;
};

float number(const Data& d, const std::string& what) {
    if (!d.isNumber()) throw EntryError{what + ": expected a number"};
    return static_cast<float>(d.asNumber());
}

Rgba8 color(const Data& d, const std::string& what) {
    const auto c = d.isString() ? parseColor(d.asString()) : std::nullopt;
    if (!c) throw EntryError{what + ": expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
    return *c;
}

std::string emoji(const Data& d, const std::string& what) {
    const auto text = d.isString() ? utf8FromCodePoints(d.asString()) : std::nullopt;
    if (!text) throw EntryError{what + ": expected hexadecimal code points such as \"1F43B\""};
    return *text;
}

// A file below the stamps root: relative, never climbing out of it, a PNG or an SVG.
std::string imageFile(const Data& d, const std::string& what) {
    // Anything but a string becomes an empty path, which the test below refuses.
    const std::filesystem::path file = d.isString() ? d.asString() : std::string();
    const std::string ext = file.extension().string();
    // Whole path parts are compared, so "a..b.png" passes, while "pets/../cat.png" is refused even
    // though it would stay below the root.
    const bool climbs = std::any_of(file.begin(), file.end(),
                                    [](const std::filesystem::path& part) { return part == ".."; });
    // The extension is matched with case, so "cat.PNG" is refused. Whether the file exists is not
    // looked at here.
    if (file.empty() || file.is_absolute() || climbs || (ext != ".png" && ext != ".svg"))
        throw EntryError{what +
                         ": expected a .png or .svg file below the stamps root, such as "
                         "\"household/rubberduck.png\""};
    return file.generic_string();
}

PictureBox box(const Data& d, const std::string& what) {
    if (!d.isArray() || d.asArray().size() != 4)
        throw EntryError{what + ": expected [x, y, width, height] in fractions of the picture"};
    const auto& a = d.asArray();
    return {number(a[0], what), number(a[1], what), number(a[2], what), number(a[3], what)};
}

// Works in two passes: the first finds the key that names the kind and reads its value, the second
// reads the optional keys and refuses unknown ones. Fields left out keep their defaults, so
// {"fill": "#102030"} alone covers the whole picture.
PictureLayer layer(const Data& d, const std::string& what) {
    if (!d.isObject()) throw EntryError{what + ": expected an object"};
    // Each layer names its kind by the one key that carries its colour or emoji.
    struct Kind {
        const char* key;
        PictureLayer::Kind kind;
    };
    static const Kind kinds[] = {
        {"fill", PictureLayer::Kind::Fill},      {"gradient", PictureLayer::Kind::Gradient},
        {"rect", PictureLayer::Kind::RoundRect}, {"ellipse", PictureLayer::Kind::Ellipse},
        {"emoji", PictureLayer::Kind::Emoji},    {"image", PictureLayer::Kind::Image}};
    PictureLayer l;
    const Kind* found = nullptr;
    for (const Kind& k : kinds) {
        // The search goes on after a match, so an entry with both "fill" and "rect" is refused
        // rather than read as whichever comes first in the table.
        if (!d.find(k.key)) continue;
        if (found) throw EntryError{what + ": one of fill, gradient, rect, ellipse or emoji"};
        found = &k;
    }
    if (!found) throw EntryError{what + ": expected one of fill, gradient, rect, ellipse or emoji"};
    l.kind = found->kind;
    const Data& value = *d.find(found->key);
    const std::string field = what + "." + found->key;
    switch (l.kind) {
        case PictureLayer::Kind::Gradient:
            if (!value.isArray() || value.asArray().size() != 2)
                throw EntryError{field + ": expected [top colour, bottom colour]"};
            l.color = color(value.asArray()[0], field);
            l.color2 = color(value.asArray()[1], field);
            break;
        case PictureLayer::Kind::Emoji:
            l.emoji = emoji(value, field);
            break;
        case PictureLayer::Kind::Image:
            l.image = imageFile(value, field);
            break;
        default:
            l.color = color(value, field);
            break;
    }
    // The optional keys are accepted whatever the kind. Alpha is clamped, so 1.5 becomes 1, while
    // the box and the corner radius are kept as given.
    for (const auto& [key, v] : d.asObject()) {
        if (key == found->key) continue;
        if (key == "box")
            l.box = box(v, what + ".box");
        else if (key == "round")
            l.round = number(v, what + ".round");
        else if (key == "alpha")
            l.alpha = std::clamp(number(v, what + ".alpha"), 0.0f, 1.0f);
        else
            throw EntryError{what + ": unknown key \"" + key + "\""};
    }
    return l;
}

// {"text": "Ad", "box": [x, y, width, height], "color": "#RRGGBB"}; the box and the colour may be
// left out (the whole picture, white).
PictureLabel label(const Data& d) {
    if (!d.isObject()) throw EntryError{"label: expected {\"text\": ..., \"box\": [...]}"};
    PictureLabel l;
    for (const auto& [key, v] : d.asObject()) {
        if (key == "text") {
            if (!v.isString() || v.asString().empty())
                throw EntryError{"label.text: expected a text that is not empty"};
            l.text = v.asString();
        } else if (key == "box") {
            l.box = box(v, "label.box");
        } else if (key == "color") {
            l.color = color(v, "label.color");
        } else {
            throw EntryError{"label: unknown key \"" + key + "\""};
        }
    }
    // An empty text has already thrown, so this catches an object with no "text" key at all.
    if (l.text.empty()) throw EntryError{"label: expected \"text\""};
    return l;
}

// A plain string is short for one emoji layer: "1F43B" gives the same picture as {"emoji":
// "1F43B"}. In an object, "layers" and "emoji" add to the same list, in the order the object hands
// out its keys.
Picture picture(const Data& d) {
    Picture p;
    if (d.isString()) {
        PictureLayer l;
        l.kind = PictureLayer::Kind::Emoji;
        l.emoji = emoji(d, "emoji");
        p.layers.push_back(l);
        return p;
    }
    if (!d.isObject()) throw EntryError{"expected emoji code points or an object with \"layers\""};
    for (const auto& [key, v] : d.asObject()) {
        if (key == "size") {
            if (!v.isArray() || v.asArray().size() != 2)
                throw EntryError{"size: expected [width, height] in world units"};
            p.worldSize = {number(v.asArray()[0], "size"), number(v.asArray()[1], "size")};
            if (p.worldSize.x <= 0 || p.worldSize.y <= 0)
                throw EntryError{"size: expected a width and height above 0"};
        } else if (key == "layers") {
            if (!v.isArray() || v.asArray().empty())
                throw EntryError{"layers: expected a list of layers"};
            // The index goes into the field's path, so a bad box in the third layer is reported as
            // "layers[2].box: expected a number".
            for (std::size_t i = 0; i < v.asArray().size(); ++i)
                p.layers.push_back(layer(v.asArray()[i], "layers[" + std::to_string(i) + "]"));
        } else if (key == "label") {
            p.label = label(v);
        } else if (key == "emoji") {
            PictureLayer l;
            l.kind = PictureLayer::Kind::Emoji;
            l.emoji = emoji(v, "emoji");
            p.layers.push_back(l);
        } else {
            throw EntryError{"unknown key \"" + key + "\""};
        }
    }
    // Reached by an object that holds only a size or a label, or nothing.
    if (p.layers.empty()) throw EntryError{"expected \"layers\" or \"emoji\""};
    return p;
}

}  // namespace

// Each run of hexadecimal digits is one code point: "1F408-200D-2B1B" gives three, in 4 + 3 + 3
// bytes. Separators may repeat or stand at either end, but separators alone give nothing.
std::optional<std::string> utf8FromCodePoints(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '-') {
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        const char* begin = text.data() + i;
        // Parsing stops at the first character that is no hexadecimal digit. In "1F43BZ" the Z
        // then fails on the next turn, as no number starts there. A number too large for 32 bits
        // fails too.
        auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), cp, 16);
        if (ec != std::errc() || ptr == begin) return std::nullopt;
        // Zero would put a null byte in the text, and the surrogates D800 to DFFF have no valid
        // UTF-8 form. A "0x" prefix also ends here, since it reads as 0.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        appendUtf8(out, cp);
        i = static_cast<std::size_t>(ptr - text.data());
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// Alpha starts at 255 and only a fourth pair replaces it, so "#FF8000" gives 255, 128, 0, 255 and
// "#FF800080" ends in 128.
std::optional<Rgba8> parseColor(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    int parts[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k * 2 + 1 < text.size(); ++k) {
        const char* begin = text.data() + 1 + k * 2;
        auto [ptr, ec] = std::from_chars(begin, begin + 2, parts[k], 16);
        // Both characters must be used up: "1G" stops after one and is refused.
        if (ec != std::errc() || ptr != begin + 2) return std::nullopt;
    }
    return Rgba8{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<ArtCatalogue> ArtCatalogue::load(const std::filesystem::path& file,
                                               std::string& error) {
    auto data = readJsonFile(file);
    if (!data) {
        error = file.string() + ": " + data.error();
        return std::nullopt;
    }
    return fromData(*data, file.string(), error);
}

// Stops at the first bad sprite and drops the pictures read so far; the error is set only when
// nothing is returned. Other keys beside "sprites" are ignored.
std::optional<ArtCatalogue> ArtCatalogue::fromData(const Data& data, const std::string& source,
                                                   std::string& error) {
    const Data* sprites = data.find("sprites");
    if (!sprites || !sprites->isObject()) {
        error = source + ": expected {\"sprites\": {name: picture}}";
        return std::nullopt;
    }
    ArtCatalogue catalogue;
    for (const auto& [name, entry] : sprites->asObject()) {
        try {
            catalogue.pictures_[name] = picture(entry);
        } catch (const EntryError& e) {
            error = source + ": sprites: " + name + ": " + e.message;
            return std::nullopt;
        }
    }
    return catalogue;
}

// The pointer leads into the catalogue's own map, so it must not outlive the catalogue.
const Picture* ArtCatalogue::find(const std::string& sprite) const {
    auto it = pictures_.find(sprite);
    return it == pictures_.end() ? nullptr : &it->second;
}

std::vector<std::string> ArtCatalogue::emojiTexts() const {
    std::vector<std::string> out;
    for (const auto& [name, p] : pictures_)
        for (const PictureLayer& l : p.layers)
            if (l.kind == PictureLayer::Kind::Emoji) out.push_back(l.emoji);
    // Sorting brings equal texts together, as std::unique drops only neighbouring repeats. The
    // UTF-8 is compared, so "1F43B" and "1f43b" in the file count as one.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::string> ArtCatalogue::imageFiles() const {
    std::vector<std::string> out;
    for (const auto& [name, p] : pictures_)
        for (const PictureLayer& l : p.layers)
            if (l.kind == PictureLayer::Kind::Image) out.push_back(l.image);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Built once, on the first call, and shared by later ones, so the reference stays good for the
// rest of the run.
const Picture& ArtCatalogue::placeholder() {
    static const Picture p = [] {
        Picture q;
        PictureLayer back;
        back.kind = PictureLayer::Kind::RoundRect;
        back.color = {176, 176, 176, 255};
        back.round = 0.15f;
        PictureLayer mark;
        mark.kind = PictureLayer::Kind::Emoji;
        mark.emoji = "\xE2\x9D\x93";  // a red question mark
        mark.box = {0.2f, 0.2f, 0.6f, 0.6f};
        q.layers = {back, mark};
        return q;
    }();
    return p;
}

}  // namespace mb
