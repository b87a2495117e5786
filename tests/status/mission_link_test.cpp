// Combat against the real mission manager: the calls reach it by its registered names, a death by
// thirst puts its message on the game-over panel, kills count toward the quest's targets, and the
// snapshot saves the running mission.
#include "fixture.hpp"

#include "game/mission/quest_manager.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

using game::NewHealthBarC;
using game::QuestManager;
using game::StatusC;

namespace {

class WithMission : public statustest::World {
  protected:
    QuestManager* qm = nullptr;
    ape::Text* panelText = nullptr;
    void SetUp() override {
        world.store().setInt("Tutorial", 0);
        ape::GameObject& panel = world.createObject("GameOverPanel");
        panelText = &panel.add<ape::Text>();
        ape::GameObject& hub = world.createObject("GameManager");
        // The hub stays inactive until `gameOverPanel` is set, so the manager does not become
        // active without its panel.
        hub.setActive(false);
        qm = &hub.add<QuestManager>();
        qm->gameOverPanel = &panel;
        hub.setActive(true);
    }
};

TEST_F(WithMission, DyingOfThirstPutsTheMessageOnTheGameOverPanel) {
    StatusC& s = status("Player", "Player");
    auto& bar = s.gameObject().add<NewHealthBarC>();
    bar.allowHunger = true;
    // At 0.02 a frame, 0.03 falls to 0.01 and then below zero in the second frame; the third is
    // slack. The player has died by then, so the checks read the panel and the manager instead.
    bar.thirst = 0.03f;
    ape::LogCapture log;
    frames(3);
    EXPECT_EQ(panelText->text, "Your player is died of Thrist. GAME OVER !!!");
    EXPECT_TRUE(qm->death);
    EXPECT_TRUE(log.contains("Game Over Called"));
}

TEST_F(WithMission, APlayerKilledByAHitFailsTheMission) {
    StatusC& s = status("Player", "Player");
    frames(1);
    // One point of health is lost to the least damage a hit can do, whatever the defence.
    s.health = 1;
    s.OnDamage(10, 0);
    EXPECT_TRUE(qm->failed);
    EXPECT_TRUE(qm->death);
}

TEST_F(WithMission, KillsCountTowardTheQuestTargetsByObjectName) {
    qm->target = {"Guard", "Police"};
    // `Amount` runs parallel to `target` and counts down: two guards and one police leave {0, 0}.
    // An object's name must match the target's text, and the count falls inside OnDamage, before
    // another frame runs.
    qm->Amount = {2, 1};
    StatusC& a = status("Guard");
    StatusC& b = status("Guard");
    StatusC& c = status("Police");
    frames(1);
    for (StatusC* s : {&a, &b, &c}) {
        s->health = 1;
        s->OnDamage(10, 0);
    }
    EXPECT_EQ(qm->Amount, (std::vector<int>{0, 0}));
}

TEST_F(WithMission, TheSnapshotSavesTheRunningMission) {
    qm->questId = 7;
    StatusC& s = status("Player", "Player");
    frames(1);
    s.SaveData();
    EXPECT_EQ(world.store().getInt("Quest"), 7);
}

} // namespace
