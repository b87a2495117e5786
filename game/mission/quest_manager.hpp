#pragma once
// The hub of the game scene: which mission runs, its set-up, the per-frame completion test,
// success, failure, time-up and game completion, target reports, and the in-game buttons.
#include "game/common/seams.hpp"
#include "game/npc/seams.hpp"
#include "game/story/seams.hpp"
#include "platform/core/object.hpp"
#include "platform/core/types.hpp"

#include <string>
#include <vector>

namespace game {

class Quests;
class QuestProgress;
class dogsactive;

class QuestManager : public ape::Behaviour,
                     public MissionEvents,
                     public MissionHud,
                     public MissionObjects,
                     public OpeningHandOver {
    APE_TYPE(QuestManager)
  public:
    using ObjRef = ape::Ref<ape::GameObject>;

    // Class-wide: the live manager of the game scene.
    static inline ape::Ref<QuestManager> questManager; // set when enabled
    static inline ape::Ref<QuestManager> instanc;      // set at creation

    int questId = 0;
    std::vector<std::string> target = std::vector<std::string>(9);
    std::vector<int> Amount = std::vector<int>(12);
    bool startQuest = false;
    int counter = 0;
    bool succeed = false;
    bool failed = false;
    bool death = false;
    bool pause = false;
    bool celebrate = false;
    std::string successType = "celebrate";

    std::vector<ObjRef> players;
    std::vector<ObjRef> arrow;
    ObjRef zone1enemies, zone2enemies, zone3enemies, zone4enemies, zone5enemies, zone6enemies, zone7enemies,
        zone8enemies, zone9enemies, zone10enemies, zone11enemies, zone12enemies, zone13enemies, zone14enemies,
        freeQuestenemies;
    std::vector<ObjRef> zonePositions;
    std::vector<ObjRef> points;
    std::vector<ObjRef> randomObjects;
    ObjRef mate;
    ObjRef TargetPoint;
    ObjRef CutSceneCam;
    ObjRef joystick;
    ObjRef canvas;
    ObjRef map;
    ObjRef CFPP;
    ObjRef timerPanel;
    ObjRef drivingPanel;
    ObjRef pauseButton, infoButton;
    ObjRef infoBox, infoBoxOk;
    ObjRef panelInfoBox;
    ObjRef successBox, failedBox, faildPopUp, skipPanel, gameOverPanel;
    ObjRef panel;
    ObjRef rateBox;
    ObjRef leavingImage;
    ObjRef player1, player2;
    ObjRef minimap;
    // The full-screen fader that switch points, vehicles and interactions flash.
    ObjRef fader;
    ape::SoundRef successSound, failureSound;
    ObjRef timerLabel;
    float timerCount = 140;
    float pivotPoint = 190.13f;
    int failCounter = 0;

    // Target reporting.
    std::vector<ObjRef> animals = std::vector<ObjRef>(3);
    int goalCounter = 0;
    ObjRef childHorse1, childHorse2;

    // Panels and buttons.
    ObjRef pauseWindow;
    bool showWindow = false;
    ObjRef noVideoPanel;
    ObjRef questInfoPanel;
    ObjRef Eat, EatBAR;
    bool allowEat = true;
    float eatProgress = 1;
    ObjRef panelInteract;
    ape::SoundRef sound_touch;

    // Looked up when enabled: the control and HUD event handlers on this object.
    ape::Seam<LegPushEvents> controlEventHandler;
    ape::Seam<HudEventTexts> hudEventHandler;

    void onEnable() override;
    void onCreate() override;
    void onUpdate() override;

    // Quest start-up and set-up.
    void getQuest(int id);
    void setQuestID(int id) { getQuest(id); }
    int getQuestID() override { return questId; }
    bool questStarted() { return startQuest; }
    void FirstLevel() override;
    void hideGUI() override;
    void showGUI() override;
    ape::Routine waitForCutScene(float seconds, ObjRef extraCam);
    void showInfoBox();
    ape::Routine showOk();
    void AfterCutScene();
    void StartOk();

    // Outcomes.
    void questSuccessfull();
    ape::Routine QuestSuccessRoutine();
    void showSuccessBox();
    void UpdateScore();
    void hideSuccessStartNext();
    void questProgression();
    void startNext() { questProgression(); }
    void GameOver() override;
    void GameOver(std::string argument) override;
    ape::Routine WaitForGameOver();
    ape::Routine GameComplete();
    void TimeUp();
    ape::Routine TimeUpRoutine();

    // Reports.
    void reached(std::string targetName) override;
    void consumed(std::string targetName) override;
    void targetKilled(std::string targetName) override;
    void targetGoal(std::string targetName) override;
    std::vector<std::string> getTargets() { return target; }
    std::vector<int> getTargetsAmount() { return Amount; }
    void setArrowDirection(ape::GameObject* position);
    // Lays out the target panel: one row per target of the running quest, then setPanel.
    void showTargets();
    void setPanel(float pivot);
    void enableChild1();
    void enableChild2();
    void startFuriousAttack();
    void CarStop(ape::GameObject*) {}

    // Buttons.
    void Play_ButtonClickSound();
    void PauseMenu() override;
    void Resume();
    void RateUs();
    void RateUsResume();
    void skip();
    void skipVideoWatched();
    void skipVideoNotWatched();
    void CloseNoVideo();
    void Restart();
    void Home();
    void OpenInfoPanel();
    void CloseInfoPanel();
    void showEat();
    void hideEat();
    bool Eatbar();
    void drink();
    ape::Routine drinkdelay();
    void changeWeapon();

    // The scene objects other subsystems work with.
    ape::GameObject* touchControls() const override { return CFPP.get(); }
    ape::GameObject* interactPanel() const override { return panelInteract.get(); }
    ape::GameObject* screenFader() const override { return fader.get(); }

    // The active character's player model and arrow (element gameplay.count), or null.
    ape::GameObject* activePlayer() const;
    ape::GameObject* activeArrow() const;
    // The enemy group of a quest id, or null (ids 15 and above 18 have none).
    ape::GameObject* enemyGroupFor(int id) const;
    Quests* questTable() const;
    dogsactive* selector() const;

  private:
    // Decrements every slot named targetName that is above 0; returns the slots that dropped.
    std::vector<std::size_t> count(const std::string& targetName);
    void showCount(std::size_t slot);
    ape::Ref<ape::Behaviour> playerController_;
    QuestProgress* questProgress_ = nullptr;
    bool sharesTableAmounts_ = false;
};

} // namespace game
