#include "platform/desktop/TextPainter.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

#include "host/base/Log.h"

namespace mb {

namespace {

// Whether fontconfig's match for a request is a font of what the request names: its family,
// and its weight and slant when the request names them (fontconfig answers a family without
// the bold face with its regular one, which does not count). SDL2_ttf opens a file's first face
// at its default instance: a later face of a collection, or a variable font's range of weights,
// does not count either.
bool answers(FcPattern* asked, FcPattern* found) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(asked, FC_FAMILY, 0, &family) != FcResultMatch) return false;
    // A font may have several family names (DejaVu Sans Condensed is also DejaVu Sans).
    bool sameFamily = false;
    FcChar8* name = nullptr;
    for (int i = 0; !sameFamily && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch;
         ++i)
        sameFamily = FcStrCmpIgnoreCase(name, family) == 0;
    if (!sameFamily) return false;
    int index = 0;
    if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch && index != 0)
        return false;
    for (const char* property : {FC_WEIGHT, FC_SLANT}) {
        double want = 0, got = 0;
        if (FcPatternGetDouble(asked, property, 0, &want) == FcResultMatch &&
            (FcPatternGetDouble(found, property, 0, &got) != FcResultMatch || got != want))
            return false;
    }
    return true;
}

std::filesystem::path fileOfMatch(FcConfig* config, std::string_view pattern) {
    FcPattern* asked = FcNameParse(reinterpret_cast<const FcChar8*>(std::string(pattern).c_str()));
    if (!asked) return {};
    // The match takes the request with the configuration's and the defaults' additions; the
    // check looks at the request as it was written.
    FcPattern* full = FcPatternDuplicate(asked);
    std::filesystem::path file;
    if (full && FcConfigSubstitute(config, full, FcMatchPattern)) {
        FcDefaultSubstitute(full);
        // The best match first, as the installed font describes itself: FcFontMatch's answer
        // would be readied for drawing, with a regular face's weight made bold for synthetic
        // emboldening, which SDL2_ttf does not do.
        FcResult result = FcResultNoMatch;
        if (FcFontSet* sorted = FcFontSort(config, full, FcFalse, nullptr, &result)) {
            FcChar8* path = nullptr;
            if (sorted->nfont > 0 && answers(asked, sorted->fonts[0]) &&
                FcPatternGetString(sorted->fonts[0], FC_FILE, 0, &path) == FcResultMatch)
                file = reinterpret_cast<const char*>(path);
            FcFontSetDestroy(sorted);
        }
    }
    if (full) FcPatternDestroy(full);
    FcPatternDestroy(asked);
    return file;
}

}  // namespace

std::filesystem::path findFont(std::initializer_list<std::string_view> patterns) {
    // A configuration of its own, let go afterwards: the fonts are looked for once, at start.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::filesystem::path file;
    for (std::string_view pattern : patterns)
        if (!(file = fileOfMatch(config, pattern)).empty()) break;
    FcConfigDestroy(config);
    return file;
}

std::filesystem::path findTextFont() {
    return findFont({"Comic Neue:bold", "DejaVu Sans:bold"});
}

std::filesystem::path findEmojiFont() {
    return findFont({"Noto Color Emoji"});
}

TextPainter::TextPainter(const std::filesystem::path& fontFile, Log& diagnostics) {
    if (!fontFile.empty()) font_ = TTF_OpenFont(fontFile.c_str(), 40);
    if (!font_)
        diagnostics.write(
            "text: no font for texts (install fonts-comic-neue); texts are not shown");
    else
        TTF_SetFontWrappedAlign(font_, TTF_WRAPPED_ALIGN_CENTER);
}

TextPainter::~TextPainter() {
    if (font_) TTF_CloseFont(font_);
}

SDL_Surface* TextPainter::render(const std::string& text, int size, int wrapWidth, Rgba8 colour) {
    if (!font_) return nullptr;
    TTF_SetFontSize(font_, size);
    const SDL_Color fill{static_cast<Uint8>(colour.r), static_cast<Uint8>(colour.g),
                         static_cast<Uint8>(colour.b), 255};
    const auto draw = [&](SDL_Color c) {
        return wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), c,
                                                              static_cast<Uint32>(wrapWidth))
                             : TTF_RenderUTF8_Blended(font_, text.c_str(), c);
    };
    // The outline is the text rendered wider in the dark colour; the text goes on top of it.
    const int outline = std::max(1, size / 14);
    TTF_SetFontOutline(font_, outline);
    SDL_Surface* back = draw({40, 24, 64, 255});
    TTF_SetFontOutline(font_, 0);
    SDL_Surface* front = draw(fill);
    if (back && front) {
        SDL_SetSurfaceBlendMode(front, SDL_BLENDMODE_BLEND);
        SDL_Rect at{outline, outline, front->w, front->h};
        SDL_BlitSurface(front, nullptr, back, &at);
    }
    SDL_FreeSurface(front);
    return back;
}

}  // namespace mb
