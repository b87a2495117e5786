// The store scene, the mode choice and the level screen, and the loading scene between them: as the
// player meets them, on the real scenes.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/menus/modes.hpp"
#include "game/menus/store.hpp"
#include "game/player/items.hpp"
#include "platform/reward/reward.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

#include <gtest/gtest.h>

namespace keys = game::keys;

namespace {

// These are compared word for word with the panel's text. The first explains a refused purchase,
// the second an item break that was closed early.
const char* kNotEnough = "Not enough coins. You can watch a video instead";
const char* kNoVideo = "Video not available. Try again later";

struct Store : ::testing::Test {
    menutest::Game g;
    void open() { ASSERT_TRUE(g.load("InAppPurchase")); }
    // Joins the names of the apes now visible in both bands. Two visible at once would give
    // "BoboAsh" and none an empty name, so comparing with a single name also proves that exactly
    // one is shown. An ape under a hidden band does not count, because activeInHierarchy takes its
    // parents into account.
    std::string shownApe() {
        std::string name;
        for (const char* family : {"/Items/Jungle", "/Items/Mountain"})
            for (std::size_t i = 0; i < g.at(family)->childCount(); ++i)
                if (g.at(family)->child(i)->activeInHierarchy()) name += g.at(family)->child(i)->name;
        return name;
    }
    game::ItemEntity* item(const std::string& path) { return g.at(path)->get<game::ItemEntity>(); }
    // Starts a bonus break from the button at `path` and lets it run `seconds`, or closes it first.
    void bonus(const std::string& path, bool closeEarly) {
        // A full break lasts five seconds, so 5.1 runs just past its end, while closing at two is
        // clearly early. Coin breaks and item breaks share this one panel; the button at the path
        // decides what is earned. A failed ASSERT leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(g.click(path));
        ASSERT_TRUE(g.shown("/Bonus/Break"));
        if (closeEarly) {
            g.seconds(2);
            ASSERT_TRUE(g.click("/Bonus/Break/Panel/Close"));
        } else {
            g.seconds(5.1f);
        }
        EXPECT_FALSE(g.shown("/Bonus/Break"));
    }
};

TEST_F(Store, AFreshInstallOwnsTheFirstApeAndHasNoCoins) {
    ape::LogCapture log;
    open();
    EXPECT_EQ(g.storedInt("Item0"), 1);
    // Asks for the key itself, since a stored 0 and a missing key can read alike: opening the
    // store writes a 0 for an ape not yet bought.
    EXPECT_TRUE(g.world.store().hasKey("Item1"));
    EXPECT_EQ(g.storedInt("Item1"), 0);
    EXPECT_TRUE(log.contains("is already Bought Item0"));
    EXPECT_TRUE(log.contains("Created new prefs for Item2"));
    EXPECT_EQ(g.text("/Store/Coins/Count"), "0");
    EXPECT_EQ(g.text("/Store/Info/Name"), "Bobo");
    EXPECT_TRUE(g.shown("/Store/Play"));
    EXPECT_FALSE(g.shown("/Store/Buy"));
    EXPECT_FALSE(g.shown("/Store/Info/Price"));
    EXPECT_EQ(shownApe(), "Bobo");
    EXPECT_EQ(game::process::CharacterSelection.characterID, 0);
    EXPECT_EQ(game::process::gameplay.count, 0);
}

TEST_F(Store, BrowsesThreeApesOneAtATimeAndStopsAtBothEnds) {
    open();
    // Prev on the first ape must do nothing, rather than wrap round to the last.
    ASSERT_TRUE(g.click("/Store/Prev"));
    EXPECT_EQ(shownApe(), "Bobo");
    EXPECT_EQ(game::process::gameplay.count, 0);
    ape::LogCapture log;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(g.click("/Store/Next"));
    // Three clicks but only two moves: the third is made on the last ape and must not even log a
    // change of count.
    EXPECT_EQ(log.count("Count : "), 2u);
    EXPECT_EQ(shownApe(), "Sunny");
    EXPECT_EQ(game::process::gameplay.count, 2);
    EXPECT_EQ(g.text("/Store/Info/Price"), "1000 coins");
    EXPECT_TRUE(g.shown("/Store/Buy"));
    EXPECT_FALSE(g.shown("/Store/Play"));
    ASSERT_TRUE(g.click("/Store/Prev"));
    EXPECT_EQ(shownApe(), "Ash");
    EXPECT_EQ(game::process::gameplay.count, 1);
}

// The index is both the number of clicks on Next and the number in the ItemN key; left is what
// remains of the coins afterwards.
struct BuyCase {
    int coins, index;
    bool bought;
    int left;
};
class Buying : public Store, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buying, TakesThePriceOnlyWhenTheCoinsCoverIt) {
    const BuyCase c = GetParam();
    g.world.store().setInt(keys::TotalScore, c.coins);
    open();
    for (int i = 0; i < c.index; ++i)
        ASSERT_TRUE(g.click("/Store/Next"));
    ASSERT_TRUE(g.click("/Store/Buy"));
    std::string key = "Item" + std::to_string(c.index);
    EXPECT_EQ(g.storedInt(key), c.bought ? 1 : 0);
    EXPECT_EQ(g.coins(), c.left);
    EXPECT_EQ(g.text("/Store/Coins/Count"), std::to_string(c.left));
    EXPECT_EQ(g.shown("/Store/Play"), c.bought);
    // One click on Buy ends in one of two states: Play is offered, or the refusal panel is up.
    EXPECT_EQ(g.shown("/Store/FailedBuy"), !c.bought);
    if (!c.bought) {
        EXPECT_EQ(g.text("/Store/FailedBuy/Panel/Text"), kNotEnough);
        // The refusal panel offers a break for the ape on show, so the buttons that would change
        // the ape or buy again are hidden until OK.
        EXPECT_FALSE(g.shown("/Store/Buy"));
        EXPECT_FALSE(g.shown("/Store/Next"));
        EXPECT_FALSE(g.shown("/Store/Prev"));
        ASSERT_TRUE(g.click("/Store/FailedBuy/Panel/OK"));
        EXPECT_TRUE(g.shown("/Store/Buy"));
        EXPECT_TRUE(g.shown("/Store/Next"));
        EXPECT_EQ(g.coins(), c.coins);
    }
}

