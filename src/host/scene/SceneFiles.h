#pragma once

#include "host/core/SceneReader.h"

namespace mb {

// The engine's scene reader: a scene file is read as JSON, its shared parts are put in place
// (host/scene/SceneIncludes.h), and a SceneBuilder builds the result.
class SceneFiles : public SceneReader {
public:
    bool build(Engine& engine, const Data& scene, const std::string& source,
               const SceneOrigins* origins, SceneObjects& out, std::string& error) const override;
    bool buildFile(Engine& engine, const std::filesystem::path& file, SceneObjects& out,
                   std::string& error) const override;
    bool buildPart(Engine& engine, const std::filesystem::path& scenesDir, const std::string& part,
                   const std::string& place, const std::string& source, SceneObjects& out,
                   std::string& error) const override;
};

}  // namespace mb
