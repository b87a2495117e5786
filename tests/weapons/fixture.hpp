#pragma once
// A small world for the weapon and spawner tests: a recording mission manager with a controls
// rig, stand-ins for the character brains, and frames at 60 a second.
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace weaptest {

// Registered as "QuestManager": records the HUD and kill calls.
class FakeQuestManager : public ape::Behaviour {
    APE_TYPE(FakeQuestManager)
  public:
    int questId = 0;
    ape::Ref<ape::GameObject> CFPP;
    std::vector<std::string> calls;
    void hideGUI() { calls.push_back("hideGUI"); }
    void showGUI() { calls.push_back("showGUI"); }
    void GameOver() { calls.push_back("GameOver"); }
    void targetKilled(std::string name) { calls.push_back("targetKilled(" + name + ")"); }
    // As the real manager does: through the active player's behaviours by name.
    void changeWeapon();
    void startFuriousAttack();
};

// Registered as the enemy and ally brains, with the fields the spawners set.
class FakeEnemyBrain : public ape::Behaviour {
    APE_TYPE(FakeEnemyBrain)
  public:
    ape::Ref<ape::GameObject> followTarget;
};
class FakeAllyBrain : public ape::Behaviour {
    APE_TYPE(FakeAllyBrain)
  public:
    ape::Ref<ape::GameObject> master;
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
    std::vector<ape::GameObject*> named(const std::string& name) {
        std::vector<ape::GameObject*> out;
        std::vector<ape::GameObject*> stack;
        for (auto& r : world.roots())
            stack.push_back(r.get());
        while (!stack.empty()) {
            ape::GameObject* o = stack.back();
            stack.pop_back();
            if (o->name == name && !o->isDestroyed()) out.push_back(o);
            for (auto& c : o->childList())
                stack.push_back(c.get());
        }
        return out;
    }
};

} // namespace weaptest