// Item1 costs 500 and Item2 1000. The pair 499 and 500 fixes the edge, where having exactly the
// price is enough, and 1600 - 1000 leaves 600.
INSTANTIATE_TEST_SUITE_P(Cases, Buying,
                         ::testing::Values(BuyCase{0, 1, false, 0}, BuyCase{499, 1, false, 499},
                                           BuyCase{500, 1, true, 0}, BuyCase{1600, 2, true, 600},
                                           BuyCase{999, 2, false, 999}));

TEST_F(Store, ACoinBreakAddsExactly500AndAClosedOneNothing) {
    g.world.store().setInt(keys::TotalScore, 40);
    open();
    bonus("/Store/AddCoins", false);
    // 40 + 500 = 540, added to what was there and not put in its place.
    EXPECT_EQ(g.coins(), 540);
    EXPECT_EQ(g.text("/Store/Coins/Count"), "540");
    bonus("/Store/AddCoins", true);
    EXPECT_EQ(g.coins(), 540);
    EXPECT_FALSE(g.shown("/Store/FailedBuy"));
    // A coin break closed early leaves no coin request behind: the next item break unlocks.
    ASSERT_TRUE(g.click("/Store/Next"));
    ASSERT_TRUE(g.click("/Store/Next"));
    // Item2 costs 1000 and only 540 are there, so Buy is refused, and the refusal panel carries
    // the button for an item break.
    ASSERT_TRUE(g.click("/Store/Buy"));
    bonus("/Store/FailedBuy/Panel/Bonus", false);
    EXPECT_EQ(g.storedInt("Item2"), 1);
    // A leftover coin request would have made this 1040 and left the ape locked.
    EXPECT_EQ(g.coins(), 540);
}

TEST_F(Store, AnItemBreakUnlocksTheShownApeForFreeAndAClosedOneSaysSo) {
    open();
    ASSERT_TRUE(g.click("/Store/Next"));
    // Without coins the purchase is refused, which is the way to the offer of a break.
    ASSERT_TRUE(g.click("/Store/Buy"));
    bonus("/Store/FailedBuy/Panel/Bonus", true);
    EXPECT_TRUE(g.shown("/Store/FailedBuy"));
    EXPECT_EQ(g.text("/Store/FailedBuy/Panel/Text"), kNoVideo);
    EXPECT_EQ(g.storedInt("Item1"), 0);
    // The panel stays open after a closed break, so the player can try again from the same button.
    bonus("/Store/FailedBuy/Panel/Bonus", false);
    EXPECT_EQ(g.storedInt("Item1"), 1);
    // The live item must change along with the stored key, because the screen is not loaded again
    // after the unlock.
    EXPECT_EQ(item("/Items/Jungle/Ash")->status, "YES");
    EXPECT_EQ(g.coins(), 0);
    EXPECT_TRUE(g.shown("/Store/Play"));
    EXPECT_FALSE(g.shown("/Store/Buy"));
    EXPECT_FALSE(g.shown("/Store/FailedBuy"));
}

