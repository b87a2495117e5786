#pragma once
// Display and scene switches around the game: which half of the city is on for a mission, the
// desktop's full-screen key, cursor locking, objects kept across scene loads and the link from any
// object to the mission manager.
#include "game/common/seams.hpp"
#include "game/menus/seams.hpp"
#include "platform/core/object.hpp"
#include "platform/core/seam.hpp"

#include <vector>

namespace game {

class PerformanceManager : public ape::Behaviour, public PerformanceSwitch {
    APE_TYPE(PerformanceManager)
  public:
    std::vector<ape::Ref<ape::GameObject>> objects;         // the parts of the map most missions use
    std::vector<ape::Ref<ape::GameObject>> hospitalObjects; // those of missions 2, 3, 4, 6 and 7

    void SetPerformance(int questNum) override;
    static bool hospitalMission(int questNum);
};

// F5: full screen at the screen's resolution, or back to a 1280 x 720 window.
class FullScreenOption : public ape::Behaviour {
    APE_TYPE(FullScreenOption)
  public:
    void onUpdate() override;
};

class LockMouseC : public ape::Behaviour {
    APE_TYPE(LockMouseC)
  public:
    bool lock = true; // false frees the cursor instead (the menus, after a game scene locked it)
    void onCreate() override;
};

// Keeps its root object across scene loads. A scene loaded again brings its own copy, which gives
// way to the one already kept, so each kept object exists once.
class DontDestroyOnloadC : public ape::Behaviour {
    APE_TYPE(DontDestroyOnloadC)
  public:
    void onCreate() override;
};

class Manager : public ape::Behaviour, public ManagerLink {
    APE_TYPE(Manager)
  public:
    ape::Ref<ape::GameObject> gameManagerObject; // the scene's "gameManager": the mission manager's object
    ape::Seam<MissionEvents> questManager;       // its mission manager, looked up on every enable

    ape::GameObject* gameManager() const override { return gameManagerObject.get(); }
    void onEnable() override;
};

} // namespace game
