// Quest start-up: free mode, the per-id set-up of enemy groups and start points, the cut-scene
// wait and info box, the confirm with its countdown, and the end of the quest table.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/npc/ai_friend_c.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"

#include <gtest/gtest.h>

using namespace missiontest;

namespace {

// The row number in each statement lets a test see which row was read. The length matters too: an
// id equal to n or above lies past the end of the table.
std::vector<game::AllQuests> table(int n) {
    std::vector<game::AllQuests> t;
    for (int i = 0; i < n; ++i)
        t.push_back(quest("Statement " + std::to_string(i), {{"Thing", 1}}));
    return t;
}

// Starts the scene straight into quest `id` (the tutorial already seen).
void startAt(MissionScene& s, int id, int entries = 19) {
    // Both values must be in the store before begin(), because the mission is started from them
    // while the scene comes up.
    s.world.store().setInt(game::keys::Tutorial, 0);
    s.world.store().setInt(game::keys::Quest, id);
    s.begin(table(entries));
}

// What a quest id should switch on and where it should put the player; turned tells whether the
// player also takes the start point's rotation.
struct SetUpCase {
    int id;
    int group; // index into the fixture's groups, -1 for none
    int start; // index into zonePositions, -1 for none
    bool turned;
};

class QuestSetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(QuestSetUp, ActivatesOnlyItsGroupAndMovesThePlayer) {
    const SetUpCase c = GetParam();
    MissionScene s;
    startAt(s, c.id);
    // All 15 groups are checked, so a wrongly active one is caught as well as a missing one. A
    // group of -1 matches no index and requires all of them to be off.
    for (int g = 0; g < 15; ++g)
        EXPECT_EQ(s.groups[static_cast<std::size_t>(g)]->activeSelf(), g == c.group) << "group " << g;
    ape::Transform& player = s.playerObject->transform;
    if (c.start >= 0) {
        ape::Transform& point = s.starts[static_cast<std::size_t>(c.start)]->transform;
        EXPECT_EQ(player.position(), point.position());
        // Where the quest does not turn the player, the identity rotation he began with must be
        // left.
        ape::Quat expected = c.turned ? point.rotation() : ape::Quat(1, 0, 0, 0);
        // A quaternion and its negative describe the same rotation, hence the absolute value of
        // the dot product.
        EXPECT_NEAR(std::abs(glm::dot(player.rotation(), expected)), 1.0f, 1e-5f);
    } else {
        // Without a start point the player is not moved from the origin.
        EXPECT_EQ(player.position(), ape::Vec3(0.0f));
    }
    EXPECT_TRUE(s.qm->TargetPoint->activeSelf());
    EXPECT_EQ(s.qm->questId, c.id);
}

// Groups follow the id up to 12 and are then shared: 13 uses group 11 again, 14 and 16 use group
// 12. Ids from 11 on no longer turn the player. Id 25 lies past the 19 rows and must still start
// up without a group or a move.
INSTANTIATE_TEST_SUITE_P(EveryId, QuestSetUp,
                         ::testing::Values(SetUpCase{0, 0, 0, true}, SetUpCase{1, 1, 4, true},
                                           SetUpCase{2, 2, 2, true}, SetUpCase{3, 3, 3, true},
                                           SetUpCase{4, 4, 1, true}, SetUpCase{5, 5, 5, true},
                                           SetUpCase{6, 6, 6, true}, SetUpCase{7, 7, 7, true},
                                           SetUpCase{8, 8, 8, true}, SetUpCase{9, 9, 4, true},
                                           SetUpCase{10, 10, 4, true}, SetUpCase{11, 11, 10, false},
                                           SetUpCase{12, 12, 7, false}, SetUpCase{13, 11, 7, false},
                                           SetUpCase{14, 12, 2, false}, SetUpCase{15, -1, -1, false},
                                           SetUpCase{16, 12, -1, false}, SetUpCase{17, 13, -1, false},
                                           SetUpCase{18, 14, -1, false}, SetUpCase{25, -1, -1, false}),
                         [](const auto& info) { return "Quest" + std::to_string(info.param.id); });

TEST(QuestStartUp, FreeModeAlwaysPlaysQuest11) {
    MissionScene s;
    s.world.store().setInt(game::keys::FreeMode, 1);
    startAt(s, 3);
    EXPECT_EQ(s.qm->questId, 11);
    EXPECT_TRUE(s.groups[11]->activeSelf());
    EXPECT_EQ(s.quests->quest, "Statement 11");
    // Even a direct request for another quest ends at 11 while free mode is set.
    s.qm->getQuest(0);
    EXPECT_EQ(s.qm->questId, 11);
    // The stored mission is left alone.
    EXPECT_EQ(s.world.store().getInt(game::keys::Quest), 3);
}

// Each block builds its own scene, so models and panels switched by one id cannot carry over into
// the next check.
TEST(QuestStartUp, ModelsPanelsAndMarkersPerId) {
    {
        MissionScene s;
        startAt(s, 5);
        EXPECT_EQ(s.dogs->currentModel.get(), s.models[1]);
        EXPECT_TRUE(s.qm->drivingPanel->activeSelf());
    }
    {
        MissionScene s;
        startAt(s, 3);
        EXPECT_EQ(s.dogs->currentModel.get(), s.models[2]);
        EXPECT_TRUE(s.models[2]->activeSelf());
        // Choosing another model must also hide the first one, or two would be seen at once.
        EXPECT_FALSE(s.models[0]->activeSelf());
    }
    {
        MissionScene s;
        startAt(s, 10);
        EXPECT_EQ(s.qm->TargetPoint->transform.position(), s.qm->points[4]->transform.position());
    }
    {
        MissionScene s;
        startAt(s, 7);
        EXPECT_EQ(s.switching->maxCount, 3);
        EXPECT_EQ(s.switching->player.get(), s.playerObject);
    }
    {
        MissionScene s;
        startAt(s, 13);
        EXPECT_TRUE(s.qm->mate->activeSelf());
        EXPECT_FALSE(s.qm->randomObjects[2]->activeSelf());
    }
}

TEST(QuestStartUp, From12OnTheMateIsShownAndFollows) {
    MissionScene s;
    s.world.store().setInt(game::keys::Tutorial, 0);
    s.world.store().setInt(game::keys::Quest, 12);
    auto& brain = s.world.createObject("MateModel").add<game::AIfriendC>();
    // Following is switched off first, so a true value at the end can only come from the quest
    // start.
    brain.allowFollowing = false;
    s.begin(table(19));
    // The model joins the mate after the scene has begun, so the explicit getQuest below is the
    // start that finds it there.
    brain.gameObject().setParent(s.qm->mate);
    s.qm->getQuest(12);
    EXPECT_TRUE(s.qm->mate->activeSelf());
    EXPECT_TRUE(brain.allowFollowing);
}

TEST(QuestStartUp, HungerAndThirstAreFullAgainAndTheArrowHidden) {
    MissionScene s;
    startAt(s, 6);
    // The meters are lowered and the arrow shown after the first start; asking for the same quest
    // again has to undo all three.
    auto* meters = s.playerObject->get<game::NewHealthBarC>();
    meters->hunger = 12;
    meters->thirst = 3;
    s.arrows[0]->setActive(true);
    s.qm->getQuest(6);
    EXPECT_EQ(meters->hunger, 100);
    EXPECT_EQ(meters->thirst, 100);
    EXPECT_FALSE(s.arrows[0]->activeSelf());
}

// The cut-scene length of a quest id, in seconds from its start to the statement.
struct WaitCase {
    int id;
    float seconds;
};
class CutSceneWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CutSceneWait, ShowsTheStatementAfterTheWaitAndTheOkTwoSecondsLater) {
    const WaitCase c = GetParam();
    MissionScene s;
    startAt(s, c.id);
    // During the cut scene the player carries another tag and the HUD is hidden; the confirm
    // brings both back.
    EXPECT_EQ(s.playerObject->tag, "Dragable");
    EXPECT_FALSE(s.hud->activeSelf());
    // The box must still be closed three frames before the end, which pins the wait from below,
    // while the next step pins it from above.
    runSeconds(s.world, c.seconds - 0.05f);
    EXPECT_FALSE(s.shown("infoBox"));
    runSeconds(s.world, 0.05f);
    ASSERT_TRUE(s.shown("infoBox"));
    EXPECT_EQ(s.text("infoBox"), "Statement " + std::to_string(c.id));
    EXPECT_FALSE(s.shown("infoBoxOk"));
    EXPECT_FALSE(s.qm->joystick->activeSelf());
    EXPECT_EQ(s.dogs->cams->activeSelf(), c.id != 4); // quest 4 hands over to the raft
    // The OK has its own delay after the statement. For quest 2 that means the text at 11 s and
    // the button at 13 s.
    runSeconds(s.world, 2);
    EXPECT_TRUE(s.shown("infoBoxOk"));
}

