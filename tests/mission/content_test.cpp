// The mission flow's draft scene content, loaded as a scene and played through its own buttons:
// the tutorial into quest 0, a won quest stored by the next button, a time-up, free mode, the end
// of the quest table, and the pause window's buttons. Also checks the quest table against the
// objects the scene holds.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "platform/anim/animator.hpp"
#include "platform/camera/camera.hpp"
#include "platform/log/log.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

#include <gtest/gtest.h>

#include <set>

#ifndef MISSION_DRAFT
#error "MISSION_DRAFT names the draft scene file (with its stand-ins)"
#endif

using namespace missiontest;
namespace keys = game::keys;

namespace {

// Each test fills the store first, then calls load() or startAt(), and after that works through
// scene paths such as "/Popups/InfoBox". The manager pointer is null until the scene has loaded.
struct Draft : ::testing::Test {
    ape::World w;
    void SetUp() override {
        // State held for the whole process would otherwise carry over from one test to the next.
        game::process::resetAll();
        // A plain w.frame() then advances the same sixtieth of a second as the frames of
        // runSeconds.
        w.setHeadlessFrameTime(1.0f / 60.0f);
        // Buttons that leave the mission need scenes to go to. The stubs supply them, so the tests
        // can check the scene's name after the change.
        openSceneStubs(w);
    }
    // Loads the draft as the game scene; the store is set up before.
    void load() {
        // The file is read, then validated, then loaded, and the first error of the step that
        // failed goes into the test's message.
        ape::SceneLoader loader(w);
        ape::SceneData data;
        std::vector<std::string> errors;
        ASSERT_TRUE(loader.loadSceneFile(MISSION_DRAFT, data, errors))
            << (errors.empty() ? "" : errors.front());
        ASSERT_TRUE(loader.validate(data, errors)) << (errors.empty() ? "" : errors.front());
        // The draft runs under the game scene's own name, which the restart button later puts into
        // the store.
        ASSERT_TRUE(ape::SceneManager::of(w).loadSceneData(w, "MainScene", data))
            << ape::SceneManager::of(w).errors().front();
        qm = w.findFirst<game::QuestManager>();
        ASSERT_NE(qm, nullptr);
    }
    // A missing path is recorded as a test failure but still returns null, so the helpers below
    // check for null before they use the object.
    ape::GameObject* at(const std::string& path) const {
        ape::GameObject* o = w.findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // The click goes through the UI event system instead of calling the handler. It can therefore
    // be refused, as InfoBoxOk is during its first two seconds, and false also covers a missing
    // object or button.
    bool click(const std::string& path) {
        ape::GameObject* o = at(path);
        ape::Button* b = o ? o->get<ape::Button>() : nullptr;
        return b && ape::UiEventSystem::of(w).click(*b);
    }
    // The search takes in inactive children, so a closed panel can be read too. The path may name
    // the panel or the text object itself.
    std::string text(const std::string& path) const {
        ape::GameObject* o = at(path);
        auto* t = o ? o->getInChildren<ape::Text>(true) : nullptr;
        return t ? t->text : "<no text>";
    }
    // The parents count as well: a panel that is switched on under a hidden parent is not shown.
    bool shown(const std::string& path) const {
        ape::GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // The key is let go after one frame, so later frames don't see it held.
    void pressL() {
        w.input().setKey("L", true);
        w.frame();
        w.input().setKey("L", false);
    }
    // A stored Tutorial of 0 skips the tutorial pages, so the stored quest starts directly. Both
    // values must be in the store before the load.
    void startAt(int quest) {
        w.store().setInt(keys::Tutorial, 0);
        w.store().setInt(keys::Quest, quest);
        load();
    }
    game::QuestManager* qm = nullptr;
};

TEST_F(Draft, AFreshStoreGoesThroughTheTutorialIntoQuest0AndItsCountdown) {
    load();
    // Each OK closes its page and opens the next. The quest may start only after the fourth, so
    // startQuest is checked on every page before the click.
    for (int page = 0; page < 4; ++page) {
        std::string p = "/Popups/TutorialPanel/Page" + std::to_string(page);
        ASSERT_TRUE(shown(p)) << page;
        EXPECT_FALSE(text(p).empty());
        EXPECT_FALSE(qm->startQuest);
        ASSERT_TRUE(click(p + "/OK")) << page;
    }
    EXPECT_FALSE(shown("/Popups/TutorialPanel"));
    EXPECT_TRUE(qm->startQuest);
    EXPECT_EQ(qm->questId, 0);
    EXPECT_EQ(text("/Popups/NotifyPanel"), "Poor villagers are effecting by various disease ");
    // Twelve seconds take in the opening scenes of quest 0, after which the info box is open but
    // its OK does not accept clicks yet.
    runSeconds(w, 12);
    ASSERT_TRUE(shown("/Popups/InfoBox"));
    EXPECT_EQ(text("/Popups/InfoBox/Text"), qm->questTable()->allQuests[0].statement);
    EXPECT_FALSE(click("/Popups/InfoBox/InfoBoxOk")); // not before 2 seconds
    runSeconds(w, 2);
    ASSERT_TRUE(click("/Popups/InfoBox/InfoBoxOk"));
    auto* timer = at("/HUD/TimerPanel")->get<game::TimerMission>();
    EXPECT_TRUE(timer->timerIsRunning);
    EXPECT_EQ(timer->timeRemaining, 120);
    // The label is written during a frame, so one has to run before the 120 seconds can be read as
    // 02:00.
    w.frame();
    EXPECT_EQ(text("/HUD/TimerPanel/Text"), "02:00");
    EXPECT_TRUE(shown("/HUD"));
}

TEST_F(Draft, KeyLWinsAndTheNextButtonStoresProgressAndGoesToTheStore) {
    // The win adds 500 to this total, giving 3000. After the next button the total is 1000, the
    // same value a watched skip leaves.
    w.store().setInt(keys::TotalScore, 2500);
    startAt(2);
    pressL();
    EXPECT_EQ(w.store().getInt(keys::TotalScore), 3000);
    // The success box opens only after the celebration. It then stops the game time, so its button
    // has to work with a time scale of 0.
    runSeconds(w, 6);
    ASSERT_TRUE(shown("/Popups/SuccessBox"));
    EXPECT_EQ(w.time().timeScale, 0.0f);
    ASSERT_TRUE(click("/Popups/SuccessBox/Next"));
    w.frame();
    EXPECT_EQ(w.store().getInt(keys::Quest), 3);
    EXPECT_EQ(w.store().getInt(keys::SavedQuest), 3);
    EXPECT_EQ(w.store().getInt(keys::TotalScore), 1000);
    EXPECT_EQ(w.sceneName, "InAppPurchase");
}

TEST_F(Draft, ATimeUpRestartsTheQuestWithFullAmounts) {
    startAt(1);
    // This covers the lead-in of quest 1 and the two seconds in which OK refuses clicks. Quest 6
    // has a longer lead-in, which is why its tests wait 9.1 seconds.
    runSeconds(w, 6.1f);
    ASSERT_TRUE(click("/Popups/InfoBox/InfoBoxOk"));
    // Amount holds what is still to do for each target. Eating one of three pieces leaves 2, which
    // gives the restart something to restore.
    qm->consumed("Meat");
    ASSERT_EQ(qm->Amount, std::vector<int>{2});
    auto* timer = at("/HUD/TimerPanel")->get<game::TimerMission>();
    EXPECT_EQ(timer->timeRemaining, 200);
    // 0.01 is less than one frame of about 0.0167 seconds, so the next frame uses up the time
    // without playing through all 200 seconds.
    timer->timeRemaining = 0.01f;
    w.frame();
    w.frame();
    ASSERT_TRUE(shown("/Popups/FaildPopUp"));
    EXPECT_EQ(text("/Popups/GameOverPanel"), "TIME UP !");
    EXPECT_EQ(w.time().timeScale, 0.0f);
    // Retry restarts the quest within the loaded scene, so the same manager is checked afterwards.
    // The time scale has to return to 1 first, or the waits below would not move the quest on.
    ASSERT_TRUE(click("/Popups/FaildPopUp/Retry"));
    EXPECT_FALSE(shown("/Popups/FaildPopUp"));
    EXPECT_EQ(w.time().timeScale, 1.0f);
    runSeconds(w, 3);
    EXPECT_EQ(qm->questId, 1);
    EXPECT_EQ(qm->Amount, std::vector<int>{3});
    runSeconds(w, 4);
    EXPECT_TRUE(shown("/Popups/InfoBox"));
}

TEST_F(Draft, FreeModeAlwaysPlaysQuest11) {
    // Free mode wins over the stored quest: 4 is in the store, yet quest 11 and its enemy group
    // zone12enemies are used.
    w.store().setInt(keys::FreeMode, 1);
    startAt(4);
    EXPECT_EQ(qm->questId, 11);
    EXPECT_TRUE(shown("/Enemies/zone12enemies"));
    runSeconds(w, 4);
    EXPECT_EQ(text("/Popups/InfoBox/Text"), qm->questTable()->allQuests[11].statement);
}

TEST_F(Draft, PastTheTableTheGameIsCompleted) {
    // The table has 19 quests with ids 0 to 18, so 19 is the first id past its end. The closing
    // message changes once within three seconds.
    startAt(19);
    EXPECT_EQ(text("/Popups/GameOverPanel"), "Game Completed !");
    runSeconds(w, 3);
    EXPECT_EQ(text("/Popups/GameOverPanel"), "FROM NOW, HORSE RULES !");
    EXPECT_FALSE(shown("/HUD/TargetPanel"));
}

TEST_F(Draft, PauseResumeRestartAndHomeButtons) {
    startAt(6);
    runSeconds(w, 9.1f);
    ASSERT_TRUE(click("/Popups/InfoBox/InfoBoxOk"));
    ASSERT_TRUE(click("/HUD/PauseButton"));
    EXPECT_EQ(w.time().timeScale, 0.0f);
    ASSERT_TRUE(shown("/Popups/PauseWindow"));
    ASSERT_TRUE(click("/Popups/PauseWindow/Resume"));
    EXPECT_EQ(w.time().timeScale, 1.0f);
    EXPECT_FALSE(shown("/Popups/PauseWindow"));
    EXPECT_TRUE(shown("/HUD"));
    // Resume closed the window, so the game has to be paused a second time to reach Home. Leaving
    // this way keeps quest 6 stored.
    ASSERT_TRUE(click("/HUD/PauseButton"));
    ASSERT_TRUE(click("/Popups/PauseWindow/Home"));
    w.frame();
    EXPECT_EQ(w.store().getInt(keys::Quest), 6);
    EXPECT_EQ(w.sceneName, "MainMenu");
}

TEST_F(Draft, RestartStoresTheGameSceneAndLoadsTheLoader) {
    startAt(6);
    runSeconds(w, 9.1f);
    ASSERT_TRUE(click("/Popups/InfoBox/InfoBoxOk"));
    ASSERT_TRUE(click("/HUD/PauseButton"));
    ASSERT_TRUE(click("/Popups/PauseWindow/Restart"));
    w.frame();
    // Restart does not load the game scene directly. It leaves the name in the store under Scene
    // and goes to the Loading scene.
    EXPECT_EQ(w.store().getString(keys::Scene), "MainScene");
    EXPECT_EQ(w.sceneName, "Loading");
}

TEST_F(Draft, EverySecondFailureOffersTheSkipAndAWatchedSkipPasses) {
    startAt(5);
    // The manager is failed directly, without playing. The first failure ends in the plain failed
    // box and the second in the skip offer, each within two seconds.
    qm->GameOver();
    runSeconds(w, 2);
    ASSERT_TRUE(shown("/Popups/FailedBox"));
    qm->GameOver();
    runSeconds(w, 2);
    ASSERT_TRUE(shown("/Popups/SkipPanel"));
    ASSERT_TRUE(click("/Popups/SkipPanel/Skip"));
    w.frame();
    // A watched skip counts as a pass: quest 5 moves on to 6 and the way leads to the store, as
    // after a win.
    EXPECT_EQ(w.store().getInt(keys::video), 1);
    EXPECT_EQ(w.store().getInt(keys::Quest), 6);
    EXPECT_EQ(w.store().getInt(keys::TotalScore), 1000);
    EXPECT_EQ(w.sceneName, "InAppPurchase");
}

// Objects named `name` under `root`, inactive ones included.
int countNamed(const ape::GameObject* root, const std::string& name) {
    // A null root counts as 0, so a quest without an enemy group can be passed in directly.
    // Otherwise the root itself is counted along with everything below it.
    if (!root) return 0;
    int n = root->name == name ? 1 : 0;
    for (auto& c : root->childList())
        n += countNamed(c.get(), name);
    return n;
}

TEST_F(Draft, TheQuestTableNamesWhatTheReportersSendAndTheSceneHolds) {
    startAt(6);
    const auto& table = qm->questTable()->allQuests;
    ASSERT_EQ(table.size(), 19u);
    // A quest's id is its index in the table. Both lookups matter here, and at(0) throws for a
    // quest with no targets instead of reading past the end.
    auto firstTarget = [&](int id) { return table[static_cast<std::size_t>(id)].targets.at(0).target; };
    EXPECT_EQ(firstTarget(1), "Meat");
    EXPECT_EQ(firstTarget(3), "Apple");
    EXPECT_EQ(firstTarget(12), "Apple");
    EXPECT_EQ(firstTarget(4), "Log");
    EXPECT_EQ(firstTarget(14), "Jail");
    EXPECT_EQ(firstTarget(10), "Destination");
    // Names the reporters send themselves rather than an object's name.
    const std::set<std::string> sentByCode{"Meat", "Apple", "Log", "Jail", "Food", "Victim"};
    for (int id = 0; id < 19; ++id) {
        const game::AllQuests& q = table[static_cast<std::size_t>(id)];
        EXPECT_FALSE(q.statement.empty()) << id;
        ASSERT_FALSE(q.targets.empty()) << id;
        ape::GameObject* group = qm->enemyGroupFor(id);
        for (const game::Kill& k : q.targets) {
            EXPECT_GT(k.amount, 0) << id;
            // No object has to carry these names. The object for "Jail", for instance, is called
            // JailCage in the scene.
            if (sentByCode.count(k.target)) continue;
            // A killed or reached target is an object of the quest's group, or of the scene.
            int inGroup = countNamed(group, k.target);
            int anywhere = 0;
            for (auto& r : w.roots())
                anywhere += countNamed(r.get(), k.target);
            // The whole scene counts only when the group holds no such object. With 3 needed, 1 in
            // the group and 5 in the scene, the 1 is compared and the check fails.
            EXPECT_GE(inGroup > 0 ? inGroup : anywhere, k.amount) << "quest " << id << " target " << k.target;
        }
    }
    // Meat and apples to eat, logs to pick up and the jail lie in their quests' groups.
    EXPECT_GE(countNamed(qm->enemyGroupFor(1), "Meat"), 3);
    // Quest 3 is checked by the number of direct children, so what its objects are called does not
    // matter here.
    EXPECT_GE(static_cast<int>(qm->enemyGroupFor(3)->childCount()), 5);
    EXPECT_GE(countNamed(qm->enemyGroupFor(4), "Log"), 3);
    EXPECT_EQ(countNamed(qm->enemyGroupFor(14), "JailCage"), 1);
}

TEST_F(Draft, TheSceneHasEveryPartTheManagerNeeds) {
    startAt(6);
    EXPECT_GE(qm->zonePositions.size(), 11u);
    EXPECT_GE(qm->points.size(), 5u);
    EXPECT_GE(qm->randomObjects.size(), 3u);
    EXPECT_GE(qm->players.size(), 3u);
    EXPECT_GE(qm->arrow.size(), 3u);
    for (auto& r : qm->zonePositions)
        EXPECT_TRUE(r);
    // The camera is looked for on the first child, so the order of the children in these groups is
    // part of the scene's contract.
    for (int id : {2, 4, 6}) {
        ape::GameObject* g = qm->enemyGroupFor(id);
        ASSERT_TRUE(g && g->childCount() > 0) << id;
        EXPECT_TRUE(g->child(0)->get<ape::Camera>()) << "the extra camera of quest " << id;
    }
    // Quest ids count from 0 and the groups from 1, so id 4 gives the fifth group. Its second
    // child must have a child of its own.
    ape::GameObject* g5 = qm->enemyGroupFor(4);
    ASSERT_GE(g5->childCount(), 3u);
    EXPECT_GE(g5->child(1)->childCount(), 1u);
    auto* cut = qm->CutSceneCam->get<game::CutsceneManager>();
    ASSERT_NE(cut, nullptr);
    EXPECT_GE(cut->scene.size(), 15u);
    for (auto& e : cut->scene)
        EXPECT_TRUE(e.actor && e.initialPoint);
    // Both clips are looked up by name, so renaming one in the scene fails here.
    auto* anim = qm->gameOverPanel->get<ape::Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->hasClip("GameOver_Open"));
    EXPECT_TRUE(anim->hasClip("GameOver_Close"));
    EXPECT_GE(at("/Popups/TutorialPanel")->childCount(), 3u);
    EXPECT_EQ(qm->selector()->squad1Models.size(), 3u);
}

} // namespace
