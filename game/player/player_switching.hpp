#pragma once
// One mission walks the player through a sequence of models and places; switch points advance it.
#include "game/common/seams.hpp"
#include "platform/core/object.hpp"

#include <vector>

namespace game {

class dogsactive;

class PlayerSwitching : public ape::Behaviour {
    APE_TYPE(PlayerSwitching)
  public:
    std::vector<ape::Ref<ape::GameObject>> playerModels;
    std::vector<ape::Ref<ape::GameObject>> playerPositions;
    ape::Ref<ape::GameObject> player;
    ape::Ref<dogsactive> dogsActive;
    int counter = 0;
    int maxCount = 0;

    void InitialSetting();
    void SwitchPlayer();
};

class SwitcherC : public ape::Behaviour {
    APE_TYPE(SwitcherC)
  public:
    ape::Seam<MissionEvents> questManager;
    std::vector<ape::Ref<ape::GameObject>> enableObject;
    std::vector<ape::Ref<ape::GameObject>> disableObject;
    bool fade = false;

    void onCreate() override;
    void onTriggerEnter(ape::Collider& other) override;
    void Reach();
    ape::Routine switchRoutine();
    void Reached();

  private:
    bool switching_ = false; // a second touch during the fade must not switch twice
};

} // namespace game
