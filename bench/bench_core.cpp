// Per-frame cost of the core loop: many behaviours with empty hooks, many waiting routines.
#include "platform/core/world.hpp"

#include <benchmark/benchmark.h>

using namespace ape;

namespace {

// Its update hook does nothing, so the frame benchmarks measure the loop's own overhead.
class Idle : public Behaviour {
    APE_TYPE(Idle)
  public:
    void onUpdate() override {}
    // Waits about 11.6 days of seconds, so the routines stay suspended while the frames are timed.
    Routine sleepLong() { co_await waitSeconds(1e6f); }
};
APE_REGISTER(Idle, t) {
    (void)t;
}

void BM_FrameWithEmptyUpdates(benchmark::State& state) {
    World world;
    for (int i = 0; i < state.range(0); ++i)
        world.createObject("o").add<Idle>();
    // One untimed frame keeps the first-frame work of 10000 new behaviours out of the figure.
    world.frame();
    for (auto _ : state)
        world.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    World world;
    auto& host = world.createObject("host").add<Idle>();
    // All the routines hang on one host, so their number grows while the object count stays at
    // one.
    for (int i = 0; i < state.range(0); ++i)
        host.start(host.sleepLong());
    world.frame();
    for (auto _ : state)
        world.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SpawnAndDestroy(benchmark::State& state) {
    World world;
    Template t{"Fx", {}};
    t.root.behaviours.push_back({"Idle", true, {}});
    for (auto _ : state) {
        // The frame is part of each iteration, so the figure covers creating, destroying and the
        // frame that follows.
        world.destroy(world.instantiate(t, Vec3(0), Quat(1, 0, 0, 0)));
        world.frame();
    }
}
BENCHMARK(BM_SpawnAndDestroy)->Unit(benchmark::kMicrosecond);

} // namespace
