// The main menu scene from launch: the logo's timing, the privacy gate, the loading bar, the buttons
// revealed one by one, the exit panel, the rating stars and the two resets.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/menus/main_menu.hpp"
#include "game/menus/startup.hpp"
#include "platform/audio/audio.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace keys = game::keys;

namespace {

// The opacity the logo itself works with, to compare with the alpha of the drawn parts. It needs
// the main menu scene loaded, since the object found is used directly.
float logoAlpha(menutest::Game& g) {
    return g.at("/Logo")->get<game::LogoPresetation>()->opacity();
}

// The steps add up: 1, 3.5, 5, 9.8 and 10.2 seconds after the load. The last two stand 0.2 s on
// either side of the ten-second change to the start screen, which leaves room for frame rounding
// without hiding a real shift.
TEST(Logo, FadesInHoldsFadesOutThenWaitsBeforeThePolicy) {
    menutest::Game g;
    ASSERT_TRUE(g.load("MainMenu"));
    EXPECT_TRUE(g.shown("/Logo"));
    EXPECT_FALSE(g.shown("/Start"));
    EXPECT_FALSE(g.shown("/ExitCanvas"));
    g.seconds(1);
    EXPECT_NEAR(logoAlpha(g), 0.5f, 0.02f);
    g.seconds(2.5f); // 3.5 s: full, held
    EXPECT_GE(logoAlpha(g), 1.0f);
    g.seconds(1.5f); // 5 s: half-way out
    EXPECT_NEAR(logoAlpha(g), 0.5f, 0.05f);
    g.seconds(4.8f); // 9.8 s: faded out, the empty screen before the menu
    EXPECT_TRUE(g.shown("/Logo"));
    EXPECT_FALSE(g.shown("/Start"));
    g.seconds(0.4f); // 10.2 s
    EXPECT_FALSE(g.shown("/Logo"));
    EXPECT_TRUE(g.shown("/Start/Policy"));
    EXPECT_TRUE(g.shown("/ExitCanvas"));
    EXPECT_FALSE(g.shown("/Start/Loading"));
}

TEST(Logo, TheWholeMarkFadesWithItsParts) {
    menutest::Game g;
    ASSERT_TRUE(g.load("MainMenu"));
    g.seconds(1);
    auto* title = g.at("/Logo/Mark/Title")->get<ape::Text>();
    auto* head = g.at("/Logo/Mark/Head")->get<ape::Image>();
    EXPECT_NEAR(title->colour.a, 0.5f, 0.02f);
    EXPECT_NEAR(head->colour.a, 0.5f, 0.02f);
    // The mark must equal the logo's opacity almost exactly, as both are read in the same frame.
    // The two parts above are only held to the expected half after one second.
    EXPECT_NEAR(g.at("/Logo/Mark")->get<ape::Image>()->colour.a, logoAlpha(g), 1e-6f);
}

// That the logo has been shown is remembered for the process, not in the scene or the store, so it
// outlives scene loads and goes with resetAll.
TEST(Logo, ShowsOncePerRunSoAReturnToTheMenuSkipsIt) {
    menutest::Game g;
    g.world.store().setInt(keys::PrivacyPolicy, 1);
    ASSERT_TRUE(g.load("MainMenu"));
    // Half a second is far short of the full logo: leaving in the middle of it still counts as
    // having shown it.
    g.seconds(0.5f);
    ASSERT_TRUE(g.load("InAppPurchase"));
    ASSERT_TRUE(g.load("MainMenu"));
    EXPECT_FALSE(g.shown("/Logo"));
    // With the policy already accepted, skipping the logo leads straight to the loading bar, with
    // no ten-second wait.
    EXPECT_TRUE(g.shown("/Start/Loading"));
    // A new run shows it again.
    game::process::resetAll();
    ASSERT_TRUE(g.load("MainMenu"));
    EXPECT_TRUE(g.shown("/Logo"));
}

TEST(Privacy, AcceptingStoresItAndStartsTheFiveSecondBar) {
    menutest::Game g;
    ASSERT_TRUE(g.load("MainMenu"));
    // Eleven seconds cover the ten of the logo and its empty screen, with one to spare.
    ASSERT_TRUE(g.waitShown("/Start/Policy", 11));
    g.seconds(3);
    EXPECT_TRUE(g.shown("/Start/Policy")); // it waits for the player
    EXPECT_EQ(g.storedInt("PrivacyPolicy"), 0);
    ASSERT_TRUE(g.click("/Start/Policy/Panel/Accept"));
    EXPECT_EQ(g.storedInt("PrivacyPolicy"), 1);
    EXPECT_FALSE(g.shown("/Start/Policy"));
    EXPECT_TRUE(g.shown("/Start/Loading"));
    // After 4.9 of 5 seconds the fill is 4.9 / 5 = 0.98. The tolerance of 0.01 is worth 0.05 s,
    // about three frames at sixty a second. The next 0.2 s carry the bar past its end.
    g.seconds(4.9f);
    EXPECT_FALSE(g.shown("/Menu"));
    auto* fill = g.at("/Start/Loading/Panel/Bar/Fill")->get<ape::Image>();
    EXPECT_NEAR(fill->fillAmount, 0.98f, 0.01f);
    g.seconds(0.2f);
    EXPECT_FALSE(g.shown("/Start/Loading"));
    EXPECT_TRUE(g.shown("/Menu"));
}

TEST(Privacy, AnAcceptedPolicyIsNeverShownAndExitQuits) {
    menutest::Game g;
    g.world.store().setInt(keys::PrivacyPolicy, 1);
    ASSERT_TRUE(g.load("MainMenu"));
    // Every frame is checked, because a panel that flashed up for a single frame would escape a
    // check at the end. The 660 frames are eleven seconds, past the end of the logo but within the
    // five-second bar, so the bar must still be showing.
    for (int i = 0; i < 11 * 60; ++i) {
        g.world.frame();
        ASSERT_FALSE(g.shown("/Start/Policy")) << "frame " << i;
    }
    EXPECT_TRUE(g.shown("/Start/Loading"));

    // A second game has a store of its own, so the acceptance written to the first does not reach
    // it and the policy is asked again.
    menutest::Game fresh;
    ASSERT_TRUE(fresh.load("MainMenu"));
    ASSERT_TRUE(fresh.waitShown("/Start/Policy", 11));
    ASSERT_TRUE(fresh.click("/Start/Policy/Panel/Exit"));
    EXPECT_TRUE(fresh.world.quitRequested());
    EXPECT_EQ(fresh.storedInt("PrivacyPolicy"), 0);
}

// The menu itself, once the logo and the bar are past.
struct Menu : ::testing::Test {
    menutest::Game g;
    game::mainmenu* menu = nullptr;
    void SetUp() override {
        g.world.store().setInt(keys::PrivacyPolicy, 1);
        ASSERT_TRUE(g.load("MainMenu"));
        // Sixteen seconds cover ten for the logo and five for the bar. The wait ends as the menu
        // appears, so the tests that follow count their time from its opening.
        ASSERT_TRUE(g.waitShown("/Menu", 16));
        menu = g.at("/Menu")->get<game::mainmenu>();
    }
};

TEST_F(Menu, RevealsItsButtonsHalfASecondApart) {
    // The menu opened this frame; button b shows (b + 1) half-seconds later.
    const char* names[] = {"Play", "Rate", "MoreGames", "Exit"};
    int frame = 0;
    // Takes a frame number counted from the menu's opening, not a number of frames to add, so the
    // checks do not drift from one button to the next.
    auto runTo = [&](int f) {
        for (; frame < f; ++frame)
            g.world.frame();
    };
    for (int b = 0; b < 4; ++b) {
        std::string path = std::string("/Menu/Buttons/") + names[b];
        // Two frames of slack on each side at sixty frames a second: Play is hidden at frame 28
        // and shown at 32, Exit is hidden at 118 and shown at 122.
        runTo(30 * (b + 1) - 2);
        EXPECT_FALSE(g.shown(path)) << names[b];
        runTo(30 * (b + 1) + 2);
        EXPECT_TRUE(g.shown(path)) << names[b];
    }
}

TEST_F(Menu, EscapeOpensTheExitPanelWithAClickAndStayLeavesItClosed) {
    // The last button, Exit, appears after two seconds, so 2.5 s leave the whole menu ready to
    // click.
    g.seconds(2.5f);
    auto* silent = ape::AudioSystem::of(g.world).silent();
    ASSERT_NE(silent, nullptr);
    // Emptied first, so that the sound found after the key press must come from the key press.
    silent->clearRecord();
    g.key("Escape");
    EXPECT_TRUE(g.shown("/ExitCanvas/ExitPanel"));
    ASSERT_FALSE(silent->record().empty());
    EXPECT_EQ(silent->record().back().clip, "click");
    EXPECT_NEAR(silent->record().back().volume, 0.7f, 1e-4f);
    ASSERT_TRUE(g.click("/ExitCanvas/ExitPanel/Panel/Stay"));
    EXPECT_FALSE(g.shown("/ExitCanvas/ExitPanel"));
    // Looks again half a second later, to catch a panel that closes on the click and then comes
    // back.
    g.seconds(0.5f);
    EXPECT_FALSE(g.shown("/ExitCanvas/ExitPanel"));
    ASSERT_TRUE(g.click("/Menu/Buttons/Exit"));
    ASSERT_TRUE(g.click("/ExitCanvas/ExitPanel/Panel/Leave"));
    EXPECT_TRUE(g.world.quitRequested());
}

// The number counts from 0, as in the names Star0 to Star4, so number 2 means three lit stars.
struct StarCase {
    int number;
    bool rateUs;
};
// Menu already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Stars : public Menu, public ::testing::WithParamInterface<StarCase> {};

TEST_P(Stars, LightUpToTheChosenOneAndOfferTheMatchingLink) {
    const StarCase c = GetParam();
    g.seconds(2.5f);
    ASSERT_TRUE(g.click("/Menu/Buttons/Rate"));
    // A second rating replaces the first.
    ASSERT_TRUE(g.click("/Menu/RatePanel/Panel/Star" + std::to_string(4 - c.number)));
    // The star clicked before this one was 4 minus the number: 4 before 0, 1 before 3 and 0 before
    // 4. The lit stars must therefore both go out and come on. For number 2 it is the same star
    // twice, which must not undo the rating.
    ASSERT_TRUE(g.click("/Menu/RatePanel/Panel/Star" + std::to_string(c.number)));
    EXPECT_EQ(g.storedInt("stars"), c.number);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g.shown("/Menu/RatePanel/Panel/Star" + std::to_string(i) + "/Lit"), i <= c.number) << i;
    EXPECT_EQ(g.shown("/Menu/RatePanel/Panel/RateUs"), c.rateUs);
    EXPECT_EQ(g.shown("/Menu/RatePanel/Panel/Comment"), !c.rateUs);
}