// Quests 2, 4 and 6 have waits of their own; 1, 3 and 12 stand for the common four seconds.
INSTANTIATE_TEST_SUITE_P(Lengths, CutSceneWait,
                         ::testing::Values(WaitCase{2, 11}, WaitCase{4, 8}, WaitCase{6, 7}, WaitCase{3, 4},
                                           WaitCase{1, 4}, WaitCase{12, 4}),
                         [](const auto& info) { return "Quest" + std::to_string(info.param.id); });

TEST(QuestStartUp, QuestsFrom15OnShowNoInfoBox) {
    MissionScene s;
    startAt(s, 15);
    // Longer than the longest wait plus the OK delay, 11 + 2 s, so a late box would be noticed.
    runSeconds(s.world, 20);
    EXPECT_FALSE(s.shown("infoBox"));
    EXPECT_TRUE(s.qm->startQuest);
}

TEST(QuestStartUp, TheOpeningOfQuest0HandsOverAfterEightSeconds) {
    MissionScene s;
    // The capture has to exist before the scene starts, because the line with the id is written
    // during start-up.
    ape::LogCapture log;
    startAt(s, 0);
    EXPECT_TRUE(log.contains("id=0"));
    EXPECT_EQ(s.text("NotifyPanel"), "Poor villagers are effecting by various disease ");
    // The opening changes its text and camera at 5 s and ends at 8 s.
    runSeconds(s.world, 5);
    EXPECT_EQ(s.text("NotifyPanel"), "Govenment Made Hospital To Cure The Diseases in the Village");
    EXPECT_TRUE(s.opening->Cameras[1]->activeSelf());
    // One frame short of the eight seconds, the player must not yet have the driving panel.
    runSeconds(s.world, 3 - 1.0f / 60);
    EXPECT_FALSE(s.qm->drivingPanel->activeSelf());
    runSeconds(s.world, 1.0f / 60);
    EXPECT_TRUE(s.qm->drivingPanel->activeSelf());
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[1]);
    EXPECT_FALSE(s.shown("NotifyPanel"));
    EXPECT_FALSE(s.opening->Cameras[1]->activeSelf());
    // The usual four-second wait begins only after the opening, so the statement comes at 8 + 4 =
    // 12 s.
    runSeconds(s.world, 4);
    EXPECT_TRUE(s.shown("infoBox"));
    EXPECT_EQ(s.text("infoBox"), "Statement 0");
}

