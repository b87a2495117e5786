// The in-game buttons: pause, resume, rate, skip, restart, home, info panel, eat bar and drink.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

using namespace missiontest;
namespace keys = game::keys;

namespace {

// Each test gets its own scene, past the 7-second cut-scene and the info box, with quest 6 in
// play. Three guards are asked for and none is reported, so no success cuts in while the buttons
// are tried.
struct Playing : ::testing::Test {
    MissionScene s;
    void SetUp() override {
        s.world.store().setInt(keys::Tutorial, 0);
        s.world.store().setInt(keys::Quest, 6);
        std::vector<game::AllQuests> t(19, quest("Other", {{"Other", 1}}));
        t[6] = quest("Knock out 3 guards", {{"Guard", 3}});
        s.begin(t);
        s.confirm(7);
    }
};

TEST_F(Playing, PauseTwiceReturnsToPlay) {
    s.qm->PauseMenu();
    EXPECT_EQ(s.world.time().timeScale, 0.0f);
    EXPECT_TRUE(s.shown("pauseWindow"));
    EXPECT_TRUE(s.qm->pause);
    EXPECT_TRUE(s.qm->showWindow);
    EXPECT_FALSE(s.hud->activeSelf());
    EXPECT_TRUE(s.qm->joystick->activeSelf());
    s.qm->PauseMenu();
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_FALSE(s.shown("pauseWindow"));
    EXPECT_FALSE(s.qm->pause);
    EXPECT_FALSE(s.qm->showWindow);
    EXPECT_TRUE(s.hud->activeSelf());
}

// PauseMenu goes by the time scale: at 0 it takes the game as paused and sets it running, though
// the pause window was not open. From 1 it would have opened the window.
TEST_F(Playing, PauseUnderTheRatePromptUnpauses) {
    s.world.setTimeScale(0);
    s.qm->PauseMenu();
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_FALSE(s.shown("pauseWindow"));
}

// Unlike a second PauseMenu, Resume leaves the HUD inactive while clearing the same flags and the
// window. It also leaves the cursor locked.
TEST_F(Playing, ResumeLeavesTheHudHidden) {
    s.qm->PauseMenu();
    s.qm->Resume();
    EXPECT_TRUE(ape::Desktop::of(s.world).cursorLocked());
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_FALSE(s.shown("pauseWindow"));
    EXPECT_FALSE(s.qm->pause);
    EXPECT_FALSE(s.qm->showWindow);
    EXPECT_FALSE(s.hud->activeSelf());
}

TEST_F(Playing, RateOpensTheStorePageAndResumeCloses) {
    s.qm->RateUs();
    ASSERT_EQ(ape::Desktop::of(s.world).opened().size(), 1u);
    EXPECT_EQ(ape::Desktop::of(s.world).opened()[0].rfind("market://details?id=", 0), 0u);
    EXPECT_TRUE(s.shown("rateBox"));
    s.world.setTimeScale(0);
    s.qm->joystick->setActive(false);
    s.qm->RateUsResume();
    EXPECT_FALSE(s.shown("rateBox"));
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_TRUE(s.qm->joystick->activeSelf());
}

TEST_F(Playing, InfoPanelRepeatsTheStatementWhilePaused) {
    s.qm->OpenInfoPanel();
    EXPECT_EQ(s.world.time().timeScale, 0.0f);
    EXPECT_TRUE(s.shown("questInfoPanel"));
    EXPECT_EQ(s.text("questInfoPanel"), "Knock out 3 guards");
    EXPECT_FALSE(s.qm->joystick->activeSelf());
    s.qm->CloseInfoPanel();
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_FALSE(s.shown("questInfoPanel"));
    EXPECT_TRUE(s.qm->joystick->activeSelf());
}

TEST_F(Playing, SkipPanels) {
    s.qm->skip();
    EXPECT_EQ(s.world.store().getInt(keys::video), 1);
    s.ui("skipPanel")->setActive(true);
    // Without a watched video the player gets the message first and the failed box after closing
    // it, the same end as a failure without the skip offer.
    s.qm->skipVideoNotWatched();
    EXPECT_TRUE(s.shown("noVideoPanel"));
    EXPECT_FALSE(s.shown("skipPanel"));
    s.qm->CloseNoVideo();
    EXPECT_FALSE(s.shown("noVideoPanel"));
    EXPECT_TRUE(s.shown("failedBox"));
}

// The watched video has the effect of the next button: 6 becomes 7 and the score is set to 1000,
// not raised by it. The time scale goes from 0 back to 1.
TEST_F(Playing, AWatchedSkipCountsAsPassed) {
    s.world.store().setInt(keys::TotalScore, 9999);
    s.ui("skipPanel")->setActive(true);
    s.world.setTimeScale(0);
    s.qm->skipVideoWatched();
    EXPECT_EQ(s.world.store().getInt(keys::Quest), 7);
    EXPECT_EQ(s.world.store().getInt(keys::TotalScore), 1000);
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_EQ(s.world.sceneName, "InAppPurchase");
}

TEST_F(Playing, RestartReloadsTheGameSceneThroughLoading) {
    s.qm->Restart();
    EXPECT_EQ(s.world.store().getString(keys::Scene), "MainScene");
    EXPECT_EQ(s.world.sceneName, "Loading");
}

TEST_F(Playing, HomeStoresTheRunningMission) {
    // The stored id is made to differ from the running one, so the 6 read back must come from the
    // manager's quest.
    s.world.store().setInt(keys::Quest, 2);
    s.qm->Home();
    EXPECT_EQ(s.world.store().getInt(keys::Quest), 6);
    EXPECT_EQ(s.world.sceneName, "MainMenu");
}

TEST(Home, InFreeModeStores11) {
    MissionScene s;
    s.world.store().setInt(keys::Tutorial, 0);
    s.world.store().setInt(keys::FreeMode, 1);
    s.world.store().setInt(keys::Quest, 14);
    s.begin(std::vector<game::AllQuests>(19, quest("Any", {{"X", 1}})));
    s.qm->Home();
    EXPECT_EQ(s.world.store().getInt(keys::Quest), 11);
}

TEST_F(Playing, EatBarGivesFivePortionsInFloatsThenRefills) {
    s.qm->showEat();
    EXPECT_TRUE(s.shown("Eat"));
    auto* bar = s.ui("EatBAR")->get<ape::Image>();
    float expected = 1;
    for (int call = 1; call <= 5; ++call) {
        // The expected value is subtracted step by step like the real one, because repeated float
        // steps of 0.2 don't give round decimals and the comparison is exact. The bar runs 0.8,
        // 0.6, 0.4, 0.2 and nearly 0.
        expected -= 0.2f;
        EXPECT_TRUE(s.qm->Eatbar()) << call;
        EXPECT_EQ(s.qm->eatProgress, expected) << call;
        EXPECT_EQ(bar->fillAmount, expected) << call;
        EXPECT_TRUE(s.qm->allowEat);
    }
    // The fifth leaves a sliver just above zero.
    EXPECT_GT(s.qm->eatProgress, 0.0f);
    EXPECT_LT(s.qm->eatProgress, 1e-6f);
    // The sliver is less than a portion, so the sixth call gives nothing: it hides the bar,
    // refills it to 1 and clears allowEat.
    EXPECT_FALSE(s.qm->Eatbar());
    EXPECT_FALSE(s.shown("Eat"));
    EXPECT_EQ(s.qm->eatProgress, 1.0f);
    EXPECT_FALSE(s.qm->allowEat);
    s.qm->showEat();
    EXPECT_TRUE(s.qm->Eatbar());
    EXPECT_EQ(s.qm->eatProgress, 0.8f);
}

TEST_F(Playing, DrinkHidesTheInteractPanelForTwoSecondsAndRefillsThirst) {
    auto* meters = s.playerObject->get<game::NewHealthBarC>();
    meters->thirst = 30;
    s.ui("panelInteract")->setActive(true);
    s.qm->drink();
    EXPECT_FALSE(s.shown("panelInteract"));
    runSeconds(s.world, 1);
    // Each drink runs its own two-second wait. The first ends at second 2 and brings the panel and
    // thirst back while the other still waits; the second ends at 3, which is why the thirst
    // lowered to 30 in between rises to 100 again.
    s.qm->drink(); // a second drink within the first
    runSeconds(s.world, 1);
    EXPECT_TRUE(s.shown("panelInteract"));
    EXPECT_EQ(meters->thirst, 100);
    meters->thirst = 30;
    runSeconds(s.world, 1);
    EXPECT_EQ(meters->thirst, 100); // the second one's restore, two seconds after its own start
    EXPECT_TRUE(s.shown("panelInteract"));
}

} // namespace
