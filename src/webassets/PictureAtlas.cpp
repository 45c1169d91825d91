/*
 * Rasterises the catalogue's pictures into shared PNG pages and writes the map that says where
 * each one lies. PictureAtlas::write first turns sprites into pieces, with shapesOf choosing the
 * shapes and pixelsFor the pixel sizes, then packs those sizes before anything is drawn. The
 * pieces and their places share one index from there on. Each piece is then composed, copied by
 * place and described by placeData, and the files are saved once the log has stayed empty.
 */
#include "webassets/PictureAtlas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "host/base/Data.h"
#include "host/base/JsonData.h"
#include "host/base/Log.h"
#include "platform/desktop/EmojiGlyphs.h"
#include "platform/desktop/Raster.h"
#include "platform/desktop/StampImages.h"
#include "platform/desktop/TextPainter.h"
#include "platform/drawing/ArtCatalogue.h"
#include "webassets/OutputFiles.h"
#include "webassets/SceneSprites.h"
#include "webassets/ShelfPacker.h"

namespace mb {

namespace {

// The main camera's view (assets/scenes/parts/MainCamera.json, orthographic size 5) shows ten
// world units across the 1080 pixels of the screen's height.
constexpr float kPixelsPerUnit = 1080.0f / 10.0f;
// A picture of plain fills is one colour however large it is drawn.
constexpr int kPlainSide = 8;
// Two shapes of a sprite whose aspects differ by less than this share a piece.
constexpr float kSameAspect = 0.02f;

// What the backend draws itself, at the sizes SceneDrawing::addAds gives them.
const std::map<std::string, DrawnSize>& backendSizes() {
    static const std::map<std::string, DrawnSize> sizes = {
        {"ad_banner", {960, 130}}, {"ad_interstitial", {1920, 1080}}, {"ad_close", {140, 140}}};
    return sizes;
}

// One picture to rasterise: a sprite at one shape, or an extra.
struct Piece {
    std::string sprite;  // "" for an extra
    const Picture* picture = nullptr;
    SDL_Surface* made = nullptr;  // an extra made already
    DrawnSize drawn;
    PackSize pixels;
};

// The test for no layers matters because all_of is true of an empty list; a label rules a picture
// out, since it is more than one colour.
bool plain(const Picture& p) {
    return !p.label && !p.layers.empty() &&
           std::all_of(p.layers.begin(), p.layers.end(),
                       [](const PictureLayer& l) { return l.kind == PictureLayer::Kind::Fill; });
}

// A picture that is one emoji filling its box holds no more than the glyph: larger, the browser
// scales the glyph up as well as the desktop's composing does, at a quarter of the bytes.
bool oneEmoji(const Picture& p) {
    if (p.label || p.layers.size() != 1) return false;
    const PictureLayer& l = p.layers[0];
    return l.kind == PictureLayer::Kind::Emoji && l.alpha >= 1 && l.box.x == 0 && l.box.y == 0 &&
           l.box.width == 1 && l.box.height == 1;
}

// The longer side is held to the cap and the shorter follows in proportion: 1920x1080 with a cap
// of 1024 becomes 1024x576. Both sides stay at least 1, so a very thin picture does not vanish in
// the rounding.
PackSize pixelsFor(const Picture& picture, DrawnSize drawn, int largestSide, EmojiGlyphs& glyphs) {
    if (plain(picture)) return {kPlainSide, kPlainSide};
    // A 128-pixel glyph lowers a cap of 1024 to 128; with no glyph found the cap stays as given.
    if (oneEmoji(picture))
        if (const SDL_Surface* g = glyphs.glyph(picture.layers[0].emoji))
            largestSide = std::min(largestSide, std::max(g->w, g->h));
    const float longer = std::max(drawn.width, drawn.height);
    const float shrink =
        longer > static_cast<float>(largestSide) ? static_cast<float>(largestSide) / longer : 1.0f;
    return {std::max(1, static_cast<int>(std::lround(drawn.width * shrink))),
            std::max(1, static_cast<int>(std::lround(drawn.height * shrink)))};
}

// The shapes a sprite is drawn at: the largest of each aspect, the largest of all first.
std::vector<DrawnSize> shapesOf(const std::string& sprite, const Picture& picture,
                                const SpriteUse* use) {
    std::vector<DrawnSize> sizes;
    if (use) sizes = use->ui;
    if (auto it = backendSizes().find(sprite); it != backendSizes().end())
        sizes.push_back(it->second);
    // The world size is added when the sprite has no other size, or when the scenes also place it
    // in the world. Scales below 1 count as 1: a picture of 2x2 units gives 216x216 pixels.
    if (sizes.empty() || (use && use->worldScale > 0)) {
        const float scale = std::max(1.0f, use ? use->worldScale : 0.0f);
        sizes.push_back({picture.worldSize.x * scale * kPixelsPerUnit,
                         picture.worldSize.y * scale * kPixelsPerUnit});
    }
    // Largest area first, so the size kept for an aspect is the largest one wanted and smaller
    // draws scale it down.
    std::stable_sort(sizes.begin(), sizes.end(), [](DrawnSize a, DrawnSize b) {
        return a.width * a.height > b.width * b.height;
    });
    std::vector<DrawnSize> shapes;
    for (DrawnSize s : sizes) {
        // Of 400x200, 200x100 and 100x150 the first and last are kept: the second has the first's
        // aspect of 2, while 0.67 is far from it.
        const float aspect = s.width / s.height;
        const bool known = std::any_of(shapes.begin(), shapes.end(), [&](DrawnSize k) {
            return std::fabs(k.width / k.height - aspect) <= kSameAspect * aspect;
        });
        if (!known) shapes.push_back(s);
    }
    // One colour looks the same at any aspect. The list has an entry here, because the world size
    // is added when there is no other.
    if (plain(picture)) shapes.resize(1);
    return shapes;
}

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Copies the piece's picture into the page, then its edge pixels one pixel out, into the gap.
void place(SDL_Surface* page, SDL_Surface* picture, const PackedPlace& at) {
    SDL_Rect to{at.x, at.y, picture->w, picture->h};
    // Without this the picture could be blended with the clear page; its pixels, alpha included,
    // must arrive unchanged.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(picture, nullptr, page, &to);
    // The edges are written through the raw pixels, which takes a 32-bit page and at least one
    // free pixel on each side of the place.
    auto* px = static_cast<std::uint32_t*>(page->pixels);
    const int pitch = page->pitch / 4;
    const int x0 = at.x, y0 = at.y, x1 = at.x + picture->w - 1, y1 = at.y + picture->h - 1;
    for (int y = y0; y <= y1; ++y) {
        px[y * pitch + x0 - 1] = px[y * pitch + x0];
        px[y * pitch + x1 + 1] = px[y * pitch + x1];
    }
    // The side columns are done first, so copying w + 2 pixels of the top and bottom rows fills
    // the corners too.
    std::memcpy(&px[(y0 - 1) * pitch + x0 - 1], &px[y0 * pitch + x0 - 1],
                static_cast<std::size_t>(picture->w + 2) * 4);
    std::memcpy(&px[(y1 + 1) * pitch + x0 - 1], &px[y1 * pitch + x0 - 1],
                static_cast<std::size_t>(picture->w + 2) * 4);
}

// Whether every pixel of the picture is fully covered: the page then draws nothing under it.
bool opaque(SDL_Surface* picture) {
    const SDL_PixelFormat* f = picture->format;
    if (f->BytesPerPixel != 4) return false;
    if (f->Amask == 0) return true;
    if (SDL_LockSurface(picture) != 0) return false;
    bool all = true;
    for (int y = 0; y < picture->h && all; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w && all; ++x) all = (row[x] & f->Amask) == f->Amask;
    }
    SDL_UnlockSurface(picture);
    return all;
}

// "w" and "h" are pixels in the page, "drawn" the size on the screen: a 1920x1080 backdrop capped
// at 1024 has w 1024 and h 576 and still says 1920, 1080.
Data placeData(const PackedPlace& at, const Piece& piece) {
    return Data::Object{{"atlas", at.page},
                        {"x", at.x},
                        {"y", at.y},
                        {"w", piece.pixels.width},
                        {"h", piece.pixels.height},
                        {"drawn", Data::Array{Data(std::lround(piece.drawn.width)),
                                              Data(std::lround(piece.drawn.height))}}};
}

// The SDL_ttf and SDL_image state the rasterising needs, for the length of one write.
struct Libraries {
    // True only if SDL_ttf was not running and this start succeeded, so the destructor ends just
    // what this object began.
    bool ttf = TTF_WasInit() == 0 && TTF_Init() == 0;
    Libraries() { IMG_Init(IMG_INIT_PNG); }
    ~Libraries() {
        if (ttf) TTF_Quit();
    }
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
};

}  // namespace