TEST_F(Store, TheBreakCountsDownInRealTimeEvenWhenTheGameIsPaused) {
    open();
    ASSERT_TRUE(g.click("/Store/AddCoins"));
    // Paused after the break has begun. A countdown in scaled time would stop here and never pay.
    g.world.setTimeScale(0);
    g.seconds(2.05f);
    // After 2.05 s there are 2.95 left, which the dial shows as 3. Another 3.1 s make 5.15, past
    // the end of the break.
    EXPECT_EQ(g.text("/Bonus/Break/Panel/Dial/Count"), "3");
    g.seconds(3.1f);
    EXPECT_EQ(g.coins(), 500);
}

TEST_F(Store, DeveloperKeysAddCoinsAndForgetTheBoughtApes) {
    open();
    // Each press adds 500 coins, so two make the 1000 checked below.
    g.key("E");
    g.key("E");
    EXPECT_EQ(g.coins(), 1000);
    EXPECT_EQ(g.text("/Store/Coins/Count"), "1000");
    ASSERT_TRUE(g.click("/Store/Next"));
    ASSERT_TRUE(g.click("/Store/Buy"));
    EXPECT_EQ(g.storedInt("Item1"), 1);
    ape::LogCapture log;
    // The key removes the entries that hold 1, the free first ape's among them, and sets the coins
    // to 0, including the 500 left after buying Item1.
    g.key("J");
    EXPECT_TRUE(log.contains("Item0 is deleted"));
    EXPECT_TRUE(log.contains("Item1 is deleted"));
    EXPECT_FALSE(log.contains("Item2 is deleted")); // it held 0 and stays
    EXPECT_FALSE(g.world.store().hasKey("Item1"));
    EXPECT_TRUE(g.world.store().hasKey("Item2"));
    EXPECT_EQ(g.coins(), 0);
    EXPECT_EQ(g.text("/Store/Coins/Count"), "0");
    EXPECT_TRUE(g.shown("/Store/Buy"));
}

TEST_F(Store, GarbageInTheStoredKeysIsReportedAndTheStoreStillWorks) {
    ape::SettingsStore& s = g.world.store();
    // Three kinds of bad value: text where a flag belongs, a number outside 0 and 1, and text
    // where a number of coins belongs. Each must be reported with the value found.
    s.setString("Item1", "lots");
    s.setInt("Item2", 7);
    s.setString(keys::TotalScore, "rich");
    ape::LogCapture log;
    open();
    EXPECT_TRUE(log.contains("the stored Item1 holds \"lots\", not 0 or 1; read as not bought"));
    EXPECT_TRUE(log.contains("the stored Item2 holds 7, not 0 or 1; read as not bought"));
    EXPECT_TRUE(log.contains("the stored TotalScore holds \"rich\", not a number of coins; read as 0"));
    EXPECT_EQ(g.storedInt("Item1"), 0);
    EXPECT_EQ(g.text("/Store/Coins/Count"), "0");
    // One press brings the coins from 0 to 500, exactly the price of Item1, so the purchase works
    // only if the bad amount really was read as 0.
    g.key("E");
    ASSERT_TRUE(g.click("/Store/Next"));
    ASSERT_TRUE(g.click("/Store/Buy"));
    EXPECT_EQ(g.storedInt("Item1"), 1);
    EXPECT_EQ(g.coins(), 0);
}

