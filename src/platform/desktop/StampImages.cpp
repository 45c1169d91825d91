/*
 * Loads pictures below a root folder on first request, then hands out the same surface from a map.
 * Failures go into a separate set, which spares further reads and log lines. Surfaces belong to
 * this object, so a pointer from image() ends with clear().
 */
#include "platform/desktop/StampImages.h"

#include <SDL_image.h>

#include "host/base/Log.h"

namespace mb {

StampImages::StampImages(std::filesystem::path root, Log& diagnostics)
    : root_(std::move(root)), diagnostics_(diagnostics) {}

StampImages::~StampImages() {
    clear();
}

// The failed names stay: a file refused once is not tried again in this object's life.
void StampImages::clear() {
    for (auto& [file, surface] : images_) SDL_FreeSurface(surface);
    images_.clear();
}

SDL_Surface* StampImages::image(const std::string& file) {
    if (auto it = images_.find(file); it != images_.end()) return it->second;
    if (failed_.count(file)) return nullptr;
    SDL_Surface* s = read(file);
    if (!s) {
        failed_.insert(file);
        return nullptr;
    }
    images_[file] = s;
    return s;
}

SDL_Surface* StampImages::read(const std::string& file) {
    const std::filesystem::path path = root_ / file;
    const auto refuse = [&](const std::string& why) {
        diagnostics_.write("art: cannot read the picture \"" + path.string() + "\" (" + why +
                           "); a grey placeholder shows (install tuxpaint-stamps-default, or "
                           "name the stamps' folder with --recordings)");
        return nullptr;
    };
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return refuse(IMG_GetError());
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kLargestSide || loaded->h > kLargestSide) {
        SDL_FreeSurface(loaded);
        return refuse("larger than " + std::to_string(kLargestSide) + " pixels on a side");
    }
    // Callers get ARGB8888 whatever the file held. The conversion makes a new surface, so the
    // loaded one is freed whether or not it succeeds.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return refuse(SDL_GetError());
    return argb;
}

}  // namespace mb
