// Per-frame cost of a brawl: 100 guards and 20 allied apes around the player, chasing and fighting,
// with and without physics (character controllers on a floor, scan spheres through the broadphase).
#include "game/npc/ai_friend_c.hpp"
#include "game/npc/ai_set_c.hpp"
#include "game/status/effects.hpp"
#include "game/status/status_c.hpp"
#include "platform/physics/physics.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace ape;

namespace {

void addCapsule(GameObject& o) {
    o.add<CharacterController>().center = {0, 1, 0};
}

void buildBrawl(World& world, bool physics, int enemies, int allies) {
    // LifetimeC is named in the template only: one made here keeps its registration linked in.
    world.createObject("Keep").add<game::LifetimeC>().lifetime = 0;
    auto t = std::make_shared<Template>();
    t->name = "Swing";
    t->root.name = "Swing";
    t->root.behaviours.push_back({"BulletStatusC", true, {}});
    t->root.behaviours.push_back({"LifetimeC", true, {}});
    if (physics) t->root.behaviours.push_back({"SphereCollider", true, {{"isTrigger", Value::of(true)}}});
    world.addTemplate(t);
    TemplateRef swing{world.findTemplate("Swing"), "Swing"};

    if (physics) {
        GameObject& floor = world.createObject("Floor");
        floor.transform.setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>().size = {400, 1, 400};
    }
    GameObject& player = world.createObject("Player");
    player.tag = "Player";
    player.add<game::StatusC>();
    if (physics) addCapsule(player);

    for (int i = 0; i < enemies; ++i) {
        // Rings from 6 to 14 units out: all inside the detection range, so all come for the player.
        float a = static_cast<float>(i) * 2.39996f;
        float r = 6.0f + static_cast<float>(i % 9);
        GameObject& g = world.createObject("Guard");
        g.transform.setPosition({r * std::cos(a), 0, r * std::sin(a)});
        g.add<game::StatusC>().atk = 10;
        if (physics) addCapsule(g);
        g.add<game::AIsetC>().attackTemplate = swing;
    }
    for (int i = 0; i < allies; ++i) {
        // A loose pack beside the player, leaving the guards a way in.
        GameObject& m = world.createObject("Ape");
        m.transform.setPosition(
            {2.0f + 1.5f * static_cast<float>(i % 5), 0, -3.0f - 1.5f * static_cast<float>(i / 5)});
        m.add<game::StatusC>().atk = 10;
        if (physics) addCapsule(m);
        auto& ai = m.add<game::AIfriendC>();
        ai.attackTemplate = swing;
        ai.master = &player;
        ai.attackType = i % 2 ? game::AIfriendC::AIatkType::MeleeDash : game::AIfriendC::AIatkType::Immobile;
    }
}

void BM_BrawlFrame(benchmark::State& state) {
    const bool physics = state.range(0) != 0;
    World world;
    buildBrawl(world, physics, 100, 20);
    for (int i = 0; i < 180; ++i)
        world.frame(); // three seconds: the chase has closed in
    for (auto _ : state)
        world.frame();
    int attacking = 0;
    for (auto* g : world.findAll<game::AIsetC>())
        attacking += g->attacking ? 1 : 0;
    state.counters["guardsInCycle"] = attacking;
    state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_BrawlFrame)->ArgName("physics")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same crowd closing in from 40 units out, hurt so that they notice from there: the chase itself.
void BM_ChaseFrame(benchmark::State& state) {
    World world;
    buildBrawl(world, state.range(0) != 0, 0, 20);
    GameObject* player = world.findWithTag("Player");
    for (int i = 0; i < 100; ++i) {
        float a = static_cast<float>(i) * 2.39996f;
        GameObject& g = world.createObject("Guard");
        g.transform.setPosition({40 * std::cos(a), 0, 40 * std::sin(a)});
        g.add<game::StatusC>().health = 50; // hurt: they notice from afar
        if (state.range(0)) addCapsule(g);
        g.add<game::AIsetC>().followTarget = player;
    }
    world.frame();
    for (auto _ : state)
        world.frame();
}
// 300 frames: five seconds, while the guards are still on their way (they arrive after about nine).
BENCHMARK(BM_ChaseFrame)->ArgName("physics")->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