// With 30 coins, taking away a price of -50 would leave 80. The price must count as 0, so that 30
// remain.
TEST_F(Store, ANegativePriceInTheSceneIsReportedAndSoldForNothing) {
    auto& scenes = ape::SceneManager::of(g.world);
    ape::SceneData data;
    std::vector<std::string> errors;
    ape::SceneLoader loader(g.world);
    // Reads the scene file into plain data without building the scene, so one price can be changed
    // in memory while the file stays as it is.
    ASSERT_TRUE(loader.loadSceneFile(*scenes.content().sceneFile("InAppPurchase"), data, errors));
    // Records that the price was really found. If the ape, the behaviour or the field were
    // renamed, the loops would change nothing and the test would no longer try a negative price.
    bool changed = false;
    for (auto& root : data.roots)
        if (root.name == "Items")
            for (auto& family : root.children)
                for (auto& ape : family.children)
                    for (auto& b : ape.behaviours)
                        if (ape.name == "Ash" && b.type == "ItemEntity")
                            for (auto& [field, value] : b.fields)
                                if (field == "price") {
                                    // The loop variable ape does not get in the way of ape::Value,
                                    // since a name before :: is looked up only among namespaces,
                                    // types and templates.
                                    value = ape::Value::of(-50);
                                    changed = true;
                                }
    ASSERT_TRUE(changed);
    g.world.store().setInt(keys::TotalScore, 30);
    ape::LogCapture log;
    ASSERT_TRUE(scenes.loadSceneData(g.world, "InAppPurchase", data));
    EXPECT_TRUE(log.contains("/Items/Jungle/Ash: ItemEntity.price is -50; a price cannot be negative"));
    ASSERT_TRUE(g.click("/Store/Next"));
    ASSERT_TRUE(g.click("/Store/Buy"));
    EXPECT_EQ(g.storedInt("Item1"), 1);
    EXPECT_EQ(g.coins(), 30); // never more coins than before
}

TEST_F(Store, TheSecondBandShowsOnlyItsOwnApesFromTheFirst) {
    open();
    // Two steps in the first band put the count at 2, so the 0 checked after the change of band
    // shows a real return to the start.
    ASSERT_TRUE(g.click("/Store/Next"));
    ASSERT_TRUE(g.click("/Store/Next"));
    ASSERT_TRUE(g.click("/Store/Family"));
    ASSERT_TRUE(g.shown("/Families/Choice"));
    ASSERT_TRUE(g.click("/Families/Choice/Panel/Mountain"));
    EXPECT_FALSE(g.shown("/Families"));
    EXPECT_EQ(shownApe(), "Kong");
    // The ID tells the bands apart, 0 for Jungle and 1 for Mountain, while the count is the place
    // within the band.
    EXPECT_EQ(game::process::CharacterSelection.characterID, 1);
    EXPECT_EQ(game::process::gameplay.count, 0);
    // The item keys run on across the bands: the first holds Item0 to Item2, so Kong is Item3.
    // Like Bobo, he is owned from the start.
    EXPECT_EQ(g.storedInt("Item3"), 1);
    ASSERT_TRUE(g.click("/Store/Next"));
    EXPECT_EQ(shownApe(), "Rusty");
    EXPECT_EQ(g.text("/Store/Info/Price"), "750 coins");
}

TEST_F(Store, EscapeAndTheMenuButtonLeaveForTheMainMenu) {
    open();
    g.key("Escape");
    EXPECT_EQ(g.world.sceneName, "MainMenu");
    open();
    ASSERT_TRUE(g.click("/Store/Back"));
    g.frames(1);
    EXPECT_EQ(g.world.sceneName, "MainMenu");
}

TEST_F(Store, AfterAWonMissionItOpensOnTheModeAndLevelPanel) {
    game::process::gameplay.startCrazyLevel = true;
    // A count left over from the last visit, so that the reset to 0 can be seen.
    game::process::gameplay.count = 2;
    open();
    EXPECT_TRUE(g.shown("/Levels"));
    EXPECT_EQ(game::process::gameplay.count, 0); // the first ape is selected again
    ASSERT_TRUE(g.click("/Levels/Back"));
    EXPECT_FALSE(g.shown("/Levels"));
    EXPECT_TRUE(g.shown("/Store"));
}

TEST_F(Store, PlayOpensTheModesAndCareerGoesThroughLoadingToTheStory) {
    // Starts at 1, so the 0 found after choosing the career must have been written by that button.
    g.world.store().setInt(keys::FreeMode, 1);
    open();
    ASSERT_TRUE(g.click("/Store/Play"));
    EXPECT_TRUE(g.shown("/Levels"));
    EXPECT_FALSE(g.shown("/Store"));
    ape::LogCapture log;
    ASSERT_TRUE(g.click("/Levels/Career"));
    EXPECT_TRUE(log.contains("Career Mode"));
    // This key is how the target is handed over: the mode button writes the scene's name, and the
    // loading scene reads it to know where to go.
    EXPECT_EQ(g.world.store().getString(keys::Scene), "CutScene");
    EXPECT_EQ(g.storedInt("FreeMode"), 0);
    EXPECT_EQ(g.world.sceneName, "Loading");
    EXPECT_TRUE(g.reach("CutScene", 3));
    // Two more frames let the loader finish its work after the change of scene, before its message
    // and its removal are checked.
    g.frames(2);
    EXPECT_TRUE(log.contains("Loading complete"));
    EXPECT_EQ(g.at("/Loader"), nullptr); // the loader went with the load
}

