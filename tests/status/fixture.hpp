#pragma once
// A small world for the combat tests: objects with a status record, templates, a recording
// mission manager, and frames at 60 a second.
#include "game/common/seams.hpp"
#include "game/status/seams.hpp"
#include "game/status/status_c.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "tests/support/named.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace statustest {

// Stands in for the mission manager: records what combat reports.
class FakeQuestManager : public ape::Behaviour, public game::MissionEvents {
    APE_TYPE(FakeQuestManager)
  public:
    int questId = 0;
    std::vector<std::string> calls;
    void GameOver() override { calls.push_back("GameOver()"); }
    void GameOver(std::string reason) override { calls.push_back("GameOver(" + reason + ")"); }
    void targetKilled(std::string name) override { calls.push_back("targetKilled(" + name + ")"); }
    void reached(std::string name) override { calls.push_back("reached(" + name + ")"); }
    void consumed(std::string name) override { calls.push_back("consumed(" + name + ")"); }
    void targetGoal(std::string name) override { calls.push_back("targetGoal(" + name + ")"); }
    int getQuestID() override { return questId; }
};

// Counts messages sent to its object, and the state clips status effects ask its driver for.
class MessageProbe : public ape::Behaviour, public game::StateAnimation {
    APE_TYPE(MessageProbe)
  public:
    std::vector<ape::Vec3> flinches;
    std::vector<std::string> getHp;
    std::vector<std::string> anims;
    std::vector<int> learnt;
    void Flinch(ape::Vec3 dir) { flinches.push_back(dir); }
    void GetHP(int maxHp, ape::GameObject* victim, std::string name) {
        getHp.push_back(std::to_string(maxHp) + " " + (victim ? victim->name : "null") + " " + name);
    }
    void PlayAnim(std::string state) override { anims.push_back(state); }
    void LearnSkillByLevel(int level) { learnt.push_back(level); }
};

class World : public ::testing::Test {
  protected:
    ape::World world;

    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i)
            world.frame(dt);
    }
    // Runs frames until the scaled clock reaches t seconds.
    void runUntil(double t) {
        while (world.time().time + 1e-6 < t)
            world.frame(1.0f / 60.0f);
    }

    ape::GameObject& character(const std::string& name, const std::string& tag = "Enemy") {
        ape::GameObject& o = world.createObject(name);
        o.tag = tag;
        return o;
    }
    game::StatusC& status(const std::string& name, const std::string& tag = "Enemy") {
        return character(name, tag).add<game::StatusC>();
    }
    FakeQuestManager& questManager() {
        ape::GameObject& hub = world.createObject("Hub");
        return hub.add<FakeQuestManager>();
    }
    // A template holding an empty object, for effects, pop-ups and bodies.
    ape::TemplateRef addTemplate(const std::string& name, ape::ObjectDesc root = {}) {
        auto t = std::make_shared<ape::Template>();
        t->name = name;
        t->root = std::move(root);
        t->root.name = name;
        world.addTemplate(t);
        return ape::TemplateRef{world.findTemplate(name), name};
    }
    std::size_t countNamed(const std::string& name) { return apetest::named(world, name).size(); }
};

} // namespace statustest
