// Feeds arbitrary text to the scene loader as a scene file, then runs a few frames and dumps the
// scene: whatever the text, the loader must answer with a message or a scene, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/components/HostComponents.h"
#include "host/core/Engine.h"
#include "host/services/JsonData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static mb::ComponentRegistry* registry = [] {
        auto* r = new mb::ComponentRegistry;
        mb::registerHostComponents(*r);
        return r;
    }();
    std::string error;
    const auto scene = mb::parseJson(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!scene) return 0;
    mb::Engine engine(mb::EngineOptions{}, *registry);
    engine.setClipLength("click", 0.25);
    if (!engine.loadSceneData("Fuzz", *scene, "fuzz.json")) {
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