// What confirming a quest should lead to; a countdown of 0 means the timer must not run.
struct ConfirmCase {
    int id;
    float countdown; // 0: none
    bool ratePrompt;
};
class Confirm : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(Confirm, StartsTheCountdownAndTheRatePrompt) {
    const ConfirmCase c = GetParam();
    MissionScene s;
    startAt(s, c.id);
    // Quest 5 starts with the driving panel shown. With it off in every case, the joystick check
    // below can rest on the rate prompt alone.
    s.qm->drivingPanel->setActive(false);
    // The time passed in is the cut-scene wait of the id: 11 s for quest 2, four for the others
    // here.
    s.confirm(c.id == 2 ? 11.0f : 4.0f);
    EXPECT_FALSE(s.shown("infoBox"));
    EXPECT_EQ(s.playerObject->tag, "Player");
    EXPECT_TRUE(s.hud->activeSelf());
    EXPECT_EQ(s.timer->timerIsRunning, c.countdown > 0);
    if (c.countdown > 0) {
        EXPECT_EQ(s.timer->timeRemaining, c.countdown);
    }
    EXPECT_EQ(s.shown("rateBox"), c.ratePrompt);
    // The rate prompt freezes the game with a time scale of 0 and holds the joystick back.
    EXPECT_EQ(s.world.time().timeScale, c.ratePrompt ? 0.0f : 1.0f);
    EXPECT_EQ(s.qm->joystick->activeSelf(), !c.ratePrompt);
}

