// Target reporting: the counting rule shared by the four reports, the row and goal effects, and
// the per-frame completion test.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

using namespace missiontest;

namespace {

// A scene running quest 6 (no countdown, a 7-second cut-scene) with these targets.
void startWith(MissionScene& s, std::vector<std::pair<std::string, int>> targets, int id = 6) {
    s.world.store().setInt(game::keys::Tutorial, 0);
    s.world.store().setInt(game::keys::Quest, id);
    std::vector<game::AllQuests> t(19, quest("Other", {{"Other", 1}}));
    t[static_cast<std::size_t>(id)] = quest("Counted", std::move(targets));
    s.begin(t);
}

struct CountCase {
    const char* what;
    std::vector<std::string> reports;
    std::vector<int> left; // for targets Guard 2, Meat 1, Guard 1, Apple 0
};

class Counting : public ::testing::TestWithParam<CountCase> {};

TEST_P(Counting, DecrementsEveryMatchingSlotDownToZero) {
    const CountCase& c = GetParam();
    MissionScene s;
    startWith(s, {{"Guard", 2}, {"Meat", 1}, {"Guard", 1}, {"Apple", 0}});
    for (auto& r : c.reports)
        s.qm->reached(r);
    EXPECT_EQ(s.qm->Amount, c.left);
    // The quest table's loaded amounts are the same counts.
    EXPECT_EQ(s.quests->Amount, c.left);
}

// Guard reported three times shows the rule: {2, 1, 1, 0} becomes {1, 1, 0, 0}, then {0, 1, 0, 0},
// and the third report finds both Guard slots at 0 and changes nothing. Names are compared as they
// are, with case and trailing space.
INSTANTIATE_TEST_SUITE_P(Rules, Counting,
                         ::testing::Values(CountCase{"nothing", {}, {2, 1, 1, 0}},
                                           CountCase{"one name two slots", {"Guard"}, {1, 1, 0, 0}},
                                           CountCase{
                                               "never below zero", {"Guard", "Guard", "Guard"}, {0, 1, 0, 0}},
                                           CountCase{"exact case", {"guard", "MEAT", "Meat "}, {2, 1, 1, 0}},
                                           CountCase{"unknown name", {"Horse"}, {2, 1, 1, 0}},
                                           CountCase{"done slot stays", {"Apple"}, {2, 1, 1, 0}},
                                           CountCase{"one each", {"Meat", "Guard"}, {1, 0, 0, 0}}),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores but no spaces,
                             // so "never below zero" becomes never_below_zero.
                             std::string n = info.param.what;
                             for (auto& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(Reports, AllFourKindsCount) {
    MissionScene s;
    startWith(s, {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}});
    s.qm->reached("A");
    s.qm->consumed("B");
    s.qm->targetKilled("C");
    s.qm->targetGoal("D");
    EXPECT_EQ(s.qm->Amount, (std::vector<int>{0, 0, 0, 0}));
}

TEST(Reports, ConsumedUpdatesTheFirstRowNamedAfterTheTarget) {
    MissionScene s;
    startWith(s, {{"Meat", 3}, {"Apple", 2}});
    ape::GameObject& rows = s.world.createObject("Rows", s.hud);
    ape::GameObject& meatRow = s.world.createObject("Meat", &rows);
    s.world.createObject("Count", &meatRow).add<ape::Text>().text = "3";
    ape::GameObject& second = s.world.createObject("Meat", &rows);
    s.world.createObject("Count", &second).add<ape::Text>().text = "3";
    // The null entry must be skipped: Apple matches no row, so its search runs to the end of the
    // list. The count is shown on a child of the row, and the second Meat row keeps its 3.
    s.qm->animals = {&meatRow, &second, nullptr};
    s.qm->consumed("Meat");
    EXPECT_EQ(meatRow.getInChildren<ape::Text>(true)->text, "2");
    EXPECT_EQ(second.getInChildren<ape::Text>(true)->text, "3");
    // A count with no row still counts.
    s.qm->consumed("Apple");
    EXPECT_EQ(s.qm->Amount, (std::vector<int>{2, 1}));
}

TEST(Reports, GoalsCountOnlyWhenACountDrops) {
    MissionScene s;
    startWith(s, {{"Student", 2}, {"Student", 1}});
    // goalCounter rises by slots lowered, not by reports. The first report lowers both slots (2, 1
    // to 1, 0) and adds 2, the second lowers the one left and adds 1, and the last two lower none.
    s.qm->targetGoal("Student");
    EXPECT_EQ(s.qm->goalCounter, 2);
    s.qm->targetGoal("Student");
    EXPECT_EQ(s.qm->goalCounter, 3);
    s.qm->targetGoal("Student");
    s.qm->targetGoal("Teacher");
    EXPECT_EQ(s.qm->goalCounter, 3);
}

TEST(Reports, BeforeAnyQuestTheyMeetOnlyPlaceholders) {
    ape::World w;
    auto& hub = w.createObject("GameManager");
    auto& qm = hub.add<game::QuestManager>();
    EXPECT_EQ(qm.target, std::vector<std::string>(9));
    EXPECT_EQ(qm.Amount, std::vector<int>(12));
    // The empty name equals the placeholder targets, but their amounts are 0, so nothing drops. No
    // quest is running either, so the L key wins nothing and the frame doesn't take the zeros for
    // a finished quest.
    qm.reached("");
    qm.consumed("Meat");
    EXPECT_EQ(qm.Amount, std::vector<int>(12));
    w.input().setKey("L", true);
    w.frame();
    EXPECT_FALSE(qm.succeed);
    EXPECT_EQ(w.store().getInt(game::keys::TotalScore), 0);
}

TEST(Completion, TwoReportsInOneFrameBothCountAndSuccessFollowsOnce) {
    MissionScene s;
    startWith(s, {{"Guard", 2}});
    // Both reports land before the frame that tests for completion, so 2 falls to 0 and success is
    // found once. Success clears startQuest, which keeps the following frame from paying another
    // 500.
    s.qm->targetKilled("Guard");
    s.qm->targetKilled("Guard");
    s.world.frame();
    EXPECT_TRUE(s.qm->succeed);
    EXPECT_FALSE(s.qm->startQuest);
    EXPECT_EQ(s.world.store().getInt(game::keys::TotalScore), 500);
    s.world.frame();
    EXPECT_EQ(s.world.store().getInt(game::keys::TotalScore), 500);
}

TEST(Completion, AnEmptyTargetListCompletesOnTheFirstFrame) {
    MissionScene s;
    // With no targets nothing is left to count, so the test for completion passes at once. It
    // doesn't wait for the statement to be confirmed.
    startWith(s, {});
    EXPECT_FALSE(s.qm->succeed);
    s.world.frame();
    EXPECT_TRUE(s.qm->succeed);
    EXPECT_FALSE(s.shown("infoBox")); // before the player has even seen the statement
}

TEST(Completion, IdsAbove15NeverCompleteByCounting) {
    MissionScene s;
    // 16 is the first id left out. Neither an amount of 0 nor the L key ends the quest, and
    // startQuest stays true.
    startWith(s, {{"X", 1}}, 16);
    s.qm->reached("X");
    s.world.frame();
    s.press("L");
    s.world.frame();
    EXPECT_FALSE(s.qm->succeed);
    EXPECT_TRUE(s.qm->startQuest);
}

TEST(Completion, Quest15IsTheLastThatCompletes) {
    MissionScene s;
    startWith(s, {{"X", 1}}, 15);
    s.qm->reached("X");
    s.world.frame();
    EXPECT_TRUE(s.qm->succeed);
}

TEST(Completion, DeveloperKeyLWinsTheRunningQuestOnce) {
    MissionScene s;
    startWith(s, {{"Guard", 5}});
    s.world.frame();
    EXPECT_FALSE(s.qm->succeed);
    s.press("L");
    EXPECT_TRUE(s.qm->succeed);
    EXPECT_EQ(s.world.store().getInt(game::keys::TotalScore), 500);
    s.press("L");
    EXPECT_EQ(s.world.store().getInt(game::keys::TotalScore), 500);
    EXPECT_EQ(s.qm->counter, 0);
}

TEST(Completion, ReportsKeepCountingThroughAFailure) {
    MissionScene s;
    startWith(s, {{"Guard", 1}});
    // A failure doesn't stop the completion test. Once the box is up, past the two-second delay,
    // the last Guard still brings the amount to 0 and sets succeed.
    s.qm->GameOver();
    runSeconds(s.world, 2.1f);
    EXPECT_TRUE(s.shown("failedBox"));
    s.qm->targetKilled("Guard");
    s.world.frame();
    EXPECT_TRUE(s.qm->succeed);
}

struct PanelCase {
    float pivot;
    float grow;
};
class TargetPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(TargetPanel, GrowsAndMovesOnlyForTheTwoLayoutValues) {
    const PanelCase c = GetParam();
    MissionScene s;
    startWith(s, {{"Guard", 1}});
    ape::GameObject* panel = s.ui("panel");
    auto* rect = panel->get<ape::RectTransform>();
    // Distinct values let each change be told apart. For -206.67 the height goes 200 + 125 = 325,
    // y drops by 25 to 75 and z becomes 0, while width and x stay.
    rect->sizeDelta = ape::Vec3(300, 200, 0);
    panel->transform.localPosition = ape::Vec3(5, 100, 7);
    s.qm->setPanel(c.pivot);
    EXPECT_EQ(rect->sizeDelta.y, 200 + c.grow);
    EXPECT_EQ(rect->sizeDelta.x, 300);
    if (c.grow > 0)
        EXPECT_EQ(panel->transform.localPosition, ape::Vec3(5, 75, 0));
    else
        EXPECT_EQ(panel->transform.localPosition, ape::Vec3(5, 100, 7));
}

// 190.13 is the value a time-up restart puts in pivotPoint, so the default layout leaves the panel
// alone.
INSTANTIATE_TEST_SUITE_P(Pivots, TargetPanel,
                         ::testing::Values(PanelCase{-206.67f, 125}, PanelCase{-294.03f, 150},
                                           PanelCase{190.13f, 0}, PanelCase{0, 0}));

TEST(Reports, TheArrowOfTheSelectedCharacterIsPointed) {
    MissionScene s;
    // The index that picks the ape model also picks the arrow, so 2 gives the third one.
    game::process::gameplay.count = 2;
    startWith(s, {{"Guard", 1}});
    // Without an arrow behaviour on it the request is logged and nothing breaks.
    s.qm->setArrowDirection(s.qm->points[1]);
    EXPECT_EQ(s.qm->activeArrow(), s.arrows[2]);
}

} // namespace
