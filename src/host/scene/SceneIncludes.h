#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/base/Data.h"
#include "host/base/Result.h"

// Scene files share parts. In place of an object in "objects", "templates" or any "children"
// list, a scene file may include a part:
//
//   {"include": "parts/ReturnButton.json",
//    "override": {"Return_btn": {"position": [-850, 430],
//                                "components": [{"type": "UiButton", "interactable": false}]}}}
//
// A part is a file of the scene's shape ({"objects": [...]}) named relative to the scenes folder;
// its objects take the include's place, under the including object when in "children". Parts may
// include parts. References inside a part are paths in the scene that includes it.
//
// "override" maps paths of objects inside the part ("FadeCanvas/BlackScreen", as written in the
// part) to keys that replace the object's own ("name", "tag", "active", "position", "rotation",
// "scale", "rect"), and to "components" entries whose fields are set on the first component of
// that type on the object.

namespace mb {

// Where the objects brought in by includes were written, so that a message about one of them
// names the including and the included file.
class SceneOrigins {
public:
    // The object at `scenePath` of the built scene is the top object `pathInPart` of the part that
    // `chain` brought in ("objects[6] includes parts/Fade.json: parts/Fade.json").
    void add(const std::string& scenePath, std::string chain, std::string pathInPart);
    // A place in the built scene ("Canvas/Return_btn: UiButton") as the files read it.
    std::string locate(const std::string& where) const;

private:
    struct Origin {
        std::string chain;
        std::string pathInPart;
    };
    std::map<std::string, Origin> byPath_;
};

// Reads a part by its path relative to the scenes folder, or the reason it cannot be read or is
// not JSON.
using PartReader = std::function<Result<Data>(const std::string& part)>;

// The parts of a scenes folder.
PartReader partsIn(std::filesystem::path scenesDir);

// Replaces every include of the scene by the objects of its part, overrides applied.
// `sceneFile` is the scene's own path in the scenes folder ("Piano.json"), so that it cannot
// include itself. On failure returns false with `error` naming the include and the reason.
bool resolveIncludes(Data& scene, const std::string& sceneFile, const PartReader& read,
                     SceneOrigins& origins, std::string& error);

// A scene of the objects of one part, brought in by `place` (the services that the first scene
// creates, created before another scene).
bool sceneOfPart(const std::string& part, const std::string& place, const PartReader& read,
                 Data& scene, SceneOrigins& origins, std::string& error);

}  // namespace mb
