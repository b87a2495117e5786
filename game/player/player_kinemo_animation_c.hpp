#pragma once
// The animation driver: feeds the model's state machine with the movement axes, an airborne flag
// and a hurt flag, and plays named states on the player for other code.
#include "game/status/seams.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/world.hpp"

#include <string>

namespace game {

class AttackTriggerC;
class CharacterMotorC;

// Plays a state on the state machine of a model (on the model or below it); a model without one is
// skipped.
void playStateOn(ape::GameObject* model, std::string_view state);

class PlayerKinemoAnimationC : public ape::Behaviour, public StateAnimation {
    APE_TYPE(PlayerKinemoAnimationC)
  public:
    ape::Ref<ape::GameObject> player;
    ape::Ref<ape::GameObject> mainModel;
    ape::Ref<ape::Animator> animator;
    // Ground contact comes from the player's character controller, which its motor moves.
    ape::Ref<CharacterMotorC> controller;
    std::string moveHorizontalState = "horizontal";
    std::string moveVerticalState = "vertical";
    std::string jumpState = "jump";
    std::string hurtState = "hurt";
    ape::AnimClipRef pickupAnim, eatingAnim, sleepAnim, wakeAnim, drinkingAnim;
    bool jumping = false;
    bool attacking = false;
    bool flinch = false;

    void PlayAnim(std::string anim) override;
    void AttackAnimation(std::string anim);
    void PlayPickUpAnim() { PlayAnim(pickupAnim.name); }
    void PlayEatAnim() { PlayAnim(eatingAnim.name); }
    void PlaySleepAnim() { PlayAnim(sleepAnim.name); }
    void PlayWakeAnim() { PlayAnim(wakeAnim.name); }
    void PlayDrinkAnim() { PlayAnim(drinkingAnim.name); }
    void SetWeaponType(int val, std::string idle);

    void onCreate() override;
    void onUpdate() override;

  private:
    AttackTriggerC* attack() const;
};

} // namespace game