Result<AtlasSummary> PictureAtlas::write(const AtlasOptions& options,
                                         const std::filesystem::path& outDir) {
    std::string error;
    const std::optional<ArtCatalogue> art = ArtCatalogue::load(options.catalogue, error);
    if (!art) return Error{error};
    Result<SceneSprites> scenes = SceneSprites::read(options.scenesDir);
    if (!scenes) return Error{scenes.error()};

    std::vector<std::string> names;
    // The whole catalogue is rasterised, used by a scene or not; the scenes supply sizes and,
    // below, the check that no sprite they name lacks a picture.
    for (const auto& [name, picture] : art->pictures()) names.push_back(name);
    for (const auto& [name, use] : scenes->sprites()) {
        if (!art->find(name))
            return Error{"sprite \"" + name + "\" is named in " + options.scenesDir.string() +
                         " but has no picture in " + options.catalogue.string()};
    }

    // Declared before the glyphs, images and texts and so destroyed after them: they are gone by
    // the time TTF_Quit runs.
    const Libraries libraries;
    Log diagnostics;
    EmojiGlyphs glyphs(options.emojiFont, options.cacheDir, diagnostics);
    StampImages images(options.stampsDir, diagnostics);
    TextPainter texts(options.textFont, diagnostics);

    std::vector<Piece> pieces;
    // One sprite's pieces go in next to each other, largest first; the loop that builds the
    // entries depends on that to gather the variants.
    for (const std::string& name : names) {
        const Picture& picture = *art->find(name);
        const auto use = scenes->sprites().find(name);
        for (DrawnSize shape :
             shapesOf(name, picture, use == scenes->sprites().end() ? nullptr : &use->second))
            pieces.push_back({name, &picture, nullptr, shape,
                              pixelsFor(picture, shape, options.largestSide, glyphs)});
    }
    const DrawnSize square{270, 270};
    pieces.push_back({"", &ArtCatalogue::placeholder(), nullptr, square,
                      pixelsFor(ArtCatalogue::placeholder(), square, options.largestSide, glyphs)});
    constexpr int kStar = 64;
    pieces.push_back({"", nullptr, makeStar(kStar), {kStar, kStar}, {kStar, kStar}});

    std::vector<PackSize> sizes;
    for (const Piece& p : pieces) sizes.push_back(p.pixels);
    const ShelfPacker packer(options.pageSize, kGap);
    Result<std::vector<PackedPlace>> places = packer.pack(sizes);
    if (!places) return Error{"atlas: " + places.error()};

    // Each page as large as what it holds, so the last one is not a mostly empty square.
    std::vector<PackSize> used(static_cast<std::size_t>(ShelfPacker::pagesOf(*places)));
    // A piece 220 wide at x 2 asks for a page at least 2 + 220 + 2 = 224 wide, the right-hand gap
    // included.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PackedPlace& at = (*places)[i];
        PackSize& u = used[static_cast<std::size_t>(at.page)];
        u.width = std::max(u.width, at.x + pieces[i].pixels.width + kGap);
        u.height = std::max(u.height, at.y + pieces[i].pixels.height + kGap);
    }
    std::vector<Surface> pages;
    for (PackSize u : used) {
        pages.emplace_back(
            SDL_CreateRGBSurfaceWithFormat(0, u.width, u.height, 32, SDL_PIXELFORMAT_ARGB8888),
            &SDL_FreeSurface);
        if (!pages.back()) return Error{std::string("atlas: ") + SDL_GetError()};
        SDL_FillRect(pages.back().get(), nullptr, 0);
    }

    const GlyphSource glyphOf = [&](const std::string& e) { return glyphs.glyph(e); };
    const TextSource textOf = [&](const std::string& text, int pixels, Rgba8 colour) {
        return texts.render(text, pixels, 0, colour);
    };
    const ImageSource imageOf = [&](const std::string& f) { return images.image(f); };
    Data::Object sprites;
    Data placeholder, sparkle;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        Surface made(piece.made ? piece.made
                                : composePicture(*piece.picture, piece.pixels.width,
                                                 piece.pixels.height, glyphOf, textOf, imageOf),
                     &SDL_FreeSurface);
        if (!made)
            return Error{"atlas: cannot rasterise \"" + piece.sprite + "\": " + SDL_GetError()};
        const PackedPlace& at = (*places)[i];
        place(pages[static_cast<std::size_t>(at.page)].get(), made.get(), at);
        Data entry = placeData(at, piece);
        if (opaque(made.get())) entry.set("opaque", true);
        // Told apart by address, so placeholder() has to return the same object each time. The
        // star has no picture and an empty name, so it falls to the next branch.
        if (piece.picture == &ArtCatalogue::placeholder()) {
            placeholder = std::move(entry);
        } else if (piece.sprite.empty()) {
            sparkle = std::move(entry);
        } else if (!sprites.empty() && sprites.back().first == piece.sprite) {
            // A further shape of the sprite just entered: it joins the "variants" of the first,
            // largest entry, and the list is made when first needed.
            Data& first = sprites.back().second;
            if (!first.find("variants")) first.set("variants", Data::Array{});
            Data::Object& members = first.asObject();
            for (auto& [key, value] : members)
                if (key == "variants") value.asArray().push_back(std::move(entry));
        } else {
            sprites.emplace_back(piece.sprite, std::move(entry));
        }
    }
    // Any logged line counts as a failure, even if a picture was still composed. The check stands
    // before the first page is saved, so such a run puts nothing into outDir.
    if (!diagnostics.lines().empty()) {
        std::string all;
        for (std::string line : diagnostics.lines()) {
            // The desktop draws on without the picture; here nothing is drawn.
            constexpr std::string_view kGoesOn = "; a grey placeholder shows";
            if (const auto at = line.find(kGoesOn); at != std::string::npos)
                line.erase(at, kGoesOn.size());
            all += (all.empty() ? "" : "; ") + line;
        }
        return Error{all};
    }

    AtlasSummary summary;
    Data::Array pageNames;
    // Pages go out before atlas.json, so a page that fails returns before a new map can name it.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string name = "atlas-" + std::to_string(p) + ".png";
        const std::filesystem::path file = outDir / name;
        if (IMG_SavePNG(pages[p].get(), file.c_str()) != 0)
            return Error{"cannot write " + file.string() + ": " + IMG_GetError()};
        pageNames.emplace_back(name);
        summary.pages.push_back(file);
    }
    // Pages an earlier run wrote beyond this run's would stay beside them.
    std::error_code ec;
    // Stops at the first number with no file: after four pages earlier and two now, it removes 2
    // and 3 and ends at 4.
    for (std::size_t p = pages.size();
         std::filesystem::remove(outDir / ("atlas-" + std::to_string(p) + ".png"), ec); ++p) {
    }
    const Data map = Data::Object{{"atlases", std::move(pageNames)},
                                  {"sprites", std::move(sprites)},
                                  {"placeholder", std::move(placeholder)},
                                  {"sparkle", std::move(sparkle)}};
    // Counted from the map because sprites has been moved into it. The count of pieces also takes
    // in the placeholder and the star.
    summary.sprites = map.find("sprites")->asObject().size();
    summary.pieces = pieces.size();
    if (Status s = writeTextFile(outDir / "atlas.json", toJson(map) + "\n"); !s)
        return Error{s.error()};
    return summary;
}

}  // namespace mb
