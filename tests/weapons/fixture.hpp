#pragma once
// A small world for the weapon and spawner tests: a recording mission manager with a controls
// rig, stand-ins for the character brains, and frames at 60 a second.
#include "game/common/seams.hpp"
#include "game/status/seams.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "tests/support/named.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace weaptest {

// Registered as "QuestManager", as the draft scene names it: records the HUD and kill calls.
class FakeQuestManager : public ape::Behaviour,
                         public game::MissionEvents,
                         public game::MissionHud,
                         public game::MissionObjects {
    APE_TYPE(FakeQuestManager)
  public:
    int questId = 0;
    ape::Ref<ape::GameObject> CFPP;
    std::vector<std::string> calls;
    void hideGUI() override { calls.push_back("hideGUI"); }
    void showGUI() override { calls.push_back("showGUI"); }
    void PauseMenu() override { calls.push_back("PauseMenu"); }
    void GameOver() override { calls.push_back("GameOver"); }
    void GameOver(std::string reason) override { calls.push_back("GameOver(" + reason + ")"); }
    void targetKilled(std::string name) override { calls.push_back("targetKilled(" + name + ")"); }
    void reached(std::string name) override { calls.push_back("reached(" + name + ")"); }
    void consumed(std::string name) override { calls.push_back("consumed(" + name + ")"); }
    void targetGoal(std::string name) override { calls.push_back("targetGoal(" + name + ")"); }
    int getQuestID() override { return questId; }
    ape::GameObject* touchControls() const override { return CFPP.get(); }
    ape::GameObject* interactPanel() const override { return nullptr; }
    ape::GameObject* screenFader() const override { return nullptr; }
    // As the real manager does: on the active player's behaviours.
    void changeWeapon();
    void startFuriousAttack();
};

// Stand-ins for the enemy and ally brains, with what the spawners tell them.
class FakeEnemyBrain : public ape::Behaviour, public game::ChaseTarget {
    APE_TYPE(FakeEnemyBrain)
  public:
    ape::Ref<ape::GameObject> followTarget;
    void setFollowTarget(ape::GameObject* t) override { followTarget = t; }
};
class FakeAllyBrain : public ape::Behaviour, public game::PetBrain {
    APE_TYPE(FakeAllyBrain)
  public:
    ape::Ref<ape::GameObject> master;
    void setMaster(ape::GameObject* m) override { master = m; }
};

class World : public ::testing::Test {
  protected:
    ape::World world;

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.frame(1.0f / 60.0f);
    }
    // Frames until the real (unscaled) clock has advanced by `seconds`.
    void realSeconds(double seconds) {
        double end = world.time().unscaledTime + seconds - 1e-6;
        while (world.time().unscaledTime < end)
            world.frame(1.0f / 60.0f);
    }
    ape::GameObject& object(const std::string& name, ape::GameObject* parent = nullptr,
                            const std::string& tag = "Untagged") {
        ape::GameObject& o = world.createObject(name, parent);
        o.tag = tag;
        return o;
    }
    FakeQuestManager& questManager() { return object("Hub").add<FakeQuestManager>(); }
    ape::TemplateRef addTemplate(const std::string& name, ape::ObjectDesc root = {}) {
        auto t = std::make_shared<ape::Template>();
        t->name = name;
        t->root = std::move(root);
        t->root.name = name;
        world.addTemplate(t);
        return ape::TemplateRef{world.findTemplate(name), name};
    }
    std::vector<ape::GameObject*> named(const std::string& name) { return apetest::named(world, name); }
};

} // namespace weaptest
