#pragma once
// Short-lived objects combat creates: damage pop-ups that rise and fade, and attack volumes and
// effects that remove themselves.
#include "platform/core/world.hpp"

namespace game {

// Makes a damage pop-up rise and fade over its life, then removes it. A pop-up that would cover
// another one starts above it, and none shows over the HUD's panels and buttons.
class DamagePopupC : public ape::Behaviour {
    APE_TYPE(DamagePopupC)
  public:
    float riseSpeed = 1.5f; // units a second
    float lifetime = 1;     // seconds
    float spacing = 0.5f;   // height between pop-ups at one spot

    void onStart() override;
    void onUpdate() override;

  private:
    void standClear();
    float age_ = 0;
    float startAlpha_ = 1;
};

// Removes its object a fixed time after its first frame (melee swings, hit effects, bodies).
class LifetimeC : public ape::Behaviour {
    APE_TYPE(LifetimeC)
  public:
    float lifetime = 0.2f; // seconds of scaled time
    void onStart() override;
};

} // namespace game
