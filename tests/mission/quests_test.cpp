// The quest table: loading a quest, the end of the table, fresh copies on every load.
#include "fixture.hpp"

#include "platform/log/log.hpp"

#include <gtest/gtest.h>

using namespace missiontest;

namespace {

struct TableTest : ::testing::Test {
    ape::World world;
    game::Quests* q = nullptr;
    void SetUp() override {
        // The tests lean on the order: 0 has one target, 1 names Guard twice, 2 has none. Valid
        // ids are 0 to 2.
        q = &world.createObject("GameManager").add<game::Quests>();
        q->allQuests = {quest("Eat meat", {{"Meat", 3}}),
                        quest("Two of a kind", {{"Guard", 2}, {"Guard", 1}}), quest("Nothing to do", {})};
    }
};

TEST_F(TableTest, StartsWithFiveEmptyEntries) {
    ape::World w;
    auto& fresh = w.createObject("X").add<game::Quests>();
    EXPECT_EQ(fresh.allQuests.size(), 5u);
    // 4 is the last of the five, so an empty entry loads like a filled one.
    EXPECT_TRUE(fresh.setQuest(4));
    EXPECT_TRUE(fresh.targets.empty());
    EXPECT_EQ(fresh.quest, "");
}

TEST_F(TableTest, LoadsStatementAndParallelTargets) {
    ASSERT_TRUE(q->setQuest(1));
    EXPECT_EQ(q->getStatement(), "Two of a kind");
    // The two arrays share an index: both Guard entries stay apart with 2 and 1 and are not merged
    // into 3.
    EXPECT_EQ(q->getQuestTarget(), (std::vector<std::string>{"Guard", "Guard"}));
    EXPECT_EQ(q->getQuestTargetAmount(), (std::vector<int>{2, 1}));
}

TEST_F(TableTest, PastTheEndOrNegativeKeepsThePreviousQuest) {
    ASSERT_TRUE(q->setQuest(0));
    // 3 is the first id past the table. A refused id changes none of the loaded fields, so quest 0
    // stays whole.
    for (int id : {3, 4, 100, -1}) {
        ape::LogCapture log;
        EXPECT_FALSE(q->setQuest(id)) << id;
        EXPECT_TRUE(log.contains("No further quests are added !")) << id;
        EXPECT_EQ(q->quest, "Eat meat");
        EXPECT_EQ(q->targets, std::vector<std::string>{"Meat"});
        EXPECT_EQ(q->Amount, std::vector<int>{3});
    }
}

TEST_F(TableTest, ReloadingGivesFullAmountsAndNeverTouchesTheTable) {
    ASSERT_TRUE(q->setQuest(0));
    // Reports lower the loaded amounts, so a restart can offer the full 3 because they are copies
    // of the table.
    q->Amount[0] = 0;
    ASSERT_TRUE(q->setQuest(0));
    EXPECT_EQ(q->Amount, std::vector<int>{3});
    EXPECT_EQ(q->allQuests[0].targets[0].amount, 3);
}

TEST_F(TableTest, AuthorLabelsChangeNothing) {
    game::AllQuests labelled = q->allQuests[0];
    labelled.name = "anything at all";
    labelled.kill = labelled.reach = labelled.eat = true;
    labelled.targets[0].name = "not the target";
    // The copy lands at index 3, which makes that id valid.
    q->allQuests.push_back(labelled);
    ASSERT_TRUE(q->setQuest(3));
    EXPECT_EQ(q->targets, std::vector<std::string>{"Meat"});
    EXPECT_EQ(q->Amount, std::vector<int>{3});
}

TEST_F(TableTest, AnEmptyTargetListLoadsEmptyArrays) {
    // Quest 0 goes first so there is something to clear.
    ASSERT_TRUE(q->setQuest(0));
    ASSERT_TRUE(q->setQuest(2));
    EXPECT_TRUE(q->targets.empty());
    EXPECT_TRUE(q->Amount.empty());
}

} // namespace
