// Success, progression, failure and time-up.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/status/status_c.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"

#include <gtest/gtest.h>

using namespace missiontest;
namespace keys = game::keys;

namespace {

// The store must be filled before begin, which starts the quest it names. The id indexes a table
// of 19 unchecked, so it has to lie in 0 to 18. The other entries want a target called Other,
// which no test here reports.
void startAt(MissionScene& s, int id, std::vector<std::pair<std::string, int>> targets = {{"Guard", 1}}) {
    s.world.store().setInt(keys::Tutorial, 0);
    s.world.store().setInt(keys::Quest, id);
    std::vector<game::AllQuests> t(19, quest("Other", {{"Other", 1}}));
    t[static_cast<std::size_t>(id)] = quest("The quest", std::move(targets));
    s.begin(t);
}

struct PresentationCase {
    int id;
    float boxAfter; // seconds from the success to the success box
    bool celebrates;
};
class Presentation : public ::testing::TestWithParam<PresentationCase> {};

TEST_P(Presentation, ShowsTheSuccessBoxAfterItsLengthAndFreezesTime) {
    const PresentationCase c = GetParam();
    MissionScene s;
    startAt(s, c.id);
    s.confirm(c.id == 4 ? 8.0f : 4.0f);
    s.world.setTimeScale(1);
    // One Guard is asked for, so this report brings the amount to 0. The mission ends in the next
    // frame, which finds nothing left to do, and not inside the report.
    s.qm->targetKilled("Guard");
    s.world.frame();
    ASSERT_TRUE(s.qm->succeed);
    EXPECT_EQ(s.world.store().getInt(keys::TotalScore), 500);
    EXPECT_FALSE(s.ui("pauseButton")->activeSelf());
    EXPECT_FALSE(s.ui("infoButton")->activeSelf());
    EXPECT_TRUE(s.qm->player1->activeSelf());
    EXPECT_FALSE(s.qm->player2->activeSelf());
    // The waits straddle the moment the box opens. For quest 3 they add up to 1.05 + 4.9 = 5.95
    // seconds, when it must still be hidden, then to 6.05, when it must be up.
    runSeconds(s.world, 1.05f);
    EXPECT_EQ(s.celebration->celebrate, c.celebrates);
    EXPECT_EQ(s.celebration->RotCam->activeSelf(), c.celebrates);
    EXPECT_FALSE(s.qm->timerPanel->activeSelf());
    runSeconds(s.world, c.boxAfter - 1.1f);
    EXPECT_FALSE(s.shown("successBox"));
    runSeconds(s.world, 0.1f);
    EXPECT_TRUE(s.shown("successBox"));
    EXPECT_EQ(s.world.time().timeScale, 0.0f);
    EXPECT_FALSE(s.celebration->celebrate);
    EXPECT_EQ(s.playerObject->get<game::StatusC>()->health, 200);
}

INSTANTIATE_TEST_SUITE_P(Types, Presentation,
                         ::testing::Values(PresentationCase{3, 6, true}, PresentationCase{4, 3, false}),
                         [](const auto& info) { return "Quest" + std::to_string(info.param.id); });

TEST(Progression, NextButtonBelow9StoresTheNextMissionAndSetsCoinsTo1000) {
    MissionScene s;
    s.world.store().setInt(keys::TotalScore, 4200);
    startAt(s, 3);
    s.press("L");
    runSeconds(s.world, 6.1f);
    ASSERT_TRUE(s.shown("successBox"));
    EXPECT_EQ(s.world.store().getInt(keys::TotalScore), 4700);
    ape::LogCapture log;
    // The button overwrites the score, so 4200 plus the 500 reward ends as 1000. It also lifts the
    // time scale from the 0 left by the success box.
    s.qm->hideSuccessStartNext();
    ape::SettingsStore& st = s.world.store();
    EXPECT_EQ(st.getInt(keys::Quest), 4);
    EXPECT_EQ(st.getInt(keys::SavedQuest), 4);
    EXPECT_EQ(st.getInt(keys::TotalScore), 1000);
    EXPECT_TRUE(log.contains("Proceed to level : 4"));
    EXPECT_TRUE(game::process::gameplay.startCrazyLevel);
    EXPECT_EQ(s.world.sceneName, "InAppPurchase");
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
}

// Both ids stay at 9 and the score keeps the 500 just earned, where a mission below 9 would have
// had it replaced by 1000.
TEST(Progression, From9OnTheNextButtonGoesToTheStoreWithoutStoring) {
    MissionScene s;
    s.world.store().setInt(keys::SavedQuest, 9);
    startAt(s, 9);
    s.press("L");
    runSeconds(s.world, 6.1f);
    s.qm->hideSuccessStartNext();
    EXPECT_EQ(s.world.store().getInt(keys::Quest), 9);
    EXPECT_EQ(s.world.store().getInt(keys::SavedQuest), 9);
    EXPECT_EQ(s.world.store().getInt(keys::TotalScore), 500);
    EXPECT_EQ(s.world.sceneName, "InAppPurchase");
}

TEST(Progression, ReplayingAnOldMissionLeavesSavedQuestAlone) {
    MissionScene s;
    // SavedQuest moves forward but not back: 2 advances to 3, which is still behind 6, so the
    // replay leaves it alone and logs no new level.
    s.world.store().setInt(keys::SavedQuest, 6);
    startAt(s, 2);
    ape::LogCapture log;
    s.qm->questProgression();
    EXPECT_EQ(s.world.store().getInt(keys::Quest), 3);
    EXPECT_EQ(s.world.store().getInt(keys::SavedQuest), 6);
    EXPECT_FALSE(log.contains("Proceed to level"));
}

TEST(Failure, EverySecondFailureOffersTheSkipPanel) {
    MissionScene s;
    startAt(s, 6);
    // failure number -> failed box shown, skip panel shown, count after
    const struct {
        bool failedBox, skipPanel;
        int countAfter;
    } expected[] = {{true, false, 1}, {false, true, 0}, {true, false, 1}};
    // Panels are hidden by hand so each round sees what its own failure opens. The wait stops one
    // frame short of 2 seconds, then runs that frame, which pins the delay to the frame. skipCount
    // goes from 0 to 1, back to 0 with the skip panel, and to 1 again.
    for (const auto& e : expected) {
        s.ui("failedBox")->setActive(false);
        s.ui("skipPanel")->setActive(false);
        s.qm->GameOver();
        runSeconds(s.world, 2 - 1.0f / 60);
        EXPECT_FALSE(s.shown("failedBox") || s.shown("skipPanel"));
        runSeconds(s.world, 1.0f / 60);
        EXPECT_EQ(s.shown("failedBox"), e.failedBox);
        EXPECT_EQ(s.shown("skipPanel"), e.skipPanel);
        EXPECT_EQ(game::process::gameplay.skipCount, e.countAfter);
    }
    EXPECT_TRUE(s.qm->failed);
    EXPECT_TRUE(s.qm->death);
    EXPECT_FALSE(s.hud->activeSelf());
}

TEST(Failure, TheCountCarriesAcrossScenes) {
    {
        MissionScene s;
        startAt(s, 6);
        s.qm->GameOver();
        runSeconds(s.world, 2);
        EXPECT_TRUE(s.shown("failedBox"));
    }
    // The count is read before the next scene is built and put back after, so it stands at 1 when
    // that scene fails. A failure with a reason adds to the same count, hence the skip panel.
    int carried = game::process::gameplay.skipCount;
    MissionScene next; // a fresh process would reset it; a scene load does not
    game::process::gameplay.skipCount = carried;
    startAt(next, 6);
    next.qm->GameOver("Your player is died of Thrist. GAME OVER !!!");
    runSeconds(next.world, 2);
    EXPECT_TRUE(next.shown("skipPanel"));
}

TEST(Failure, WithAReasonShowsItAndLogs) {
    MissionScene s;
    startAt(s, 6);
    ape::LogCapture log;
    s.qm->GameOver("Caught by the guards");
    EXPECT_EQ(s.text("gameOverPanel"), "Caught by the guards");
    EXPECT_TRUE(log.contains("Game Over Called"));
    EXPECT_TRUE(s.qm->death);
    EXPECT_FALSE(s.qm->failed);
}

TEST(TimeUp, FreezesThenRestartsTheSameQuestWithFullAmounts) {
    MissionScene s;
    startAt(s, 1, {{"Meat", 3}});
    s.confirm(4);
    s.qm->consumed("Meat");
    ASSERT_EQ(s.qm->Amount, std::vector<int>{2});
    // Less than a frame is left: 0.01 - 1/60 is about -0.007. The countdown checks the time before
    // it subtracts, so one frame goes below zero and the following one raises the time-up.
    s.timer->timeRemaining = 0.01f;
    s.world.frame(); // drops below zero: only shown
    EXPECT_FALSE(s.shown("faildPopUp"));
    ape::LogCapture log;
    s.world.frame(); // the time-up
    EXPECT_TRUE(log.contains("Time has run out!"));
    EXPECT_TRUE(s.shown("faildPopUp"));
    EXPECT_FALSE(s.ui("panelInfoBox")->activeSelf());
    EXPECT_EQ(s.text("gameOverPanel"), "TIME UP !");
    EXPECT_EQ(s.world.time().timeScale, 0.0f);
    EXPECT_TRUE(s.qm->pause);
    EXPECT_FALSE(s.timer->timerIsRunning);
    runSeconds(s.world, 10); // frozen
    EXPECT_EQ(s.qm->Amount, std::vector<int>{2});
    // Moved off its default so the reset to 190.13 is visible. The restart waits in scaled time
    // and so goes on once the scale is 1; loading the quest again brings Meat from 2 back to 3.
    s.qm->pivotPoint = -206.67f;
    s.world.setTimeScale(1); // a button of the time-up panel
    runSeconds(s.world, 3);
    EXPECT_FALSE(s.qm->pause);
    EXPECT_EQ(s.qm->pivotPoint, 190.13f);
    EXPECT_EQ(s.qm->questId, 1);
    EXPECT_EQ(s.qm->Amount, std::vector<int>{3});
    // The countdown waits for the statement to be confirmed again.
    EXPECT_FALSE(s.timer->timerIsRunning);
    s.confirm(4);
    EXPECT_EQ(s.timer->timeRemaining, 200);
}

} // namespace
