#pragma once
// Small behaviours that put characters into the scene or follow up a death, each acting once on
// its first frame: placing or creating the player, summoning a pet, respawning a monster, handing
// out experience and showing the death presentation of the selected character.
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace game {

class SpawnPlayerC : public ape::Behaviour {
    APE_TYPE(SpawnPlayerC)
  public:
    ape::TemplateRef player;
    ape::Ref<ape::GameObject> mainCam;
    void onStart() override;
};

// On a summoning attack object: the summoner gets a new pet and loses its previous one.
class SpawnPetC : public ape::Behaviour {
    APE_TYPE(SpawnPetC)
  public:
    ape::TemplateRef petPrefab;
    float additionY = 0.3f;
    void onStart() override;
};

class RespawnMonsterC : public ape::Behaviour {
    APE_TYPE(RespawnMonsterC)
  public:
    ape::TemplateRef enemy;
    std::string pointName = "SpawnPoint";
    float delay = 3;
    float randomPoint = 10;
    ape::Routine Delay();
    void onStart() override;
};

class GainEXPC : public ape::Behaviour {
    APE_TYPE(GainEXPC)
  public:
    int expGain = 20;
    ape::Ref<ape::GameObject> player;
    void onStart() override;
};

class DeathActivator : public ape::Behaviour {
    APE_TYPE(DeathActivator)
  public:
    std::vector<ape::Ref<ape::GameObject>> squad1death;
    std::vector<ape::Ref<ape::GameObject>> squad2death;
    void onStart() override;
};

} // namespace game
