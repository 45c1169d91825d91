#pragma once

#include <string>

// The least a scene needs to be left through the fader: a canvas with the black screen, the fader
// and the scene loader. `moreObjects` (JSON objects, each followed by a comma) stand between the
// canvas and the fader, so that they wake before it.
inline std::string faderScene(const std::string& moreObjects = "") {
    return R"({"objects":[
        {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
            {"name":"BlackScreen","rect":{"size":[10,10]},"components":[{"type":"UiImage"}]}]},)" +
           moreObjects + R"(
        {"name":"Fader","components":[{"type":"Fader"}]},
        {"name":"SceneLoader","components":[{"type":"SceneLoader"}]}]})";
}
