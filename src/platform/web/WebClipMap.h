#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "host/base/Result.h"

namespace mb {

class Data;

// clips.json as the native assets tool writes it (src/webassets/ClipExport.h): each clip's file
// beside the page and its exact length at the mix's rate, the clips each scene can play and
// those the objects that outlive scenes share.
struct WebClipMap {
    struct Clip {
        std::string file;
        std::size_t frames = 0;  // at 48 kHz, the length the host knows the clip by
    };
    std::map<std::string, Clip> clips;
    std::map<std::string, std::set<std::string>> scenes;
    std::set<std::string> shared;

    // A scene's clips; empty for a scene the map does not list.
    const std::set<std::string>& sceneClips(const std::string& scene) const;

    // The error names `source` and the key that is wrong.
    static Result<WebClipMap> parse(const Data& map, const std::string& source);
    static Result<WebClipMap> read(const std::filesystem::path& file);
};

}  // namespace mb
