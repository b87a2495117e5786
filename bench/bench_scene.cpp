// Scene data costs: reading a scene file, building it (with the old scene's unload and a frame), routing a
// pointer through a full canvas, and advancing many animators.
#include "platform/anim/animator.hpp"
#include "platform/camera/camera.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>

namespace {

// A scene of `n` objects in groups of ten, each with a shape, and every tenth with an animator.
std::string sceneText(int n) {
    // The camera comes on top of n, and n is rounded down to whole groups: 100 gives ten groups of
    // one parent and nine parts, 101 objects in all.
    std::ostringstream s;
    s << R"({"objects": [{"name": "Cam", "behaviours": [{"type": "Camera"}]})";
    for (int g = 0; g < n / 10; ++g) {
        // Each group can start with a comma because the camera is already in the list. The parts
        // have no such first entry, so part 0 leaves the comma out.
        s << R"(, {"name": "Group)" << g << R"(", "id": "g)" << g << R"(", "behaviours": [
            {"type": "Animator", "fields": {"states": [{"name": "idle", "length": 1}, {"name": "walk", "length": 0.8}]}}],
            "children": [)";
        for (int k = 0; k < 9; ++k)
            s << (k ? "," : "") << R"({"name": "Part)" << k << R"(", "position": [1, 2, 3],
                 "behaviours": [{"type": "MeshRenderer", "fields": {"shape": "Box", "colour": [0.5, 0.5, 0.5, 1]}}]})";
        s << "]}";
    }
    s << "]}";
    return s.str();
}

// Times the reading alone, since nothing is built in the world. The data and error list are new in
// each iteration, so no results pile up from one to the next.
void BM_ReadScene(benchmark::State& state) {
    ape::World world;
    std::string text = sceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ape::SceneLoader loader(world);
        ape::SceneData data;
        std::vector<std::string> errors;
        benchmark::DoNotOptimize(loader.loadSceneText(text, "bench.json", data, errors));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadScene)->Arg(100)->Arg(1000);

void BM_LoadScene(benchmark::State& state) {
    ape::World world;
    ape::SceneLoader loader(world);
    ape::SceneData data;
    std::vector<std::string> errors;
    // The text is read once, before timing, and the same data is built again in each iteration,
    // which keeps reading out of the figure.
    loader.loadSceneText(sceneText(static_cast<int>(state.range(0))), "bench.json", data, errors);
    auto& scenes = ape::SceneManager::of(world);
    // A frame between loads, as in play: the new scene starts before the next load replaces it.
    for (auto _ : state) {
        benchmark::DoNotOptimize(scenes.loadSceneData(world, "Bench", data));
        world.frame();
    }
    // Counts the n requested objects for each load, without the camera.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadScene)->Arg(100)->Arg(1000);

void BM_PointerRouting(benchmark::State& state) {
    ape::World world;
    auto& canvas = world.createObject("Canvas");
    canvas.add<ape::Canvas>();
    for (int i = 0; i < state.range(0); ++i) {
        auto& o = world.createObject(std::to_string(i), &canvas);
        auto& rt = o.add<ape::RectTransform>();
        // A grid of 20 columns, 30 units apart, with buttons 28 wide, so neighbours leave a gap of
        // 2 and do not overlap. With 300 buttons there are 15 rows, from y = -200 to 220.
        rt.anchoredPosition =
            ape::Vec3(static_cast<float>(i % 20) * 30 - 300, static_cast<float>(i / 20) * 30 - 200, 0);
        rt.sizeDelta = ape::Vec3(28, 28, 0);
        o.add<ape::Image>();
        o.add<ape::Button>();
    }
    auto& ui = ape::UiEventSystem::of(world);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui.hit(world, {640, 360}));
}
BENCHMARK(BM_PointerRouting)->Arg(50)->Arg(300);

void BM_AnimatorFrame(benchmark::State& state) {
    ape::World world;
    for (int i = 0; i < state.range(0); ++i) {
        auto& a = world.createObject(std::to_string(i)).add<ape::Animator>();
        // Each animator gets two looping states, 1 and 0.8 seconds long, and a transition on
        // "speed" above 0.5. Nothing in this benchmark sets that parameter.
        a.states = {{"idle", {}, 1, true}, {"run", {}, 0.8f, true}};
        a.transitions = {{"idle", "run", "speed", ape::ConditionMode::Greater, 0.5f}};
    }
    // Lets the new animators go through a full frame before their system is updated on its own.
    world.frame();
    ape::AnimationSystem& sys = world.systemOrAdd<ape::AnimationSystem>();
    for (auto _ : state)
        sys.update(world);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorFrame)->Arg(100)->Arg(1000);

} // namespace