// Numbers 2 and 3 stand on either side of the change from the comment button to the rating button;
// 0 and 4 are the ends.
INSTANTIATE_TEST_SUITE_P(Cases, Stars,
                         ::testing::Values(StarCase{0, false}, StarCase{2, false}, StarCase{3, true},
                                           StarCase{4, true}));

TEST_F(Menu, ResetAsksFirstThenRestartsTheCareerOnly) {
    ape::SettingsStore& s = g.world.store();
    s.setInt(keys::Quest, 7);
    s.setInt(keys::SavedQuest, 9);
    // Stored as 0 on purpose: reading it back could not tell a removed key from a zero, so the
    // check after the reset asks whether the key exists.
    s.setInt(keys::Tutorial, 0);
    s.setString(keys::FreeModeLock, "unlocked");
    s.setInt(keys::TotalScore, 1750);
    s.setInt("Item2", 1);
    s.setInt(keys::stars, 3);
    g.seconds(2.5f);
    ASSERT_TRUE(g.click("/Menu/ResetProgress"));
    EXPECT_TRUE(g.shown("/Menu/ResetConfirm"));
    ASSERT_TRUE(g.click("/Menu/ResetConfirm/Panel/No"));
    EXPECT_EQ(s.getInt(keys::Quest), 7); // nothing without the confirmation
    ASSERT_TRUE(g.click("/Menu/ResetProgress"));
    ASSERT_TRUE(g.click("/Menu/ResetConfirm/Panel/Yes"));
    EXPECT_FALSE(g.shown("/Menu/ResetConfirm"));
    EXPECT_FALSE(g.shown("/Menu/ResetProgress"));
    EXPECT_EQ(s.getInt(keys::Quest), 0);
    EXPECT_EQ(s.getInt(keys::SavedQuest), 0);
    EXPECT_FALSE(s.hasKey(keys::Tutorial));
    EXPECT_FALSE(s.hasKey(keys::FreeModeLock));
    // From here on the checks cover what a career reset must leave alone: coins, bought apes, the
    // rating and the accepted policy.
    EXPECT_EQ(s.getInt(keys::TotalScore), 1750);
    EXPECT_EQ(s.getInt("Item2"), 1);
    EXPECT_EQ(s.getInt(keys::stars), 3);
    EXPECT_EQ(s.getInt(keys::PrivacyPolicy), 1);
}

