// Feeds arbitrary text to the scene loader as a scene file, then runs a few frames and dumps the
// scene: whatever the text, the loader must answer with a message or a scene, never a crash.
// Includes are resolved, but no file is read: the fuzzer knows a few parts of its own, one of
// them the input text itself, so that overrides, nesting and cycles get exercised too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/base/JsonData.h"
#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "host/scene/SceneIncludes.h"

namespace {

const char* const kButton = R"({"objects": [{"name": "Btn", "rect": {"size": [100, 100]},
  "components": [{"type": "UiImage"}, {"type": "UiButton"}],
  "children": [{"name": "Label", "components": [{"type": "UiText"}]}]}]})";
const char* const kPanel = R"({"objects": [{"name": "Panel", "components": [{"type": "Canvas"}],
  "children": [{"include": "parts/Button.json", "override": {"Btn/Label": {"active": false}}}]}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static mb::ComponentRegistry* registry = [] {
        auto* r = new mb::ComponentRegistry;
        mb::registerHostComponents(*r);
        return r;
    }();
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto scene = mb::parseJson(text);
    if (!scene) return 0;
    const mb::PartReader parts = [&](const std::string& part) -> mb::Result<mb::Data> {
        if (part == "parts/Self.json") return mb::parseJson(text);
        if (part == "parts/Button.json") return mb::parseJson(kButton);
        if (part == "parts/Panel.json") return mb::parseJson(kPanel);
        return mb::Error{"no such part"};
    };
    mb::SceneOrigins origins;
    if (!mb::resolveIncludes(*scene, "fuzz.json", parts, origins, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    mb::Engine engine(mb::EngineOptions{}, *registry);
    engine.setClipLength("click", 0.25);
    if (!engine.loadSceneData("Fuzz", *scene, "fuzz.json", &origins)) {
        if (!engine.fatalError() || engine.fatalError()->empty()) __builtin_trap();
        return 0;
    }
    engine.input().setPointer(true, {960, 540});
    engine.step();
    engine.input().setPointer(false, {960, 540});
    engine.step();
    engine.step();
    (void)mb::toJson(engine.dumpScene());
    return 0;
}
