// The character templates drafted for the content folder: they load without errors, their
// references inside each instance land on its own model and attack point, and a guard made from
// them fights as the brains' tests expect.
#include "fixture.hpp"

#include "game/status/effects.hpp"
#include "platform/anim/animator.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/scene_file.hpp"

using namespace npctest;

namespace {

// Stand-ins for the combat drafts' pop-up, hit effect and death body.
constexpr const char* kCombatStubs = R"({"templates": [
  {"name": "DamagePopup"}, {"name": "HitEffect"},
  {"name": "DeathBody", "behaviours": [{"type": "LifetimeC", "fields": {"lifetime": 1}}]}
]})";

// Both loads add to the same errors list, which the first test reports; the other tests rely on
// the templates being there. The floor box is 1 high and centred at -0.5, so its top is at height
// 0, where the characters are placed.
class Drafts : public Arena {
  protected:
    std::vector<std::string> errors;
    Drafts() {
        world.createObject("Keep").add<game::LifetimeC>().lifetime = 0; // keeps its registration linked
        ape::SceneLoader loader(world);
        loader.loadTemplateText(kCombatStubs, "stubs", errors);
        loader.loadTemplateFiles({std::filesystem::path(NPC_DRAFTS_DIR) / "npc_templates.json"}, errors);
        ape::GameObject& floor = world.createObject("Floor");
        floor.transform.setPosition({0, -0.5f, 0});
        floor.add<ape::BoxCollider>().size = {200, 1, 200};
        player->add<ape::CharacterController>().center = {0, 0.8f, 0};
    }
    // Gives null for an unknown template name; callers assert on the result before using it.
    ape::GameObject* make(const char* name, ape::Vec3 at) {
        const ape::Template* t = world.findTemplate(name);
        return t ? world.instantiate(*t, at, ape::Quat(1, 0, 0, 0)) : nullptr;
    }
};

TEST_F(Drafts, LoadWithoutErrors) {
    // Adds one failure per message and carries on, so a load with several errors shows them
    // together.
    for (auto& e : errors)
        ADD_FAILURE() << e;
    for (const char* n :
         {"Guard", "Police", "Watchman", "MateApe", "ChildApe", "GuardSwing", "PoliceSwing", "ApeSwing"})
        EXPECT_NE(world.findTemplate(n), nullptr) << n;
}

TEST_F(Drafts, EachInstanceUsesItsOwnModelAndAttackPoint) {
    ape::GameObject* a = make("Guard", {0, 0, 40});
    // Two guards from one template: had a reference stayed on the template or gone to the other
    // guard, comparing it with the guard's own children would show it. At 40 units both are too
    // far off to notice the player.
    ape::GameObject* b = make("Guard", {5, 0, 40});
    ASSERT_TRUE(a && b);
    frames(1);
    auto* ga = a->get<game::AIsetC>();
    auto* gb = b->get<game::AIsetC>();
    EXPECT_EQ(ga->mainModel.get(), a->findChild("Model"));
    EXPECT_EQ(gb->mainModel.get(), b->findChild("Model"));
    EXPECT_EQ(ga->attackPoint.get(), a->findChild("AttackPoint"));
    EXPECT_EQ(ga->animator.get(), a->findChild("Model")->get<ape::Animator>());
    EXPECT_EQ(a->get<game::StatusC>()->elementEffective.size(), 5u);
}

TEST_F(Drafts, AGuardChasesPunchesAndTheMateFightsBack) {
    ape::GameObject* g = make("Guard", {0, 0, 10});
    ASSERT_NE(g, nullptr);
    frames(1);
    auto* brain = g->get<game::AIsetC>();
    auto* an = brain->animator.get();
    ASSERT_NE(an, nullptr);
    run(0.5f);
    EXPECT_EQ(brain->followState, game::AIsetC::AIState::Moving);
    EXPECT_TRUE(an->getBool("run"));
    const int before = player->get<game::StatusC>()->health;
    run(3.0f);
    EXPECT_LT(player->get<game::StatusC>()->health, before) << "its swing reaches from where it stops";

    ape::GameObject* mate = make("MateApe", {-2, 0, 0});
    ASSERT_NE(mate, nullptr);
    // Set before the next frame runs, because an ally without a master destroys itself on its
    // first frame.
    mate->get<game::AIfriendC>()->master = player;
    // The guard is destroyed when it dies, so a Ref is watched instead of the pointer; brain and
    // an belong to it and are not used beyond here. The loop gives up after 1800 frames, which is
    // 30 s.
    ape::Ref<ape::GameObject> guardRef = g;
    for (int i = 0; i < 60 * 30 && guardRef; ++i)
        frames(1);
    EXPECT_FALSE(guardRef) << "the mate's swings reach from where it stops";
}

} // namespace