// The mission reached, the word stored for the lock beforehand, and whether the lock should still
// show when the modes open.
struct LockCase {
    int quest;
    const char* lockBefore; // "" for none
    bool locked;
};
class FreeRoam : public Store, public ::testing::WithParamInterface<LockCase> {};

TEST_P(FreeRoam, OpensForGoodOnceTheStoryPassesMissionTen) {
    const LockCase c = GetParam();
    g.world.store().setInt(keys::Quest, c.quest);
    if (*c.lockBefore) g.world.store().setString(keys::FreeModeLock, c.lockBefore);
    open();
    ASSERT_TRUE(g.click("/Store/Play"));
    EXPECT_EQ(g.shown("/Levels/Free/Lock"), c.locked);
    // Opening the modes writes "unlocked" only when free roam is open; while it is locked, the
    // stored word is left as it was.
    EXPECT_EQ(g.world.store().getString(keys::FreeModeLock), c.locked ? c.lockBefore : "unlocked");
}

// Mission 10 is still locked and 11 opens, which fixes the edge. At mission 3 the stored
// "unlocked" is enough by itself, while "open" is not the expected word and counts for nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FreeRoam,
                         ::testing::Values(LockCase{10, "", true}, LockCase{11, "", false},
                                           LockCase{3, "unlocked", false}, LockCase{0, "open", true}));

// Mission 10 is the last one at which the lock still shows, so here only the break can open free
// roam.
TEST_F(Store, TheLockLeadsToTheOfferAndABreakOpensFreeRoamForThisVisit) {
    g.world.store().setInt(keys::Quest, 10);
    open();
    ASSERT_TRUE(g.click("/Store/Play"));
    // The lock lies over the free-roam button and takes its clicks.
    auto* hit = ape::UiEventSystem::of(g.world).hit(
        g.world, g.at("/Levels/Free")->get<ape::RectTransform>()->screenRect().centre());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->path(), "/Levels/Free/Lock");
    ASSERT_TRUE(g.click("/Levels/Free/Lock"));
    EXPECT_TRUE(g.shown("/Levels/FreeOffer"));
    EXPECT_EQ(g.world.sceneName, "InAppPurchase");
    // A break closed early must leave both the lock and the offer in place, so the next line can
    // try again from the same button.
    bonus("/Levels/FreeOffer/Panel/Try", true);
    EXPECT_TRUE(g.shown("/Levels/Free/Lock"));
    bonus("/Levels/FreeOffer/Panel/Try", false);
    EXPECT_FALSE(g.shown("/Levels/FreeOffer"));
    EXPECT_FALSE(g.shown("/Levels/Free/Lock"));
    // Nothing is stored, which is what limits the unlock to this visit; reaching mission 11 would
    // store it for good.
    EXPECT_FALSE(g.world.store().hasKey(keys::FreeModeLock));
    ape::LogCapture log;
    // The same button as before, but with the lock gone the click now reaches it. Free roam stores
    // MainScene and FreeMode 1, where the career stores CutScene and 0.
    ASSERT_TRUE(g.click("/Levels/Free"));
    EXPECT_TRUE(log.contains("Free Mode"));
    EXPECT_EQ(g.world.store().getString(keys::Scene), "MainScene");
    EXPECT_EQ(g.storedInt("FreeMode"), 1);
    EXPECT_EQ(g.world.sceneName, "Loading");
}