TEST_F(Menu, DeleteAllAsksFirstThenClearsEverythingAndThePolicyAsksAgain) {
    ape::SettingsStore& s = g.world.store();
    s.setInt(keys::TotalScore, 900);
    s.setInt(keys::Quest, 4);
    g.seconds(2.5f);
    ASSERT_TRUE(g.click("/Menu/DeleteAll"));
    ASSERT_TRUE(g.click("/Menu/DeleteConfirm/Panel/No"));
    EXPECT_EQ(s.getInt(keys::TotalScore), 900);
    ASSERT_TRUE(g.click("/Menu/DeleteAll"));
    ASSERT_TRUE(g.click("/Menu/DeleteConfirm/Panel/Yes"));
    // One frame is enough to reach the policy because the logo was already shown in this run;
    // deleting the store does not clear that process-wide memory.
    g.frames(1);
    for (auto k : {keys::TotalScore, keys::Quest, keys::PrivacyPolicy})
        EXPECT_FALSE(s.hasKey(k)) << k;
    EXPECT_TRUE(g.shown("/Start/Policy"));
    EXPECT_FALSE(g.shown("/Menu"));
}

TEST_F(Menu, PlayGoesToTheStoreAndClearsTheAfterMissionShortcut) {
    // Play is the first button revealed, after half a second, so this test need not wait for the
    // others.
    g.seconds(0.6f);
    // The store scene opens on the level panel when this flag is set. A flag left over from a
    // mission must not do that to a player who came through Play.
    game::process::gameplay.startCrazyLevel = true;
    ASSERT_TRUE(g.click("/Menu/Buttons/Play"));
    EXPECT_FALSE(game::process::gameplay.startCrazyLevel);
    EXPECT_TRUE(g.reach("InAppPurchase", 0.1f));
    EXPECT_TRUE(g.shown("/Store"));
    EXPECT_FALSE(g.shown("/Levels"));
}

