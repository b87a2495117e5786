/*
 * Runs a mission from set-up to outcome. getQuest places the player, shows one enemy group, copies
 * the targets and starts the cutscene; the info box follows, and StartOk hands over control and
 * starts any countdown. Reports from the game lower the counts in Amount, and onUpdate starts the
 * success routine once they are all zero, while GameOver leads to the failure panels. The steps
 * share questId, the parallel lists target and Amount, and the world's time scale, which panels
 * set to 0 and their closing buttons must set back to 1.
 */
#include "game/mission/quest_manager.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/common/scene_calls.hpp"
#include "game/menus/career.hpp"
#include "game/mission/outside.hpp"
#include "game/mission/quests.hpp"
#include "game/mission/side_quests.hpp"
#include "game/mission/timer_mission.hpp"
#include "game/player/dogsactive.hpp"
#include "game/player/player_switching.hpp"
#include "game/story/cutscenes.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"

#include <array>

namespace game {

namespace {

// Where each quest id starts: the index into zonePositions (-1: nobody moves) and whether the
// player takes the point's rotation too.
struct StartPoint {
    int index;
    bool turned;
};
// The position in the table is the quest id. Quest 11 uses zonePositions[10] and keeps the
// player's own rotation; quest 1 uses zonePositions[4] with its rotation; quests 15 to 18 leave
// the player where it is.
constexpr std::array<StartPoint, 19> startPoints{{{0, true},
                                                  {4, true},
                                                  {2, true},
                                                  {3, true},
                                                  {1, true},
                                                  {5, true},
                                                  {6, true},
                                                  {7, true},
                                                  {8, true},
                                                  {4, true},
                                                  {4, true},
                                                  {10, false},
                                                  {7, false},
                                                  {7, false},
                                                  {2, false},
                                                  {-1, false},
                                                  {-1, false},
                                                  {-1, false},
                                                  {-1, false}}};

ape::GameObject* at(const std::vector<QuestManager::ObjRef>& list, int i) {
    // The test is made on the signed value before the cast, so the table's -1 gives null instead
    // of wrapping to a huge index. A hole in the list also comes back as null, so callers check
    // the result only once.
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

// Countdown seconds started when the player confirms the statement; 0 for untimed quests.
float countdownFor(int id) {
    switch (id) {
    case 0:
    case 8:
        return 120;
    case 5:
    case 9:
        return 180;
    case 1:
        return 200;
    default:
        return 0;
    }
}

} // namespace

// ---- look-ups

ape::GameObject* QuestManager::activePlayer() const {
    return at(players, process::gameplay.count);
}
ape::GameObject* QuestManager::activeArrow() const {
    // The same process-wide index picks the player and its arrow, so the lists players and arrow
    // must keep the same order.
    return at(arrow, process::gameplay.count);
}
Quests* QuestManager::questTable() const {
    return get<Quests>();
}
dogsactive* QuestManager::selector() const {
    return get<dogsactive>();
}

// Groups are shared between quests: 11 and 13 use zone12enemies, while 12, 14 and 16 use
// zone13enemies. Quest 15 has no group and gets null. A new quest id needs a case here, an entry
// in startPoints and, if timed, a case in countdownFor.
ape::GameObject* QuestManager::enemyGroupFor(int id) const {
    switch (id) {
    case 0:
        return zone1enemies;
    case 1:
        return zone2enemies;
    case 2:
        return zone3enemies;
    case 3:
        return zone4enemies;
    case 4:
        return zone5enemies;
    case 5:
        return zone6enemies;
    case 6:
        return zone7enemies;
    case 7:
        return zone8enemies;
    case 8:
        return zone9enemies;
    case 9:
        return zone10enemies;
    case 10:
        return zone11enemies;
    case 11:
        return zone12enemies;
    case 12:
        return zone13enemies;
    case 13:
        return zone12enemies;
    case 14:
        return zone13enemies;
    case 16:
        return zone13enemies;
    case 17:
        return zone14enemies;
    case 18:
        return freeQuestenemies;
    default:
        return nullptr;
    }
}

// ---- creation

void QuestManager::onEnable() {
    questManager = this;
    controlEventHandler = ape::seamOn<LegPushEvents>(&gameObject());
    hudEventHandler = ape::seamOn<HudEventTexts>(&gameObject());
}

void QuestManager::onCreate() {
    instanc = this;
    fx::setText(timerLabel, "00:" + fx::number(timerCount));
    // This lookup may find nothing this early, so showEat repeats it when the pointer is still
    // null.
    if (auto* dogs = selector()) playerController_ = outside::playerController(dogs->germanshepherds);
    fx::setLandscapeLeft(world());
    celebrate = false;
    death = false;
    fx::show(TargetPoint, false);
    fx::show(CutSceneCam, false);
    questProgress_ = world().findFirst<QuestProgress>();
    // A QuestProgress anywhere in the world is preferred; the one on this object is the fallback.
    // It may stay null, and the success routine checks for that.
    if (!questProgress_) questProgress_ = get<QuestProgress>();
    fx::show(zone1enemies, false);
    fx::show(zone2enemies, false);
    // The presence of the key decides, not its value. Without it the tutorial runs and this method
    // does not load a quest, which is why the first two enemy groups are hidden above rather than
    // left to getQuest.
    if (store().hasKey(keys::Tutorial)) {
        getQuest(store().getInt(keys::Quest));
    } else {
        if (auto* tutorials = get<Tutorials>()) tutorials->tutorialOk();
        if (auto* dogs = selector()) fx::show(dogs->cams, true);
    }
}

// ---- quest start-up

void QuestManager::getQuest(int id) {
    // Free mode replaces the id before it is stored, so the start point, enemies, countdown and
    // outcome all follow quest 11. A request for quest 3 then starts at zonePositions[10] with
    // zone12enemies.
    if (store().getInt(keys::FreeMode) == 1) id = 11;
    questId = id;
    Quests* table = questTable();
    // A missing table makes loaded false through the short circuit, so the block under loaded
    // further down can use table without a null check.
    bool loaded = table && table->setQuest(id);
    if (!table) ape::log(ape::redText("QuestManager on " + gameObject().name + ": no Quests on this object"));

    // Every group is switched off before the chosen one is switched on. getQuest can run again in
    // the same scene, as TimeUpRoutine does, and the group of an earlier quest must not stay
    // visible.
    for (ape::GameObject* group :
         {zone1enemies.get(), zone2enemies.get(), zone3enemies.get(), zone4enemies.get(), zone5enemies.get(),
          zone6enemies.get(), zone7enemies.get(), zone8enemies.get(), zone9enemies.get(), zone10enemies.get(),
          zone11enemies.get(), zone12enemies.get(), zone13enemies.get(), zone14enemies.get(),
          freeQuestenemies.get()})
        fx::show(group, false);
    fx::show(activeArrow(), false);
    outside::setHungerAndThirst(activePlayer(), 100, 100);

    fx::show(enemyGroupFor(id), true);
    if (id >= 0 && id < static_cast<int>(startPoints.size())) {
        // Position and rotation are applied separately because quests 11 to 14 take only the
        // position. The log line below is kept for a point that the table names but the scene
        // lacks; an index of -1 is normal and stays silent.
        StartPoint sp = startPoints[static_cast<std::size_t>(id)];
        ape::GameObject* point = at(zonePositions, sp.index);
        if (ape::GameObject* player = activePlayer(); player && point) {
            player->transform.setPosition(point->transform.position());
            if (sp.turned) player->transform.setRotation(point->transform.rotation());
        } else if (sp.index >= 0 && !point) {
            ape::log("QuestManager: no start point ", sp.index, " in zonePositions for quest ", id);
        }
    }
    fx::show(TargetPoint, true);

    dogsactive* dogs = selector();
    auto groupChild = [](ape::GameObject* group, std::size_t i) { return group ? group->child(i) : nullptr; };
    // Each branch prepares what its quest needs and then starts the cutscene with its length: 11
    // seconds for quest 2, 8 for quest 4, 7 for quest 6 and 4 for the others that have one. Quests
    // 2, 4 and 6 also pass the first child of their enemy group as an extra camera, or null when
    // the group is missing.
    switch (id) {
    case 0:
        ape::log("id=0");
        if (auto* opening = get<FirstCutScene>())
            opening->FirstScene();
        else
            FirstLevel(); // no opening in this scene: go straight to the playable start
        break;
    case 2:
        start(waitForCutScene(11, groupChild(zone3enemies, 0)), "waitForCutScene");
        outside::showSubmitText(*this);
        break;
    case 4:
        successType = "normal";
        start(waitForCutScene(8, groupChild(zone5enemies, 0)), "waitForCutScene");
        break;
    case 6:
        start(waitForCutScene(7, groupChild(zone7enemies, 0)), "waitForCutScene");
        break;
    case 3:
        if (dogs) dogs->SetModelAtRunTime(2);
        start(waitForCutScene(4, nullptr), "waitForCutScene");
        break;
    case 7:
        if (auto* switching = get<PlayerSwitching>()) switching->InitialSetting();
        start(waitForCutScene(4, nullptr), "waitForCutScene");
        break;
    case 10:
        // The target marker moves before the cutscene starts. If the spot or the marker is missing
        // it stays where it was and the quest goes on.
        if (ape::GameObject* spot = at(points, 4); spot && TargetPoint)
            TargetPoint->transform.setPosition(spot->transform.position());
        start(waitForCutScene(4, nullptr), "waitForCutScene");
        break;
    case 11:
        start(waitForCutScene(4, nullptr), "waitForCutScene");
        break;
    case 1:
    case 5:
    case 8:
    case 9:
        if (dogs) dogs->SetModelAtRunTime(1);
        fx::show(drivingPanel, true);
        start(waitForCutScene(4, nullptr), "waitForCutScene");
        break;
    default:
        // Ids from 12 upwards bring in the companion and make it follow. Only 12 to 14 get the
        // cutscene, and with it the info box; 15 and above go straight on. Negative ids match
        // nothing here.
        if (id >= 12) {
            fx::show(mate, true);
            fx::show(at(randomObjects, 2), false);
            outside::setFollowing(mate, true);
            if (id <= 14) start(waitForCutScene(4, nullptr), "waitForCutScene");
        }
        break;
    }

    if (loaded) {
        // onUpdate starts checking the counts from here on. target and Amount are parallel: slot i
        // of one belongs to slot i of the other. The shared flag tells count to write each drop
        // back to the table as well. showTargets reads both lists, so it must come after they are
        // filled.
        startQuest = true;
        target = table->targets;
        Amount = table->Amount;
        sharesTableAmounts_ = true;
        showTargets();
    } else {
        // Reached when there is no table or when setQuest refuses the id: the closing message is
        // opened here and GameComplete carries it on.
        fx::setText(gameOverPanel, "Game Completed !");
        fx::playClip(gameOverPanel, "GameOver_Open");
        start(GameComplete(), "GameComplete");
    }
    outside::setPerformance(*this, questId);
}

// The playable start of quest 0, with the same steps that quests 1, 5, 8 and 9 take in getQuest.
// It does not set questId, so getQuest must have run first for the cutscene to get the right id.
void QuestManager::FirstLevel() {
    if (auto* dogs = selector()) dogs->SetModelAtRunTime(1);
    fx::show(drivingPanel, true);
    start(waitForCutScene(4, nullptr), "waitForCutScene");
}

void QuestManager::hideGUI() {
    fx::show(canvas, false);
    fx::setMapEnabled(map, false);
    if (auto* dogs = selector()) dogs->disableComponents();
    fx::show(CFPP, false);
    fx::show(timerPanel, false);
}

void QuestManager::showGUI() {
    // hideGUI disables the player's components without condition, but they come back only on foot;
    // otherwise closing a panel while driving would switch the walking controls on again.
    if (!outside::inVehicleMode(*this))
        if (auto* dogs = selector()) dogs->enableComponents();
    fx::show(canvas, true);
    fx::setMapEnabled(map, true);
    // The touch controls went with the HUD; the timer box comes back only with a countdown.
    fx::show(CFPP, true);
    auto* countdown = timerPanel ? timerPanel->get<TimerMission>() : nullptr;
    // A panel without a TimerMission is shown as it is. One with a timer appears only while the
    // timer runs or is set to run, so untimed quests do not show an empty clock.
    fx::show(timerPanel, !countdown || countdown->timerIsRunning || countdown->runTimer);
}

ape::Routine QuestManager::waitForCutScene(float seconds, ObjRef extraCam) {
    dogsactive* dogs = selector();
    // The tag stays changed for the whole cutscene and info box; StartOk puts "Player" back. Code
    // that looks for the player by tag will not find this object in between.
    if (auto* player = activePlayer()) player->tag = "Dragable";
    if (CutSceneCam) {
        if (auto* cut = CutSceneCam->get<CutsceneManager>()) cut->StartCutscene(questId, seconds, extraCam);
    }
    // The play cameras are off only for the length of the cutscene. The same pointer is used after
    // the wait to bring them back, with actionCam left off.
    if (dogs) fx::show(dogs->cams, false);
    hideGUI();
    co_await ape::waitSeconds(seconds);
    if (dogs) {
        fx::show(dogs->cams, true);
        fx::show(dogs->actionCam, false);
    }
    // The info box comes first, then the hand-over for quest 4. The joystick is hidden last and
    // stays hidden until StartOk shows it, so the player cannot move before confirming.
    showInfoBox();
    AfterCutScene();
    fx::show(joystick, false);
}

void QuestManager::showInfoBox() {
    fx::show(infoBox, true);
    Quests* table = questTable();
    fx::setText(infoBox, table ? table->quest : std::string());
    start(showOk(), "showOk");
}

ape::Routine QuestManager::showOk() {
    // The OK button is held back for two seconds after the text appears, which delays StartOk by
    // at least as long.
    fx::show(infoBoxOk, false);
    co_await ape::waitSeconds(2);
    fx::show(infoBoxOk, true);
}

void QuestManager::AfterCutScene() {
    // Only quest 4 hands control to another character. The usual player, its joysticks and cameras
    // go off, and the second child of zone5enemies takes over.
    if (questId != 4) return;
    dogsactive* dogs = selector();
    if (dogs) {
        fx::show(dogs->joysticks, false);
        fx::show(dogs->germanshepherds, false);
        fx::show(dogs->cams, false);
    }
    ape::GameObject* group = zone5enemies;
    if (!group) return;
    // The children are found by position, so their order in the scene matters: child 2 is hidden,
    // child 1 becomes the controlled character, and that one's first child is followed on the
    // minimap.
    fx::show(group->child(2), false);
    ape::GameObject* controlled = group->child(1);
    if (!controlled) {
        ape::log("QuestManager: zone5enemies has no second child to hand control to");
        return;
    }
    controlled->setActive(true);
    outside::trackOnMinimap(minimap, controlled->child(0));
    if (dogs) dogs->JoystickValueSetting(controlled, 45, 6, true, "settingA");
}

void QuestManager::StartOk() {
    Play_ButtonClickSound();
    fx::show(infoBox, false);
    fx::show(joystick, true);
    if (auto* player = activePlayer()) player->tag = "Player";
    world().setTimeScale(1);
    // Quest 5 gives 180 and quest 1 gives 200; a result of 0 skips the block, so the panel and
    // timer of untimed quests are left alone.
    if (float seconds = countdownFor(questId); seconds > 0) {
        if (timerPanel) {
            timerPanel->setActive(true);
            if (auto* timer = timerPanel->get<TimerMission>()) {
                timer->timeRemaining = seconds;
                // This has to be set before showGUI below, which hides the timer panel unless its
                // timer is marked as running.
                timer->timerIsRunning = true;
            }
        }
    }
    // Quests 2 and 8 open the rating box on top of the start. This undoes the joystick and time
    // scale set above, and RateUsResume restores both when the box is closed.
    if (questId == 2 || questId == 8) {
        fx::show(joystick, false);
        fx::show(rateBox, true);
        world().setTimeScale(0);
    }
    showGUI();
    if (auto* dogs = selector()) dogs->CameraRefresh();
}

// ---- each frame

void QuestManager::onUpdate() {
    // startQuest is the gate: it opens when getQuest has loaded a quest and closes on success, so
    // the success routine is started once per load.
    if (!startQuest) return;
    // A target is done when its count is exactly zero, and count never lowers it further. With
    // amounts 0, 2, 0 the counter reaches 2 of 3 and the quest goes on; when the last one drops to
    // 0 it reaches 3 and the quest ends.
    counter = 0;
    for (int a : Amount)
        if (a == 0) ++counter;
    if (input().getKeyDown("L")) counter = static_cast<int>(target.size());
    // Quests above 15 are not completed here, even with all counts at zero.
    if (counter == static_cast<int>(target.size()) && questId >= 0 && questId <= 15) {
        startQuest = false;
        questSuccessfull();
    }
    counter = 0;
}

// ---- outcomes

void QuestManager::questSuccessfull() {
    // The routine waits a second before showing anything, while the score, the map and the buttons
    // below are dealt with as this method runs.
    start(QuestSuccessRoutine(), "QuestSuccessRoutine");
    UpdateScore();
    fx::setMapEnabled(map, false);
    fx::show(pauseButton, false);
    fx::show(infoButton, false);
    fx::show(activeArrow(), false);
}

void QuestManager::UpdateScore() {
    // The 500 points remain for quests 9 and up. Below 9, hideSuccessStartNext calls
    // questProgression, which replaces the total.
    store().setInt(keys::TotalScore, store().getInt(keys::TotalScore) + 500);
}

ape::Routine QuestManager::QuestSuccessRoutine() {
    fx::show(player1, true);
    fx::show(player2, false);
    succeed = true;
    co_await ape::waitSeconds(1);
    fx::show(timerPanel, false);
    // The success type sets the pace after the first second: "celebrate" takes five more seconds
    // and plays the animation, "normal" takes two, and any other value goes straight to the
    // success box.
    if (successType == "celebrate") {
        if (questProgress_) questProgress_->StartCelebration();
        hideGUI();
        if (dogsactive* dogs = selector(); dogs && dogs->currentModel) {
            // The combo flag is cleared before the success state is played, and the joystick is
            // disabled so that input does not drive the model during the celebration. The state is
            // played only on a model that is active in the scene.
            fx::setAnimatorBool(dogs->currentModel, "Combo1", false);
            dogs->setJoystickEnabled(false);
            if (dogs->currentModel->activeInHierarchy()) fx::playState(dogs->currentModel, "success");
        }
        fx::playOneShot(&gameObject(), successSound, 1);
        co_await ape::waitSeconds(5);
        if (questProgress_) questProgress_->StopCelebration();
    } else if (successType == "normal") {
        hideGUI();
        fx::playOneShot(&gameObject(), successSound, 1);
        co_await ape::waitSeconds(2);
    }
    // The box stops time, so it comes after the last wait of the routine. hideSuccessStartNext
    // starts time again.
    showSuccessBox();
    outside::setHealth(activePlayer(), 200);
}

void QuestManager::showSuccessBox() {
    fx::show(successBox, true);
    world().setTimeScale(0);
}

void QuestManager::hideSuccessStartNext() {
    Play_ButtonClickSound();
    // showSuccessBox left the time scale at 0, and it is restored before another scene is loaded.
    world().setTimeScale(1);
    fx::show(rateBox, false);
    // Quests 0 to 8 store progress on the way out. From 9 on the same scene is loaded, but neither
    // the progress nor the balance is touched.
    if (questId < 9)
        questProgression();
    else
        fx::loadScene(world(), scenes::InAppPurchase);
}

void QuestManager::questProgression() {
    // Moving on replaces the balance, whatever it was.
    store().setInt(keys::TotalScore, 1000);
    fx::show(leavingImage, true);
    // Progress is stored under the quest key with the id just finished. Without a CLProgress on
    // this object the player still moves on, and only the log tells that nothing was stored.
    if (auto* progress = get<CLProgress>())
        progress->updateLevel(std::string(keys::Quest), questId);
    else
        ape::log(
            ape::redText("QuestManager on " + gameObject().name + ": no CLProgress, progress not stored"));
    process::gameplay.startCrazyLevel = true;
    fx::loadScene(world(), scenes::InAppPurchase);
}

void QuestManager::GameOver() {
    // Only this form sets failed. The form with a text sets death alone and puts its message on
    // the panel; both end in the same routine.
    failed = true;
    death = true;
    start(WaitForGameOver(), "WaitForGameOver");
}

void QuestManager::GameOver(std::string argument) {
    death = true;
    fx::setText(gameOverPanel, argument);
    ape::log("Game Over Called");
    start(WaitForGameOver(), "WaitForGameOver");
}

ape::Routine QuestManager::WaitForGameOver() {
    if (failureSound) fx::playOneShot(&gameObject(), failureSound, 1);
    hideGUI();
    co_await ape::waitSeconds(2);
    // Failures alternate between two panels. With the count at 0 the failed box is shown and the
    // count becomes 1; the next failure offers the skip panel and resets it to 0. The count is
    // process-wide, so it does not depend on this object living through a restart.
    if (process::gameplay.skipCount == 1) {
        fx::show(skipPanel, true);
        process::gameplay.skipCount = 0;
    } else {
        fx::show(failedBox, true);
        process::gameplay.skipCount += 1;
    }
}

ape::Routine QuestManager::GameComplete() {
    // Continues the message that getQuest opened: the second line replaces the first after three
    // seconds, and the closing clip plays two seconds later.
    co_await ape::waitSeconds(3);
    fx::show(panel, false);
    fx::setText(gameOverPanel, "FROM NOW, HORSE RULES !");
    co_await ape::waitSeconds(2);
    fx::playClip(gameOverPanel, "GameOver_Close");
    co_await ape::waitSeconds(2);
}

void QuestManager::TimeUp() {
    fx::show(faildPopUp, true);
    fx::show(panelInfoBox, false);
    world().setTimeScale(0);
    fx::show(infoBox, false);
    fx::show(joystick, false);
    pause = true;
    fx::setText(gameOverPanel, "TIME UP !");
    start(TimeUpRoutine(), "TimeUpRoutine");
}

ape::Routine QuestManager::TimeUpRoutine() {
    co_await ape::waitSeconds(2);
    co_await ape::waitSeconds(1);
    pause = false;
    // This value matches neither pivot that setPanel reacts to. It must be set before getQuest,
    // whose showTargets calls setPanel again; with the old pivot the panel would grow and shift a
    // second time.
    pivotPoint = 190.13f;
    getQuest(questId);
}

// ---- reports

std::vector<std::size_t> QuestManager::count(const std::string& targetName) {
    std::vector<std::size_t> dropped;
    // The table is written only after getQuest has copied its amounts; before that the two sets of
    // counts are unrelated.
    Quests* table = sharesTableAmounts_ ? questTable() : nullptr;
    for (std::size_t i = 0; i < target.size() && i < Amount.size(); ++i) {
        // Slots already at zero are passed over, so extra reports cannot push a count below zero
        // and spoil the test for zero in onUpdate.
        if (target[i] != targetName || Amount[i] <= 0) continue;
        Amount[i] -= 1;
        // The table's loaded amounts are the same counts.
        if (table && i < table->Amount.size()) table->Amount[i] = Amount[i];
        dropped.push_back(i);
        // Every kind of report shows on the panel, not only eating: kills and places have rows too.
        showCount(i);
    }
    return dropped;
}

// The first row named after the slot's target shows its count in its first text.
void QuestManager::showCount(std::size_t slot) {
    for (auto& row : animals) {
        if (!row || row->name != target[slot]) continue;
        fx::setText(row, std::to_string(Amount[slot]));
        return;
    }
}

void QuestManager::showTargets() {
    Quests* table = questTable();
    // rows counts the usable rows and so also the target being placed, while i walks the scene's
    // list. With a null first entry, the second entry gets target 0 and nothing is skipped.
    std::size_t rows = 0;
    for (std::size_t i = 0; i < animals.size(); ++i) {
        ape::GameObject* row = animals[i];
        if (!row) continue;
        bool used = rows < target.size();
        row->setActive(used);
        if (!used) continue;
        // The row takes the target's name because showCount later finds it by that name. Renaming
        // rows elsewhere would freeze their numbers.
        row->name = target[rows];
        bool labelled = table && rows < table->labels.size();
        // The table's label is used where there is one; otherwise the raw target name is shown.
        fx::setText(row->findChild("Label"), labelled ? table->labels[rows] : target[rows]);
        fx::setText(row, rows < Amount.size() ? std::to_string(Amount[rows]) : std::string());
        ++rows;
    }
    // No rows, no panel: before a quest loads (the tutorial) it would stand empty.
    fx::show(panel, rows > 0);
    if (rows > 0 && rows < target.size())
        ape::log("QuestManager on ", gameObject().name, ": the target panel has rows for ", rows, " of ",
                 target.size(), " targets");
    setPanel(pivotPoint);
}

// The report methods differ in what they do around count: this one and targetKilled also log the
// name, and targetGoal adds to the score.
void QuestManager::reached(std::string targetName) {
    ape::log(targetName);
    count(targetName);
}

void QuestManager::consumed(std::string targetName) {
    count(targetName);
}

void QuestManager::targetKilled(std::string targetName) {
    ape::log(targetName);
    count(targetName);
}

void QuestManager::targetGoal(std::string targetName) {
    // The score rises once for each slot that was lowered, so a report that matches two open slots
    // adds 2, and one that matches none leaves the score and its text alone.
    for (std::size_t n = count(targetName).size(); n > 0; --n) {
        goalCounter += 1;
        outside::setScoreText(*this, goalCounter);
    }
}

void QuestManager::setArrowDirection(ape::GameObject* position) {
    outside::setArrowTarget(*this, activeArrow(), position);
}

void QuestManager::setPanel(float pivot) {
    float grow = 0;
    // The comparison is exact, so only these two pivots have an effect: -206.67 grows the panel by
    // 125 and -294.03 by 150. All others leave it alone.
    if (pivot == -206.67f)
        grow = 125;
    else if (pivot == -294.03f)
        grow = 150;
    if (grow == 0 || !panel) return;
    fx::growRect(panel, 0, grow);
    ape::Vec3 p = panel->transform.localPosition;
    // The 25 units come off the current position, so each call with a matching pivot moves the
    // panel further. TimeUpRoutine changes the pivot for that reason.
    panel->transform.localPosition = ape::Vec3(p.x, p.y - 25, 0);
}

void QuestManager::enableChild1() {
    fx::show(childHorse1, true);
    outside::setFollowing(childHorse1, true);
}

void QuestManager::enableChild2() {
    fx::show(childHorse2, true);
    outside::setFollowing(childHorse2, true);
}

void QuestManager::startFuriousAttack() {
    outside::showFuriousTargets(activePlayer());
}

// ---- buttons

void QuestManager::Play_ButtonClickSound() {
    if (sound_touch) fx::playOneShot(&gameObject(), sound_touch, 0.7f);
}

void QuestManager::PauseMenu() {
    Play_ButtonClickSound();
    // Works as a toggle. Time already stopped also counts as paused, so with another panel holding
    // the time scale at 0 this takes the closing branch and starts time again.
    if (showWindow || world().time().timeScale == 0) {
        showWindow = false;
        showGUI();
        world().setTimeScale(1);
        pause = false;
        fx::show(pauseWindow, false);
    } else {
        world().setTimeScale(0);
        hideGUI();
        showWindow = true;
        pause = true;
        fx::show(pauseWindow, true);
        // hideGUI has just hidden the other controls; the joystick is switched on after it, so the
        // order of these calls matters.
        fx::show(joystick, true);
    }
}

void QuestManager::Resume() {
    world().setTimeScale(1);
    Play_ButtonClickSound();
    showWindow = false;
    fx::lockCursor(world());
    pause = false;
    fx::show(pauseWindow, false);
}

void QuestManager::RateUs() {
    fx::openURL(world(), "market://details?id=" + fx::packageName());
    // The rating box is shown when the player returns from the store page; RateUsResume closes it
    // and lets time run.
    fx::show(rateBox, true);
}

void QuestManager::RateUsResume() {
    fx::show(rateBox, false);
    world().setTimeScale(1);
    fx::show(joystick, true);
}

void QuestManager::skip() {
    // Only records the setting. The panels change in skipVideoWatched, which moves on, or in
    // skipVideoNotWatched, which leads back to the failed box.
    store().setInt(keys::video, 1);
}

void QuestManager::skipVideoWatched() {
    fx::show(skipPanel, false);
    world().setTimeScale(1);
    // A skipped mission stores progress just as a finished one does, but without the points from
    // UpdateScore.
    questProgression();
}

void QuestManager::skipVideoNotWatched() {
    fx::show(noVideoPanel, true);
    // The skip panel gives way to a notice; CloseNoVideo then shows the failed box, so the player
    // ends where a failure without a skip offer would have led.
    fx::show(skipPanel, false);
}

void QuestManager::CloseNoVideo() {
    fx::show(noVideoPanel, false);
    fx::show(failedBox, true);
}

void QuestManager::Restart() {
    // The target must be stored before the loading scene is requested, the same order that
    // menu::loadThroughLoading keeps.
    store().setString(keys::Scene, scenes::MainScene);
    fx::loadScene(world(), scenes::Loading);
}

void QuestManager::Home() {
    store().setInt(keys::Quest, questId);
    fx::loadScene(world(), scenes::MainMenu);
}

void QuestManager::OpenInfoPanel() {
    // Time stands still while the panel is open. CloseInfoPanel is the counterpart that restarts
    // it and brings the joystick back.
    world().setTimeScale(0);
    fx::show(joystick, false);
    Play_ButtonClickSound();
    fx::show(questInfoPanel, true);
    Quests* table = questTable();
    fx::setText(questInfoPanel, table ? table->quest : std::string());
}

void QuestManager::CloseInfoPanel() {
    world().setTimeScale(1);
    Play_ButtonClickSound();
    fx::show(questInfoPanel, false);
    fx::show(joystick, true);
}

void QuestManager::showEat() {
    if (!playerController_)
        if (auto* dogs = selector()) playerController_ = outside::playerController(dogs->germanshepherds);
    outside::setEats(playerController_, true);
    fx::show(Eat, true);
}

void QuestManager::hideEat() {
    fx::show(Eat, false);
}

bool QuestManager::Eatbar() {
    // Each call uses up a fifth of the bar while more than a fifth is left. Starting from 0.5, two
    // calls return true and leave 0.3 and then 0.1; the third hides the eat control, resets the
    // progress to 1 and returns false.
    if (eatProgress > 0.2f) {
        eatProgress -= 0.2f;
        fx::setFill(EatBAR, eatProgress);
        allowEat = true;
        return true;
    }
    fx::show(Eat, false);
    eatProgress = 1;
    allowEat = false;
    return false;
}

void QuestManager::drink() {
    start(drinkdelay(), "drinkdelay");
}

ape::Routine QuestManager::drinkdelay() {
    dogsactive* dogs = selector();
    // The equipment is shown for two seconds, matching the wait below, during which the vertical
    // speed is 0 and panelInteract is hidden. Change these times together.
    outside::activateEquipmentForTime(activePlayer(), 0, 2, true);
    if (dogs) dogs->setJoystickVerticalSpeed(0);
    outside::playDrinkAnim(dogs ? dogs->germanshepherds.get() : nullptr);
    fx::show(panelInteract, false);
    outside::playDrinkSound(*this, 0.9f);
    co_await ape::waitSeconds(2);
    if (dogs) dogs->setJoystickVerticalSpeed(8);
    // Thirst is filled on the dog that played the animation; the active player is used only when
    // there is no selector on this object.
    outside::fillThirst(dogs ? dogs->germanshepherds.get() : activePlayer(), 100);
    fx::show(panelInteract, true);
}

void QuestManager::changeWeapon() {
    outside::nextWeapon(activePlayer());
}

APE_REGISTER(QuestManager, t) {
    using Q = QuestManager;
    // These strings are what a lookup by name matches, including lookups through byname, so the
    // spelling is part of the contract. A renamed member must keep its registered name unless its
    // users change too.
    t.field("questId", &Q::questId)
        .field("target", &Q::target)
        .field("Amount", &Q::Amount)
        .field("startQuest", &Q::startQuest)
        .field("counter", &Q::counter)
        .field("succeed", &Q::succeed)
        .field("failed", &Q::failed)
        .field("death", &Q::death)
        .field("pause", &Q::pause)
        .field("celebrate", &Q::celebrate)
        .field("successType", &Q::successType)
        .field("players", &Q::players)
        .field("arrow", &Q::arrow)
        .field("zone1enemies", &Q::zone1enemies)
        .field("zone2enemies", &Q::zone2enemies)
        .field("zone3enemies", &Q::zone3enemies)
        .field("zone4enemies", &Q::zone4enemies)
        .field("zone5enemies", &Q::zone5enemies)
        .field("zone6enemies", &Q::zone6enemies)
        .field("zone7enemies", &Q::zone7enemies)
        .field("zone8enemies", &Q::zone8enemies)
        .field("zone9enemies", &Q::zone9enemies)
        .field("zone10enemies", &Q::zone10enemies)
        .field("zone11enemies", &Q::zone11enemies)
        .field("zone12enemies", &Q::zone12enemies)
        .field("zone13enemies", &Q::zone13enemies)
        .field("zone14enemies", &Q::zone14enemies)
        .field("freeQuestenemies", &Q::freeQuestenemies)
        .field("zonePositions", &Q::zonePositions)
        .field("points", &Q::points)
        .field("randomObjects", &Q::randomObjects)
        .field("mate", &Q::mate)
        .field("TargetPoint", &Q::TargetPoint)
        .field("CutSceneCam", &Q::CutSceneCam)
        .field("joystick", &Q::joystick)
        .field("canvas", &Q::canvas)
        .field("map", &Q::map)
        .field("CFPP", &Q::CFPP)
        .field("timerPanel", &Q::timerPanel)
        .field("drivingPanel", &Q::drivingPanel)
        .field("pauseButton", &Q::pauseButton)
        .field("infoButton", &Q::infoButton)
        .field("infoBox", &Q::infoBox)
        .field("infoBoxOk", &Q::infoBoxOk)
        .field("panelInfoBox", &Q::panelInfoBox)
        .field("successBox", &Q::successBox)
        .field("failedBox", &Q::failedBox)
        .field("faildPopUp", &Q::faildPopUp)
        .field("skipPanel", &Q::skipPanel)
        .field("gameOverPanel", &Q::gameOverPanel)
        .field("panel", &Q::panel)
        .field("rateBox", &Q::rateBox)
        .field("leavingImage", &Q::leavingImage)
        .field("player1", &Q::player1)
        .field("player2", &Q::player2)
        .field("minimap", &Q::minimap)
        .field("fader", &Q::fader)
        .field("successSound", &Q::successSound)
        .field("failureSound", &Q::failureSound)
        .field("timerLabel", &Q::timerLabel)
        .field("timerCount", &Q::timerCount)
        .field("pivotPoint", &Q::pivotPoint)
        .field("failCounter", &Q::failCounter)
        .field("animals", &Q::animals)
        .field("goalCounter", &Q::goalCounter)
        .field("childHorse1", &Q::childHorse1)
        .field("childHorse2", &Q::childHorse2)
        .field("pauseWindow", &Q::pauseWindow)
        .field("showWindow", &Q::showWindow)
        .field("noVideoPanel", &Q::noVideoPanel)
        .field("questInfoPanel", &Q::questInfoPanel)
        .field("Eat", &Q::Eat)
        .field("EatBAR", &Q::EatBAR)
        .field("allowEat", &Q::allowEat)
        .field("eatProgress", &Q::eatProgress)
        .field("panelInteract", &Q::panelInteract)
        .field("sound_touch", &Q::sound_touch);

    // GameOver exists in two forms, so a plain method entry could not tell which one is meant; the
    // signature given to overload selects it.
    t.method("getQuest", &Q::getQuest)
        .method("setQuestID", &Q::setQuestID)
        .method("getQuestID", &Q::getQuestID)
        .method("questStarted", &Q::questStarted)
        .method("FirstLevel", &Q::FirstLevel)
        .method("hideGUI", &Q::hideGUI)
        .method("showGUI", &Q::showGUI)
        .method("showInfoBox", &Q::showInfoBox)
        .method("AfterCutScene", &Q::AfterCutScene)
        .method("StartOk", &Q::StartOk)
        .method("questSuccessfull", &Q::questSuccessfull)
        .method("showSuccessBox", &Q::showSuccessBox)
        .method("UpdateScore", &Q::UpdateScore)
        .method("hideSuccessStartNext", &Q::hideSuccessStartNext)
        .method("questProgression", &Q::questProgression)
        .method("startNext", &Q::startNext)
        .overload<void()>("GameOver", &Q::GameOver)
        .overload<void(std::string)>("GameOver", &Q::GameOver)
        .method("TimeUp", &Q::TimeUp)
        .method("reached", &Q::reached)
        .method("consumed", &Q::consumed)
        .method("targetKilled", &Q::targetKilled)
        .method("targetGoal", &Q::targetGoal)
        .method("getTargets", &Q::getTargets)
        .method("getTargetsAmount", &Q::getTargetsAmount)
        .method("setArrowDirection", &Q::setArrowDirection)
        .method("showTargets", &Q::showTargets)
        .method("setPanel", &Q::setPanel)
        .method("enableChild1", &Q::enableChild1)
        .method("enableChild2", &Q::enableChild2)
        .method("startFuriousAttack", &Q::startFuriousAttack)
        .method("CarStop", &Q::CarStop)
        .method("Play_ButtonClickSound", &Q::Play_ButtonClickSound)
        .method("PauseMenu", &Q::PauseMenu)
        .method("Resume", &Q::Resume)
        .method("RateUs", &Q::RateUs)
        .method("RateUsResume", &Q::RateUsResume)
        .method("skip", &Q::skip)
        .method("skipVideoWatched", &Q::skipVideoWatched)
        .method("skipVideoNotWatched", &Q::skipVideoNotWatched)
        .method("CloseNoVideo", &Q::CloseNoVideo)
        .method("Restart", &Q::Restart)
        .method("Home", &Q::Home)
        .method("OpenInfoPanel", &Q::OpenInfoPanel)
        .method("CloseInfoPanel", &Q::CloseInfoPanel)
        .method("showEat", &Q::showEat)
        .method("hideEat", &Q::hideEat)
        .method("Eatbar", &Q::Eatbar)
        .method("drink", &Q::drink)
        .method("changeWeapon", &Q::changeWeapon);
}

} // namespace game