// Quest 2 has the prompt without a countdown and quest 8 has both, so neither depends on the
// other.
INSTANTIATE_TEST_SUITE_P(Ids, Confirm,
                         ::testing::Values(ConfirmCase{1, 200, false}, ConfirmCase{2, 0, true},
                                           ConfirmCase{3, 0, false}, ConfirmCase{5, 180, false},
                                           ConfirmCase{8, 120, true}, ConfirmCase{9, 180, false},
                                           ConfirmCase{11, 0, false}),
                         [](const auto& info) { return "Quest" + std::to_string(info.param.id); });

TEST(QuestStartUp, Quest0CountsDownFrom120AfterTheOpening) {
    MissionScene s;
    startAt(s, 0);
    // Twelve seconds cover the eight of the opening and the four of the wait.
    s.confirm(12);
    EXPECT_TRUE(s.timer->timerIsRunning);
    EXPECT_EQ(s.timer->timeRemaining, 120);
    // The panel gets its text on a frame, so one must pass before it reads 120 s as two minutes.
    s.world.frame();
    EXPECT_EQ(s.text("timerPanel"), "02:00");
}

TEST(QuestStartUp, Quest4HandsControlToTheRaftAfterItsCutScene) {
    MissionScene s;
    startAt(s, 4);
    EXPECT_EQ(s.qm->successType, "normal");
    // Eight seconds is quest 4's cut-scene wait; the change of control happens at its end, without
    // a confirm.
    runSeconds(s.world, 8);
    ape::GameObject* group = s.groups[4];
    EXPECT_TRUE(group->child(1)->activeSelf());
    EXPECT_FALSE(group->child(2)->activeSelf());
    // The player object is off while the raft is in use, yet the joysticks stay on for steering.
    EXPECT_FALSE(s.playerObject->activeSelf());
    EXPECT_TRUE(s.dogs->joysticks->activeSelf());
    EXPECT_FALSE(s.dogs->cams->activeSelf());
}

TEST(GameCompleted, PastTheTableShowsTheTwoTextsAndClips) {
    MissionScene s;
    ape::LogCapture log;
    // With two rows the valid ids are 0 and 1, so quest 2 is the first past the end.
    startAt(s, 2, 2);
    EXPECT_TRUE(log.contains("No further quests are added !"));
    EXPECT_FALSE(s.qm->startQuest);
    // The quest's group and start point are still applied.
    EXPECT_TRUE(s.groups[2]->activeSelf());
    EXPECT_EQ(s.playerObject->transform.position(), s.starts[2]->transform.position());
    auto* anim = s.ui("gameOverPanel")->get<ape::Animation>();
    EXPECT_EQ(s.text("gameOverPanel"), "Game Completed !");
    EXPECT_TRUE(anim->isPlaying("GameOver_Open"));
    // The first text stands for three seconds, checked one frame before the change and again at
    // it.
    runSeconds(s.world, 3 - 1.0f / 60);
    EXPECT_EQ(s.text("gameOverPanel"), "Game Completed !");
    runSeconds(s.world, 1.0f / 60);
    EXPECT_EQ(s.text("gameOverPanel"), "FROM NOW, HORSE RULES !");
    EXPECT_FALSE(s.ui("panel")->activeSelf());
    // The closing clip does not come with the second text but two seconds later, at 5 s.
    EXPECT_FALSE(anim->isPlaying("GameOver_Close"));
    runSeconds(s.world, 2);
    EXPECT_TRUE(anim->isPlaying("GameOver_Close"));
}

TEST(QuestStartUp, TheLandscapeCallIsLoggedOnceOnTheDesktop) {
    MissionScene s;
    ape::LogCapture log;
    startAt(s, 6);
    EXPECT_EQ(log.count("landscape-left"), 1u);
}

TEST(QuestStartUp, TheTimerLabelReadsTheDefaultCountAsIs) {
    MissionScene s;
    startAt(s, 6);
    // The count of 140 is put behind "00:" unchanged, while the timer panel splits its seconds
    // into minutes.
    EXPECT_EQ(s.text("timerLabel"), "00:140");
}

TEST(QuestStartUp, ClassWideReferencesPointAtTheLiveManager) {
    MissionScene s;
    startAt(s, 6);
    // Each test builds a scene of its own, so these shared references must be set again by every
    // new manager and not keep an earlier one.
    EXPECT_EQ(game::QuestManager::instanc.get(), s.qm);
    EXPECT_EQ(game::QuestManager::questManager.get(), s.qm);
}

} // namespace
