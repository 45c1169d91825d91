#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FixedFrames.h"
#include "host/base/JsonData.h"
#include "host/components/HostComponents.h"
#include "host/core/Engine.h"

namespace {

// Per 1,000 objects:
constexpr int kGroups = 50;          // world groups of a parent and 10 children
constexpr int kUiImages = 200;       // under one canvas
constexpr int kAnimated = 50;        // 20 animators, 20 audio channels, 10 particle emitters
constexpr int kRunningTweens = 100;  // whatever the number of objects

// A scene shaped like a play scene, of `thousands` times 1,000 objects: scenery groups with
// sprites and hit boxes, a few animated and sounding objects, a trigger volume and a canvas full
// of images.
std::string sceneJson(int thousands) {
    std::string objects;
    auto add = [&](const std::string& object) {
        objects += (objects.empty() ? "" : ",\n") + object;
    };
    int count = 0;
    for (int g = 0; g < kGroups * thousands; ++g) {
        std::string children;
        for (int c = 0; c < 10; ++c) {
            children += std::string(c ? "," : "") + R"({"name": "Item)" + std::to_string(c) +
                        R"(", "position": [)" + std::to_string(c) + R"(, 0], "components": [
                {"type": "SpriteRenderer", "sprite": "star"}, {"type": "HitBox"}]})";
        }
        add(R"({"name": "Group)" + std::to_string(g) + R"(", "position": [0, )" +
            std::to_string(g) + R"(], "children": [)" + children + "]}");
        count += 11;
    }
    const std::string animator = R"({"type": "Animator", "entry": "Idle",
        "parameters": [{"name": "dance", "type": "bool"}],
        "states": [{"name": "Idle", "length": 1, "loop": true},
                   {"name": "Dance", "length": 0.5, "loop": true}],
        "transitions": [{"from": "Idle", "to": "Dance", "when": [{"param": "dance"}]},
                        {"from": "Dance", "to": "Idle", "when": [{"param": "dance", "test": "false"}]}]})";
    for (int i = 0; i < kAnimated * thousands; ++i) {
        const std::string component =
            i % kAnimated < 20 ? animator
            : i % kAnimated < 40
                ? R"({"type": "AudioChannel", "clip": "loop", "loop": true, "playOnAwake": true})"
                : R"({"type": "ParticleEmitter", "loop": true, "playOnAwake": true})";
        add(R"({"name": "Animated)" + std::to_string(i) + R"(", "components": [)" + component +
            "]}");
        ++count;
    }
    add(R"({"name": "Catcher", "components": [{"type": "TriggerVolume", "size": [4, 4]}]})");
    ++count;
    std::string images;
    for (int i = 0; i < kUiImages * thousands; ++i) {
        images += std::string(i ? "," : "") + R"({"name": "Image)" + std::to_string(i) +
                  R"(", "position": [)" + std::to_string((i % 20) * 90 - 900) + ", " +
                  std::to_string((i / 20) * 100 - 500) +
                  R"(], "rect": {"size": [80, 80]}, "components": [{"type": "UiImage"}]})";
    }
    add(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + images + "]}");
    count += 1 + kUiImages * thousands;
    for (; count < 1000 * thousands; ++count)
        add(R"({"name": "Filler)" + std::to_string(count) + R"("})");
    return R"({"objects": [)" + objects + "]}";
}

// One headless frame over a scene of that many objects; the second argument says whether a
// finger is dragging over the canvas meanwhile.
void BM_EngineFrame(benchmark::State& state) {
    mb::ComponentRegistry registry;
    mb::registerHostComponents(registry);
    mb::Engine engine(mb::EngineOptions{}, registry);
    engine.setClipLength("loop", 2.0);
    std::string error;
    const auto scene = mb::parseJson(sceneJson(static_cast<int>(state.range(0) / 1000)));
    if (!scene || !engine.loadSceneData("Bench", *scene, "Bench.json")) {
        state.SkipWithError(scene ? engine.fatalError()->c_str() : error.c_str());
        return;
    }
    std::vector<mb::Transform*> targets;
    engine.forEachObject([&](mb::GameObject& o) {
        if (o.name().rfind("Item", 0) == 0) targets.push_back(&o.transform());
    });
    std::size_t next = 0;
    int frame = 0;
    const bool dragging = state.range(1) != 0;
    if (dragging) engine.input().setPointer(true, {100, 540});
    for (auto _ : state) {
        // Tweens of half a second to a second and a half, restarted as they finish.
        while (engine.tweens().running() < kRunningTweens) {
            mb::Transform& t = *targets[next++ % targets.size()];
            const float duration = 0.5f + static_cast<float>(next % 11) * 0.1f;
            engine.tweens().moveLocal(t, {static_cast<float>(next % 7), 1, 0}, duration);
        }
        if (dragging)
            engine.input().setPointer(true, {100.0f + static_cast<float>(frame % 1700), 540});
        engine.step();
        ++frame;
    }
    if (engine.fatalError()) state.SkipWithError(engine.fatalError()->c_str());
    state.counters["objects"] = 0;
    engine.forEachObject([&](mb::GameObject&) { state.counters["objects"] += 1; });
}
BENCHMARK(BM_EngineFrame)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"objects", "dragging"})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::fixedFramesFromEnvironment);

}  // namespace
