#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "host/base/Result.h"

namespace mb {

// The clips each scene of the scene list can play, read from the scene files as data, so that
// the web build holds only those of the scene it shows: any string of the scene file, or of a
// part it includes (and the parts those include), that names a clip of the catalogue. A clip
// field overridden at an include is met at the include. The scene list's services part, whose
// objects outlive every scene, gives the clips shared by all. What the logic names at run time
// beyond the files is not here; the web loads such a clip when it is first asked for.
struct SceneClips {
    std::map<std::string, std::set<std::string>> scenes;
    std::set<std::string> shared;

    // Reads scenes.json of the folder and the files it names; an error names the file.
    static Result<SceneClips> read(const std::filesystem::path& scenesDir,
                                   const std::set<std::string>& clipNames);
};

}  // namespace mb
