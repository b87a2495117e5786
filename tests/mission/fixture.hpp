#pragma once
// A game scene built in code: the hub with the mission manager and its neighbours, the HUD panels
// it names, enemy groups, start points and three player models.
#include "game/common/process_wide.hpp"
#include "game/menus/career.hpp"
#include "game/mission/quest_manager.hpp"
#include "game/mission/quests.hpp"
#include "game/mission/side_quests.hpp"
#include "game/mission/timer_mission.hpp"
#include "game/player/dogsactive.hpp"
#include "game/player/player_switching.hpp"
#include "game/story/cutscenes.hpp"
#include "platform/core/world.hpp"

#include <functional>
#include <string>
#include <vector>

namespace missiontest {

// One quest entry from (target, amount) pairs.
game::AllQuests quest(std::string statement, std::vector<std::pair<std::string, int>> targets);

// Opens a content folder naming the scenes the mission code loads ("MainMenu", "InAppPurchase",
// "Loading", "CutScene", "MainScene"), each holding one object named after the scene.
void openSceneStubs(ape::World& w);

// Runs frames until `seconds` of scaled time (at 60 frames a second) have passed.
void runSeconds(ape::World& w, float seconds);

struct MissionScene {
    ape::World world;
    ape::GameObject* hub = nullptr;
    ape::GameObject* hud = nullptr;
    game::QuestManager* qm = nullptr;
    game::Quests* quests = nullptr;
    game::Tutorials* tutorials = nullptr;
    game::dogsactive* dogs = nullptr;
    game::PlayerSwitching* switching = nullptr;
    game::CLProgress* progress = nullptr;
    game::QuestProgress* celebration = nullptr;
    game::TimerMission* timer = nullptr;
    game::CutsceneManager* cutscene = nullptr;
    game::FirstCutScene* opening = nullptr;
    std::vector<ape::GameObject*> groups;    // zone1enemies .. zone14enemies, freeQuestenemies
    std::vector<ape::GameObject*> starts;    // 11 start points
    std::vector<ape::GameObject*> players;   // 3 player models
    std::vector<ape::GameObject*> arrows;    // 3 arrows
    std::vector<ape::GameObject*> models;    // the selector's 3 ape models
    ape::GameObject* playerObject = nullptr; // the selector's player object
    ape::GameObject* pages = nullptr;        // the tutorial panel

    // Builds everything inactive; `begin` brings it live with this quest table, after `configure`
    // has added to the built scene.
    MissionScene(); // with the scene stubs open
    void begin(std::vector<game::AllQuests> table, int tutorialPages = 0,
               const std::function<void()>& configure = {});
    ape::GameObject* ui(const std::string& name) const; // an object under the HUD by name
    std::string text(const std::string& name) const;
    bool shown(const std::string& name) const;
    void press(const std::string& key); // one frame with the key going down, then released
    // Finishes the cut-scene wait and the info box of the running quest and confirms it.
    void confirm(float cutSceneSeconds);
};

} // namespace missiontest
