// Frame time of the windowed game at 1280 x 720: the scene "MainScene" from the content folder,
// and a busy street built in code (characters walking, cars, buildings, trees). Each frame runs the
// world, draws the scene and the UI and presents, as the game's loop does (presenting waits for the
// software rasteriser to finish the frame). Needs a display:
//   xvfb-run -a -s '-screen 0 1280x720x24' bench/ape_bench_render
// Reports the median and 99th-percentile frame time as counters (ms).
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/camera/camera.hpp"
#include "platform/frontend/frontend.hpp"
#include "platform/log/log.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/gui.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace ape;

namespace {

// Expects an open front end and at least one timed iteration, since the percentiles index into the
// collected times. Both callers fix the count at 600.
void measure(benchmark::State& state, World& world, FrontEnd& fe) {
    for (int i = 0; i < 60; ++i)
        fe.step(1.0f / 60); // shaders compile in the first frames
    std::vector<double> ms;
    for (auto _ : state) {
        // The steps keep the order of a real frame: events, input, world, drawing, presenting. The
        // world gets a fixed 1/60 second however long the frame took, so 600 iterations play ten
        // seconds of game time on any machine.
        auto t0 = std::chrono::steady_clock::now();
        fe.pollEvents();
        fe.input().update();
        world.frame(1.0f / 60);
        fe.draw();
        fe.present();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The library uses this time because the benchmarks are registered with UseManualTime.
        // Storing the sample happens after the clock was read, so it is not counted.
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    std::sort(ms.begin(), ms.end());
    // Needs the sorted list and rounds the rank down. With 600 samples the median is index 299
    // (0.5 * 599 = 299.5) and p99 is index 593, which leaves six slower frames above it.
    auto pct = [&](double p) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * (ms.size() - 1)))];
    };
    state.counters["median_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["instances"] = fe.scene().stats().instances;
    state.counters["draw_calls"] = fe.scene().stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(fe.scene().stats().triangles);
    state.counters["objects"] = static_cast<double>(world.objectCount());
}

bool openWindow(benchmark::State& state, FrontEnd& fe) {
    FrontEndConfig cfg;
    // Waiting for the display would hide the real frame cost behind its refresh rate.
    cfg.vsync = false;
    cfg.audio = false;
    std::string error;
    if (fe.open(cfg, &error)) return true;
    // Marks the benchmark as skipped; the caller must return at once on false, since there is no
    // window to draw in.
    state.SkipWithError(("no window: " + error).c_str());
    return false;
}

void BM_MainSceneFrame(benchmark::State& state) {
    setLogToStderr(false);
    World world;
    std::string error;
    // The process id keeps two runs at the same time from sharing one settings store, and the
    // temporary folder keeps the benchmark out of the player's data.
    auto dir = std::filesystem::temp_directory_path() / ("ape_bench_render_" + std::to_string(::getpid()));
    // The folder has to exist before the store creates its file in it.
    std::filesystem::create_directories(dir);
    world.setStore(SettingsStore::open(dir / "settings.db", &error));
    FrontEnd fe(world);
    if (!openWindow(state, fe)) return;
    auto& scenes = SceneManager::of(world);
    // The content opens first because the sounds folder is asked of it on the next line.
    scenes.openContent(world, Content::defaultDir());
    AudioSystem::of(world).loadSounds(scenes.content().soundsDir().string());
    Gui::of(world);
    if (!scenes.loadScene(world, "MainScene")) {
        state.SkipWithError("the scene MainScene could not be loaded");
        return;
    }
    measure(state, world, fe);
    fe.close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MainSceneFrame)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// A street of the size the game's city areas reach.
void BM_BusyStreetFrame(benchmark::State& state) {
    setLogToStderr(false);
    World world;
    FrontEnd fe(world);
    if (!openWindow(state, fe)) return;
    auto& cam = world.createObject("Main Camera");
    cam.tag = "MainCamera";
    cam.add<Camera>().farClip = 300;
    cam.transform.setPosition({0, 6, -12});
    cam.transform.setEulerAngles({20, 0, 0});
    world.createObject("Sun").add<Light>();
    auto& rs = world.createObject("Render Settings").add<RenderSettings>();
    rs.fog = true;
    world.createObject("Lighting").add<LightingSettings>();
    auto& ground = world.createObject("Ground").add<MeshRenderer>();
    ground.shape = MeshShape::Plane;
    ground.size = {400, 1, 400};
    ground.colour = {0.35f, 0.55f, 0.3f, 1};
    const char* people[] = {"ape", "guard", "police", "pedestrian", "pedestrian2", "pedestrian3"};
    int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& o = world.createObject("Walker");
        // Eight to a row, 3 units apart, with rows 4 units apart: 48 walkers fill six rows, from
        // (-12, 0) to (9, 20).
        o.transform.setPosition({static_cast<float>(i % 8) * 3 - 12, 0, static_cast<float>(i / 8) * 4});
        auto& m = o.add<ModelRenderer>();
        // The divisor must equal the length of the name table, or the index runs past its end or
        // skips names.
        m.model = people[i % 6];
        auto& a = o.add<Animator>();
        AnimatorState walk;
        // Multiples of three run, so 48 walkers give 16 running and 32 walking.
        walk.name = i % 3 ? "walk" : "run";
        a.states.push_back(walk);
        // The state is added after the component was made, so the hook is called by hand once the
        // list is filled.
        a.onEnable();
    }
    for (int i = 0; i < 30; ++i) {
        auto& o = world.createObject("Scenery");
        // Odd and even numbers take opposite sides, 18, 22 or 26 units out. Each pair shares a z
        // because i / 2 drops the remainder: 0 and 1 stand at -10, 2 and 3 at -1.
        float x = (i % 2 ? 1.0f : -1.0f) * (18 + (i % 3) * 4), z = static_cast<float>(i / 2) * 9 - 10;
        o.transform.setPosition({x, 0, z});
        o.add<ModelRenderer>().model = i % 3 == 0 ? "building" : i % 3 == 1 ? "tree" : "house";
    }
    for (int i = 0; i < 12; ++i) {
        auto& o = world.createObject("Car");
        o.transform.setPosition({i % 2 ? 6.0f : -6.0f, 0, static_cast<float>(i) * 8 - 20});
        // Cars 0, 4 and 8 are police cars; being even, all three stand on the side at x = -6.
        o.add<ModelRenderer>().model = i % 4 == 0 ? "police_car" : "car";
    }
    measure(state, world, fe);
    fe.close();
}
// The argument is the number of walkers; cars and scenery stay the same whatever it is.
BENCHMARK(BM_BusyStreetFrame)->Arg(48)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace
