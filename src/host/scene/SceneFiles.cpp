/*
 * Makes scene objects from data, from a file or from a single part. The two entry points that read
 * JSON resolve its includes first and then join the first one, where a fresh SceneBuilder does the
 * work. No state is kept between calls.
 */
#include "host/scene/SceneFiles.h"

#include "host/base/JsonData.h"
#include "host/scene/SceneBuilder.h"
#include "host/scene/SceneIncludes.h"

namespace mb {

bool SceneFiles::build(Engine& engine, const Data& scene, const std::string& source,
                       const SceneOrigins* origins, SceneObjects& out, std::string& error) const {
    SceneBuilder builder(engine, source, origins);
    if (!builder.build(scene, error)) return false;
    // Reached only on success, so a failed build leaves out as it was.
    out = std::move(builder.built);
    return true;
}

bool SceneFiles::buildFile(Engine& engine, const std::filesystem::path& file, SceneObjects& out,
                           std::string& error) const {
    auto data = readJsonFile(file);
    if (!data) {
        error = file.string() + ": " + data.error();
        return false;
    }
    SceneOrigins origins;
    // For scenes/menu.json the resolver gets "menu.json", the form a part would use to include it,
    // so such a loop is noticed.
    if (!resolveIncludes(*data, file.filename().string(), partsIn(file.parent_path()), origins,
                         error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return build(engine, *data, file.string(), &origins, out, error);
}

bool SceneFiles::buildPart(Engine& engine, const std::filesystem::path& scenesDir,
                           const std::string& part, const std::string& place,
                           const std::string& source, SceneObjects& out, std::string& error) const {
    Data scene;
    SceneOrigins origins;
    if (!sceneOfPart(part, place, partsIn(scenesDir), scene, origins, error)) {
        error = source + ": " + error;
        return false;
    }
    return build(engine, scene, source, &origins, out, error);
}

}  // namespace mb
