// One physics step of a busy level: 200 dynamic bodies, 300 static boxes, 50 character controllers
// and 100 trigger volumes on a ground slab.
//   Args: awake (1 = every body woken before each step, the worst case; 0 = left to settle and
//   sleep), walking (1 = each character also makes one move per step, as their brains do).
#include "platform/physics/physics.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace ape;

namespace {

// A small fixed-seed generator, so every run builds the same level.
struct Lcg {
    std::uint32_t s = 12345;
    float next() {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which the generator relies on.
        s = s * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result lies from
        // 0 up to but not including 1.
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// A body that enters a zone and leaves it again counts as two events.
class Counter : public Behaviour {
    APE_TYPE(Counter)
  public:
    int events = 0;
    void onTriggerEnter(Collider&) override { ++events; }
    void onTriggerExit(Collider&) override { ++events; }
};

// The world is declared first because the physics reference is initialised from it. The pointer
// lists do not own anything: they point at behaviours on the world's objects, so they hold as long
// as those objects are not destroyed.
struct Level {
    World world;
    PhysicsWorld& physics = PhysicsWorld::of(world);
    std::vector<Rigidbody*> bodies;
    std::vector<CharacterController*> walkers;
    std::vector<Counter*> counters;
    float clock = 0;

    Level() {
        Lcg rng;
        GameObject& ground = world.createObject("Ground");
        ground.transform.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {200, 1, 200};
        for (int i = 0; i < 300; ++i) {
            GameObject& o = world.createObject("Block");
            // Fills 20 columns and 15 rows, 8 units apart: block 0 stands at (-76, -60) and block
            // 299 at (76, 52).
            const float x = static_cast<float>(i % 20) * 8.0f - 76.0f,
                        z = static_cast<float>(i / 20) * 8.0f - 60.0f;
            const Vec3 size(rng.range(1, 3), rng.range(1, 4), rng.range(1, 3));
            // The slab's top is at y = 0, so half the height as y sets the block's base on it.
            o.transform.setPosition({x, size.y / 2, z});
            o.add<BoxCollider>().size = size;
        }
        for (int i = 0; i < 100; ++i) {
            GameObject& o = world.createObject("Zone");
            o.transform.setPosition({rng.range(-80, 80), 1, rng.range(-64, 64)});
            auto& c = o.add<BoxCollider>();
            c.size = {3, 2, 3};
            c.isTrigger = true;
            counters.push_back(&o.add<Counter>());
        }
        for (int i = 0; i < 200; ++i) {
            GameObject& o = world.createObject("Crate");
            // Shifted 4 units from the blocks' grid on both axes, so crates drop into the gaps:
            // crate 0 at (-72, -56) falls between the blocks at (-76, -60) and (-68, -52).
            const float x = static_cast<float>(i % 20) * 8.0f - 72.0f,
                        z = static_cast<float>(i / 20) * 8.0f - 56.0f;
            o.transform.setPosition({x, rng.range(0.5f, 6.0f), z});
            o.transform.setEulerAngles({rng.range(0, 90), rng.range(0, 90), 0});
            if (i % 2)
                o.add<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
            else
                o.add<SphereCollider>().radius = 0.4f;
            auto& rb = o.add<Rigidbody>();
            rb.mass = rng.range(1, 20);
            bodies.push_back(&rb);
        }
        for (int i = 0; i < 50; ++i) {
            GameObject& o = world.createObject("Walker");
            const float x = static_cast<float>(i % 10) * 16.0f - 76.0f,
                        z = static_cast<float>(i / 10) * 24.0f - 52.0f;
            o.transform.setPosition({x, 0, z});
            auto& cc = o.add<CharacterController>();
            cc.center = {0, 1, 0};
            o.add<Counter>();
            walkers.push_back(&cc);
        }
        // Let the crates land.
        for (int i = 0; i < 150; ++i)
            physics.fixedStep(world, world.time().fixedDeltaTime);
    }

    // Uses simulated time, so the path does not depend on the machine's speed. At 0.8 radians a
    // second one circle takes about 7.9 seconds, and each walker is one radian ahead of the one
    // before.
    void walk() {
        clock += world.time().fixedDeltaTime;
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            // Each walks a circle, so it meets blocks, crates and zones.
            const float a = clock * 0.8f + static_cast<float>(i);
            // The factor applies to the whole vector: 0.1 units sideways and 0.05 down in each
            // step.
            walkers[i]->move(Vec3(std::cos(a), -0.5f, std::sin(a)) * 0.1f);
        }
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    const bool awake = state.range(0) != 0;
    const bool walking = state.range(1) != 0;
    // Built, with its crates landed, before the timed loop starts, so neither cost is measured.
    Level level;
    const float dt = level.world.time().fixedDeltaTime;
    for (auto _ : state) {
        // Waking and walking happen inside the timed loop, so their own cost is part of the step
        // time.
        if (awake)
            for (Rigidbody* rb : level.bodies)
                rb->wakeUp();
        if (walking) level.walk();
        // Calls the physics step directly instead of world.frame(), which keeps the rest of the
        // frame out of the measurement.
        level.physics.fixedStep(level.world, dt);
    }
    int sleeping = 0;
    for (Rigidbody* rb : level.bodies)
        sleeping += rb->isSleeping() ? 1 : 0;
    // Sums over the zones; the walkers' counters are not in this list. Nothing resets the counts
    // after the level is built, and they add up over the iterations, so compare totals between
    // runs of equal length.
    int events = 0;
    for (Counter* c : level.counters)
        events += c->events;
    state.counters["sleeping"] = sleeping;
    state.counters["pairs"] = static_cast<double>(level.physics.triggerPairCount());
    state.counters["triggerEvents"] = events;
}

} // namespace

APE_REGISTER(Counter, t) {
    (void)t;
}

// The order of the names matches state.range(0) and state.range(1); swap one and the labels no
// longer fit the values.
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"awake", "walking"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);