// A delete that the file refuses for now (another writer holds it) is kept like any refused
// write: the menu goes on as after a delete, and the file is emptied once it can be written, so
// the next start finds exactly what the player asked for.
TEST(DeleteAll, ADeleteTheFileRefusesIsKeptAndWrittenWhenItCan) {
    // The lock below needs a real database file that a second connection can open.
    ape::test::TempDir dir("apebreak-menus");
    std::string error;
    {
        // The block ends this game before the next one opens the file, so the second half reads
        // what reached the disk and not what this store held in memory.
        menutest::Game g;
        g.world.setStore(ape::SettingsStore::open(dir.path() / "settings.db", &error));
        ASSERT_TRUE(error.empty()) << error;
        g.world.store().setInt(keys::PrivacyPolicy, 1);
        g.world.store().setInt(keys::TotalScore, 600);
        ASSERT_TRUE(g.load("MainMenu"));
        ASSERT_TRUE(g.waitShown("/Menu", 16));
        // Another writer holds the store's file.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "settings.db").c_str(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 0);
        // An exclusive transaction keeps other connections from writing until the rollback. With
        // its busy timeout at 0, this statement fails at once if it cannot get the lock, and does
        // not wait.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Called directly, without the confirmation panel, which has a test of its own.
        g.at("/Menu")->get<game::mainmenu>()->Resset();
        // The store already answers as if emptied while the file still holds 600; the unsaved mark
        // is what records the difference.
        EXPECT_EQ(g.world.store().getInt(keys::TotalScore), 0);
        EXPECT_TRUE(g.world.store().hasUnsavedChanges());
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Must come after the rollback and the close, which release the file.
        EXPECT_TRUE(g.world.store().retryUnsaved());
    }
    {
        menutest::Game next;
        next.world.setStore(ape::SettingsStore::open(dir.path() / "settings.db", &error));
        EXPECT_EQ(next.world.store().getInt(keys::TotalScore), 0);
        EXPECT_FALSE(next.world.store().hasKey(keys::PrivacyPolicy));
    }
}

} // namespace
