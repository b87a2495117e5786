// Career level progress and the level screen.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

using namespace missiontest;
namespace keys = game::keys;

namespace {

// The first two fields are the input, the saved level and the level just won. The rest is what
// must be stored under Quest and SavedQuest, and whether the log reports a new highest level.
struct LevelCase {
    int savedBefore;
    int won;
    int quest, saved;
    bool logged;
};
class UpdateLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(UpdateLevel, StoresTheNextMissionAndRaisesTheHighestOnly) {
    const LevelCase c = GetParam();
    ape::World w;
    w.store().setInt(keys::SavedQuest, c.savedBefore);
    auto& p = w.createObject("GameManager").add<game::CLProgress>();
    ape::LogCapture log;
    // Quest becomes won + 1 in each case, but SavedQuest only when that is higher. From saved 3,
    // winning 1 stores Quest 2 and leaves 3. From saved 5, winning 4 gives 5, which is equal and
    // so counts as no rise and logs nothing.
    p.updateLevel("Quest", c.won);
    EXPECT_EQ(w.store().getInt(keys::Quest), c.quest);
    EXPECT_EQ(w.store().getInt(keys::SavedQuest), c.saved);
    EXPECT_EQ(log.contains("Proceed to level : " + std::to_string(c.won + 1)), c.logged);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateLevel,
                         ::testing::Values(LevelCase{3, 3, 4, 4, true}, LevelCase{3, 1, 2, 3, false},
                                           LevelCase{0, 0, 1, 1, true}, LevelCase{5, 4, 5, 5, false}));

TEST(Progress, GetUpdatedLevelDoesTheSameSilentlyAndReturnsTheValue) {
    ape::World w;
    auto& p = w.createObject("GameManager").add<game::CLProgress>();
    ape::LogCapture log;
    EXPECT_EQ(p.getUpdatedLevel("Quest", 6), 7);
    EXPECT_EQ(w.store().getInt(keys::SavedQuest), 7);
    EXPECT_FALSE(log.contains("Proceed"));
    // The reset clears the highest level only. The mission to play next stays at 7.
    p.ResetData();
    EXPECT_EQ(w.store().getInt(keys::SavedQuest), 0);
    EXPECT_EQ(w.store().getInt(keys::Quest), 7);
}

struct LevelScreen : ::testing::Test {
    ape::World w;
    ape::GameObject* container = nullptr;
    game::CLManager* manager = nullptr;
    void build(int saved, int icons) {
        openSceneStubs(w);
        w.store().setInt(keys::SavedQuest, saved);
        ape::GameObject& root = w.createObject("Levels");
        // The level pictures are set when the screen is activated, and the tests read them with no
        // frame in between. The root therefore stays inactive until the container, the lock and
        // the icons are in place.
        root.setActive(false);
        container = &w.createObject("Container", &root);
        // "blank" is neither an icon nor the lock, so a picture the manager left alone can be told
        // from one it set.
        for (int i = 0; i < 7; ++i)
            w.createObject("Level" + std::to_string(i), container).add<ape::Image>().sprite = "blank";
        manager = &root.add<game::CLManager>();
        manager->container = container;
        manager->lockImage = "lock";
        // There may be fewer icons than the seven levels, which is how a missing icon is tested.
        for (int i = 0; i < icons; ++i)
            manager->levelIcons.push_back("level" + std::to_string(i));
        root.setActive(true);
    }
    // The index is the child's position in the container, 0 to 6, and must be in that range since
    // the child is used unchecked.
    std::string sprite(int i) {
        return container->child(static_cast<std::size_t>(i))->get<ape::Image>()->sprite;
    }
};

TEST_F(LevelScreen, OpenLevelsShowTheirIconsAndTheRestTheLock) {
    build(3, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(sprite(i), i <= 3 ? "level" + std::to_string(i) : "lock") << i;
}

TEST_F(LevelScreen, AnOpenLevelWithoutAnIconKeepsItsPicture) {
    // Levels 0 to 3 are open but only 0 and 1 have icons, so 2 keeps "blank". Level 4 is locked,
    // and the lock needs no icon from the list.
    build(3, 2);
    EXPECT_EQ(sprite(1), "level1");
    EXPECT_EQ(sprite(2), "blank");
    EXPECT_EQ(sprite(4), "lock");
}

TEST_F(LevelScreen, AFreshInstallOpensLevel0Only) {
    build(0, 7);
    EXPECT_EQ(sprite(0), "level0");
    EXPECT_EQ(sprite(1), "lock");
    EXPECT_EQ(manager->level, 0);
}

TEST_F(LevelScreen, ALockedLevelIsRefused) {
    build(3, 7);
    ape::LogCapture log;
    // 4 is the first level past the saved 3. A refusal must leave both the stored mission and the
    // current scene as they were.
    manager->setLevel(4);
    EXPECT_TRUE(log.contains("Level locked"));
    EXPECT_EQ(w.store().getInt(keys::Quest), 0);
    EXPECT_EQ(w.sceneName, "");
}

TEST_F(LevelScreen, AnOpenLevelIsStoredAndLoads) {
    build(3, 7);
    // Replaying a lower level changes Quest but must not pull SavedQuest down from 3, or levels
    // already opened would lock again.
    manager->setLevel(2);
    EXPECT_EQ(w.store().getInt(keys::Quest), 2);
    EXPECT_EQ(w.store().getInt(keys::SavedQuest), 3);
    EXPECT_EQ(w.sceneName, "Loading");
}

TEST_F(LevelScreen, EscapeGoesBackToTheMainMenu) {
    build(3, 7);
    // The key is read during the frame, and the scene change is complete when that same frame
    // returns.
    w.input().setKey("Escape", true);
    w.frame();
    EXPECT_EQ(w.sceneName, "MainMenu");
}

} // namespace
