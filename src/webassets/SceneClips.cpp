/*
 * Works out which catalogue clips a scene can need by walking the scene files as plain JSON trees.
 * SceneClips::read takes the scene names from scenes.json and hands their files to one Reader.
 * There walkFile opens a file and walk goes through its values, calling walkFile again at an
 * include, so both add to the same result set. The first error met ends the reading.
 */
#include "webassets/SceneClips.h"

#include <vector>

#include "host/base/Data.h"
#include "host/base/JsonData.h"

namespace mb {

namespace {

class Reader {
public:
    Reader(const std::filesystem::path& scenesDir, const std::set<std::string>& clipNames)
        : dir_(scenesDir), clipNames_(clipNames) {}

    // The clips of one file and of the parts it includes.
    Result<std::set<std::string>> clipsOf(const std::string& file) {
        std::set<std::string> out;
        std::vector<std::string> reading;
        if (Status s = walkFile(file, out, reading); !s) return Error{s.error()};
        return out;
    }

private:
    Status walkFile(const std::string& file, std::set<std::string>& out,
                    std::vector<std::string>& reading) {
        // reading holds the files still open above this one. A that includes B that includes A is
        // an error, while a part included twice side by side is fine, since its name is popped
        // after its walk.
        for (const std::string& open : reading)
            if (open == file) return Error{(dir_ / file).string() + ": includes itself"};
        Result<Data> tree = readJsonFile(dir_ / file);
        if (!tree) return Error{(dir_ / file).string() + ": " + tree.error()};
        reading.push_back(file);
        Status walked = walk(*tree, file, out, reading);
        reading.pop_back();
        return walked;
    }

    Status walk(const Data& node, const std::string& file, std::set<std::string>& out,
                std::vector<std::string>& reading) {
        if (node.isString()) {
            if (clipNames_.count(node.asString())) out.insert(node.asString());
        } else if (node.isArray()) {
            for (const Data& d : node.asArray())
                if (Status s = walk(d, file, out, reading); !s) return s;
        } else if (node.isObject()) {
            for (const auto& [key, value] : node.asObject()) {
                // The path is resolved from the scenes folder, not from the including file; the
                // other keys beside it are walked as usual.
                if (key == "include" && value.isString()) {
                    if (Status s = walkFile(value.asString(), out, reading); !s) return s;
                } else if (Status s = walk(value, file, out, reading); !s) {
                    return s;
                }
            }
        }
        return {};
    }

    std::filesystem::path dir_;
    // A reference: the caller's set must outlive the Reader.
    const std::set<std::string>& clipNames_;
};

}  // namespace

Result<SceneClips> SceneClips::read(const std::filesystem::path& scenesDir,
                                    const std::set<std::string>& clipNames) {
    const std::filesystem::path listFile = scenesDir / "scenes.json";
    Result<Data> list = readJsonFile(listFile);
    if (!list) return Error{listFile.string() + ": " + list.error()};
    const Data* scenes = list->find("scenes");
    if (!scenes || !scenes->isArray())
        return Error{listFile.string() + ": \"scenes\" is not a list of scene names"};
    Reader reader(scenesDir, clipNames);
    SceneClips out;
    for (const Data& scene : scenes->asArray()) {
        if (!scene.isString())
            return Error{listFile.string() + ": \"scenes\" is not a list of scene names"};
        Result<std::set<std::string>> clips = reader.clipsOf(scene.asString() + ".json");
        if (!clips) return Error{clips.error()};
        out.scenes[scene.asString()] = std::move(*clips);
    }
    // Optional: without it shared stays empty. Unlike a scene name it is used as a file name as it
    // stands, with no ".json" added.
    if (const Data* services = list->find("services"); services && services->isString()) {
        Result<std::set<std::string>> clips = reader.clipsOf(services->asString());
        if (!clips) return Error{clips.error()};
        out.shared = std::move(*clips);
    }
    return out;
}

}  // namespace mb
