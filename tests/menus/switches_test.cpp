// The display and scene switches: the map halves per mission, F5, the cursor lock, objects kept
// across loads and the link to the mission manager.
#include "fixture.hpp"

#include "game/menus/switches.hpp"
#include "game/mission/quest_manager.hpp"
#include "platform/desktop/desktop.hpp"

#include <gtest/gtest.h>

namespace {

// One case for SetPerformance. With hospital true the hospital objects must end up active and the
// city objects inactive, with false the other way round.
struct HalfCase {
    int quest;
    bool hospital;
};
class Halves : public ::testing::TestWithParam<HalfCase> {};

TEST_P(Halves, EachMissionShowsOneHalfOfTheCity) {
    const HalfCase c = GetParam();
    ape::World w;
    auto& pm = w.createObject("GameManager").add<game::PerformanceManager>();
    for (int i = 0; i < 2; ++i) {
        pm.objects.emplace_back(&w.createObject("city" + std::to_string(i)));
        pm.hospitalObjects.emplace_back(&w.createObject("hospital" + std::to_string(i)));
    }
    // One hospital object starts inactive, so a hospital mission has to turn it on, while a city
    // mission has to turn the other one off. A call that only flipped the states would leave the
    // pair unequal and fail.
    pm.hospitalObjects[1]->setActive(false);
    pm.SetPerformance(c.quest);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pm.objects[static_cast<std::size_t>(i)]->activeSelf(), !c.hospital) << i;
        EXPECT_EQ(pm.hospitalObjects[static_cast<std::size_t>(i)]->activeSelf(), c.hospital) << i;
    }
}

// Missions 2, 3, 4, 6 and 7 take place in the hospital half. The city half is the fallback as
// well: -1 and 100 show it just as 0 does.
INSTANTIATE_TEST_SUITE_P(Cases, Halves,
                         ::testing::Values(HalfCase{-1, false}, HalfCase{0, false}, HalfCase{1, false},
                                           HalfCase{2, true}, HalfCase{3, true}, HalfCase{4, true},
                                           HalfCase{5, false}, HalfCase{6, true}, HalfCase{7, true},
                                           HalfCase{8, false}, HalfCase{11, false}, HalfCase{100, false}));

TEST(Halves, TheGameSceneCarriesTheSwitchOnItsMissionManager) {
    menutest::Game g;
    // A stored 0 keeps the tutorial from opening, and it has to be in the store before the load
    // starts the scene's objects.
    g.world.store().setInt("Tutorial", 0);
    ASSERT_TRUE(g.load("MainScene"));
    // The mission manager reaches it through its seam.
    EXPECT_NE(
        dynamic_cast<game::PerformanceManager*>(ape::seamOn<game::PerformanceSwitch>(g.at("/GameManager"))),
        nullptr);
}

TEST(FullScreen, F5GoesFullScreenAndBackToA1280By720Window) {
    menutest::Game g;
    ASSERT_TRUE(g.load("MainMenu"));
    // The size differs from 1280 by 720 on purpose. Full screen must keep the 1600, and the way
    // back must set the window size itself and not restore the old one.
    g.world.screen() = {1600, 900, false};
    g.key("F5");
    EXPECT_TRUE(g.world.screen().fullscreen);
    EXPECT_EQ(g.world.screen().width, 1600);
    g.key("F5");
    EXPECT_FALSE(g.world.screen().fullscreen);
    EXPECT_EQ(g.world.screen().width, 1280);
    EXPECT_EQ(g.world.screen().height, 720);
    // The third press starts from the window the second one made, so the key still works after a
    // full round trip.
    g.key("F5");
    EXPECT_TRUE(g.world.screen().fullscreen);
}

TEST(FullScreen, TheKeyWorksOnceInEveryLaterSceneHoweverOftenTheMenuReloads) {
    menutest::Game g;
    ASSERT_TRUE(g.load("MainMenu"));
    // This scene replaces the menu, so the option from the first load has to outlive it for the
    // reload to bring a second copy.
    ASSERT_TRUE(g.load("InAppPurchase"));
    ASSERT_TRUE(g.load("MainMenu")); // brings a second copy, which gives way
    g.frames(1);
    ASSERT_TRUE(g.load("CutScene"));
    // With two copies alive, one press would toggle twice and end in the window again, so the
    // count and the key check belong together.
    EXPECT_EQ(g.world.findAll<game::FullScreenOption>().size(), 1u);
    g.key("F5");
    EXPECT_TRUE(g.world.screen().fullscreen); // toggled once, not twice
}

TEST(Cursor, TheMenusFreeWhatTheGameLocked) {
    menutest::Game g;
    // The cursor is locked before each load, so finding it free afterwards can only be the loaded
    // menu's doing.
    ape::Desktop::of(g.world).lockCursor(true);
    ASSERT_TRUE(g.load("MainMenu"));
    EXPECT_FALSE(ape::Desktop::of(g.world).cursorLocked());
    ape::Desktop::of(g.world).lockCursor(true);
    ASSERT_TRUE(g.load("InAppPurchase"));
    EXPECT_FALSE(ape::Desktop::of(g.world).cursorLocked());
    auto& o = g.world.createObject("Locker");
    // The object is active, so adding the component locks the cursor at once, without a frame in
    // between.
    o.add<game::LockMouseC>();
    EXPECT_TRUE(ape::Desktop::of(g.world).cursorLocked());
}

TEST(Kept, OnlyARootObjectIsKept) {
    ape::World w;
    ape::LogCapture log;
    auto& root = w.createObject("Root");
    auto& child = w.createObject("Child", &root);
    // The refusal comes while the component is being added: the flag stays false and the log names
    // the object by its full path.
    child.add<game::DontDestroyOnloadC>();
    EXPECT_FALSE(child.keepAcrossLoads);
    EXPECT_TRUE(log.contains("DontDestroyOnloadC on /Root/Child: only a root object can be kept"));
    root.add<game::DontDestroyOnloadC>();
    EXPECT_TRUE(root.keepAcrossLoads);
}

TEST(Manager, FindsTheMissionManagerOnItsGameManagerWheneverEnabled) {
    ape::World w;
    auto& hub = w.createObject("GameManager");
    // The hub stays inactive for the whole test, so the lookup must also find a manager on an
    // object that is switched off.
    hub.setActive(false);
    auto& qm = hub.add<game::QuestManager>();
    auto& holder = w.createObject("Door");
    // The lookup runs when the component is enabled. The holder therefore stays inactive until
    // gameManagerObject is set, or the first lookup would run with nothing to look on.
    holder.setActive(false);
    auto& m = holder.add<game::Manager>();
    m.gameManagerObject = &hub;
    holder.setActive(true);
    EXPECT_EQ(m.questManager.behaviour(), &qm);
    // What the weapon switch and the doors read through the link.
    auto* link = ape::seamOn<game::ManagerLink>(&holder);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->gameManager(), &hub);
    // Switching the holder off and on repeats the lookup, this time without a hub. The earlier
    // result must not linger: the link becomes null and the log says so.
    holder.setActive(false);
    m.gameManagerObject = nullptr;
    ape::LogCapture log;
    holder.setActive(true);
    EXPECT_EQ(m.questManager.get(), nullptr);
    EXPECT_TRUE(log.contains("Manager: no QuestManager (no object to look on); its calls are skipped"));
}

} // namespace