TEST_F(Store, TheLevelScreenStartsAReachedMissionAndRefusesALockedOne) {
    g.world.store().setInt(keys::SavedQuest, 3);
    g.world.store().setInt(keys::Quest, 3);
    // Starts at 1 so that the switch back to career play can be seen once a mission is chosen.
    g.world.store().setInt(keys::FreeMode, 1);
    open();
    ASSERT_TRUE(g.click("/Store/Play"));
    // With mission 3 reached, levels 0 to 3 are open and 4 to 15 show the lock.
    for (int i = 0; i < 16; ++i) {
        auto* img = g.at("/Levels/Grid/Level" + std::to_string(i))->get<ape::Image>();
        EXPECT_EQ(img->sprite, i <= 3 ? "level" : "lock") << i;
    }
    ape::LogCapture log;
    // The first level beyond the reached one. The click must raise the notice and change neither
    // the mission nor the scene.
    ASSERT_TRUE(g.click("/Levels/Grid/Level4"));
    EXPECT_TRUE(log.contains("Level locked"));
    EXPECT_TRUE(g.shown("/Levels/Notice"));
    EXPECT_EQ(g.storedInt("Quest"), 3);
    EXPECT_EQ(g.world.sceneName, "InAppPurchase");
    ASSERT_TRUE(g.click("/Levels/Grid/Level1"));
    EXPECT_EQ(g.storedInt("Quest"), 1);
    // Quest is the mission to play now and SavedQuest the furthest reached. Replaying level 1
    // moves the first and must not lower the second, or levels 2 and 3 would be lost.
    EXPECT_EQ(g.storedInt("SavedQuest"), 3);
    EXPECT_EQ(g.storedInt("FreeMode"), 0);
    EXPECT_EQ(g.world.store().getString(keys::Scene), "CutScene");
    EXPECT_EQ(g.world.sceneName, "Loading");
}

// ---- The loading scene

struct TargetCase {
    const char* stored; // nullptr: nothing stored
    const char* reached;
    const char* logged; // "" for no complaint
};
class LoadingTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(LoadingTarget, GoesWhereSceneSaysAndHomeWhenItNamesNothingLoadable) {
    const TargetCase c = GetParam();
    menutest::Game g;
    // With nullptr the key stays absent, which the loading scene reports in words of its own,
    // different from those for a name it cannot use.
    if (c.stored) g.world.store().setString(keys::Scene, c.stored);
    ape::LogCapture log;
    ASSERT_TRUE(g.load("Loading"));
    g.seconds(0.5f);
    EXPECT_EQ(g.world.sceneName, "Loading"); // a moment on screen first
    EXPECT_TRUE(g.reach(c.reached, 3));
    // A good target must log no complaint. The search includes the colon, so the ordinary "Loading
    // complete" message does not match it.
    if (*c.logged)
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    else
        EXPECT_FALSE(log.contains("Loading:"));
}

// Loading is a real scene but is refused as a target, since going there would only start the same
// wait again.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingTarget,
    ::testing::Values(
        TargetCase{"CutScene", "CutScene", ""}, TargetCase{"InAppPurchase", "InAppPurchase", ""},
        TargetCase{nullptr, "MainMenu", "Loading: nothing stored under \"Scene\"; going to MainMenu"},
        TargetCase{"Nowhere", "MainMenu", "Loading: \"Nowhere\" stored under \"Scene\" is not a scene"},
        TargetCase{"Loading", "MainMenu", "Loading: \"Loading\" stored under \"Scene\" is not a scene"}));

TEST(Loading, TheBarFollowsTheLoadAndShowsFullFrom85PerCent) {
    menutest::Game g;
    g.world.store().setString(keys::Scene, "CutScene");
    // At sixty frames a second this stretches the load over more than three seconds, so the bar
    // passes through its middle values one frame at a time.
    ape::SceneManager::of(g.world).asyncFrames = 200; // a slow load, to watch the bar
    ASSERT_TRUE(g.load("Loading"));
    auto* bar = g.at("/Loader/View/Bar/Fill")->get<ape::Image>();
    // The loading scene stays up for a moment before it starts the load, so after 0.8 s the bar
    // must still be empty.
    g.seconds(0.8f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0);
    bool sawMiddle = false, sawFull = false;
    while (g.world.sceneName == "Loading") {
        g.world.frame();
        // The frame just run may have replaced the scene, and the bar belongs to the old one.
        // Leaving here keeps the pointer from being read after its scene has gone.
        if (g.world.sceneName != "Loading") break;
        float f = bar->fillAmount;
        // The bar follows the progress up to 0.85 and then jumps to 1, so a value between the two,
        // such as 0.9, is an error.
        EXPECT_TRUE(f <= 0.85f + 1e-4f || f == 1.0f) << f;
        sawMiddle = sawMiddle || (f > 0.4f && f < 0.6f);
        sawFull = sawFull || f == 1.0f;
    }
    // The check in the loop would also pass for a bar that stood at 0 to the end; these two flags
    // prove that it moved through the middle and was seen full before the scene changed.
    EXPECT_TRUE(sawMiddle);
    EXPECT_TRUE(sawFull);
    EXPECT_EQ(g.world.sceneName, "CutScene");
}

} // namespace
