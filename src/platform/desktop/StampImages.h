#pragma once

#include <SDL.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace mb {

class Log;

// The pictures of the art catalogue's image layers: PNG and SVG files below the stamps root
// (the recordings root, by default Debian's Tux Paint stamps), read with SDL2_image once and kept
// until the scene changes. A file that is missing or cannot be read is said once on the
// diagnostics log; its layer shows the grey placeholder.
class StampImages {
public:
    // A picture larger than this on either side is refused: the stamps are a few hundred pixels,
    // and decoding a stray huge file would take the memory of many scenes.
    static constexpr int kLargestSide = 4096;

    StampImages(std::filesystem::path root, Log& diagnostics);
    ~StampImages();
    StampImages(const StampImages&) = delete;
    StampImages& operator=(const StampImages&) = delete;

    // The picture of a file below the root, owned here; nullptr when it cannot be had.
    SDL_Surface* image(const std::string& file);
    // Lets go of the pictures in memory; they are read again when next drawn.
    void clear();

private:
    SDL_Surface* read(const std::string& file);

    std::filesystem::path root_;
    Log& diagnostics_;
    std::map<std::string, SDL_Surface*> images_;
    std::set<std::string> failed_;  // said once, not read again
};

}  // namespace mb
