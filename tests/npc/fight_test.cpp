// A whole fight on real physics and real attack objects: the player walks into a guard's range,
// the guard chases and hits it, the mate fights the guard, and the killed guard is reported to the
// mission manager by name.
#include "fixture.hpp"

#include "game/status/effects.hpp"
#include "platform/physics/physics.hpp"

#include <memory>

using namespace npctest;
using game::AIfriendC;
using game::AIsetC;

namespace {

// Stands in for the mission manager: records the kills reported.
class KillLog : public ape::Behaviour, public game::MissionEvents {
    APE_TYPE(KillLog)
  public:
    std::vector<std::string> killed;
    void targetKilled(std::string name) override { killed.push_back(std::move(name)); }
    void GameOver() override { killed.push_back("GameOver"); }
    void GameOver(std::string reason) override { killed.push_back("GameOver(" + reason + ")"); }
    void reached(std::string) override {}
    void consumed(std::string) override {}
    void targetGoal(std::string) override {}
    int getQuestID() override { return 0; }
};
void buildKillLog(ape::TypeBuilder<KillLog>& t) {
    t.method("targetKilled", &KillLog::targetKilled);
    t.overload<void()>("GameOver", &KillLog::GameOver);
}
[[maybe_unused]] const bool killLogRegistered =
    ape::registerType<KillLog>("StandInQuestManager", &buildKillLog);

// A swing volume `reach` ahead of the attack point, at chest height.
void addSwing(ape::World& w, const char* name, int damage, float reach, float radius) {
    auto t = std::make_shared<ape::Template>();
    t->name = name;
    t->root.name = name;
    t->root.behaviours.push_back({"SphereCollider",
                                  true,
                                  {{"isTrigger", ape::Value::of(true)},
                                   {"radius", ape::Value::of(radius)},
                                   {"center", ape::Value::of(ape::Vec3(0, 1, reach))}}});
    t->root.behaviours.push_back({"LifetimeC", true, {{"lifetime", ape::Value::of(0.2f)}}});
    t->root.behaviours.push_back({"BulletStatusC",
                                  true,
                                  {{"damage", ape::Value::of(damage)},
                                   {"damageMax", ape::Value::of(damage + 1)},
                                   {"flinch", ape::Value::of(true)}}});
    t->root.behaviours.push_back({"HitProbe", true, {}});
    w.addTemplate(t);
}

class Fight : public Arena {
  protected:
    KillLog* quests = nullptr;
    Fight() {
        ape::GameObject& floor = world.createObject("Floor");
        floor.transform.setPosition({0, -0.5f, 0});
        floor.add<ape::BoxCollider>().size = {200, 1, 200};
        player->add<ape::CharacterController>().center = {0, 1, 0};
        status(*player->get<game::StatusC>()).maxHealth = 1000;
        status(*player->get<game::StatusC>()).health = 1000;
        quests = &world.createObject("Hub").add<KillLog>();
        // Each must reach as far as its brain stops from its target: 2 for guards, 3 for allies.
        addSwing(world, "GuardSwing", 4, 0.8f, 1.0f);
        addSwing(world, "MateSwing", 15, 1.5f, 1.2f);
        // LifetimeC is named by the templates only: one made here keeps it linked in.
        world.createObject("Keep").add<game::LifetimeC>().lifetime = 0;
    }
    static game::StatusC& status(game::StatusC& s) { return s; }
};

TEST_F(Fight, GuardChasesAndHitsThePlayerThenTheMateKillsIt) {
    AIsetC& g = guard({0, 0, 30}, "Guard");
    g.gameObject().add<ape::CharacterController>().center = {0, 1, 0};
    g.attackTemplate = {world.findTemplate("GuardSwing"), "GuardSwing"};
    g.gameObject().get<game::StatusC>()->maxHealth = 60;
    g.gameObject().get<game::StatusC>()->health = 60;
    frames(1);
    ASSERT_EQ(g.followState, AIsetC::AIState::Idle);

    // The player walks towards the guard until it notices.
    auto* pc = player->get<ape::CharacterController>();
    int steps = 0;
    while (g.followState == AIsetC::AIState::Idle && steps++ < 600) {
        pc->move({0, 0, 4.0f / 60.0f});
        frames(1);
    }
    ASSERT_EQ(g.followState, AIsetC::AIState::Moving);
    EXPECT_NEAR(g.transform().position().z - player->transform.position().z, 15.0f, 0.2f);

    // It closes in and lands blows.
    const int before = player->get<game::StatusC>()->health;
    run(5.0f);
    EXPECT_LT(player->get<game::StatusC>()->health, before);
    EXPECT_GE(hits().size(), 2u);

    // The mate arrives beside the player, takes the guard up and fights it to its death.
    AIfriendC& mate = ally(player->transform.position() + ape::Vec3(-2, 0, 0), "Mate");
    mate.gameObject().add<ape::CharacterController>().center = {0, 1, 0};
    mate.attackTemplate = {world.findTemplate("MateSwing"), "MateSwing"};
    ape::Ref<ape::GameObject> guardObj = &g.gameObject();
    for (int i = 0; i < 60 * 20 && guardObj; ++i)
        frames(1);
    EXPECT_FALSE(guardObj) << "the guard should have fallen";
    ASSERT_EQ(quests->killed.size(), 1u);
    EXPECT_EQ(quests->killed[0], "Guard");
    EXPECT_GT(player->get<game::StatusC>()->health, 0);

    // With no enemy left the mate comes back to rest by its master.
    run(4.0f);
    EXPECT_EQ(mate.followState, AIfriendC::AIStatef::Idle);
}

} // namespace
