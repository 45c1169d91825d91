#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

namespace mb {

// A screenshot a run asks for: what the window shows at a time on the frame clock.
struct Screenshot {
    double seconds = 0;  // on the frame clock
    std::filesystem::path file;
    bool taken = false;
    std::string failure;  // why it could not be written

    // Writes what the renderer shows now as a PNG file; returns an error text, or "".
    static std::string write(SDL_Renderer* renderer, const std::filesystem::path& file);
};

}  // namespace mb
