/*
 * Copies the ape's attack, hurt, ground and movement state into animator parameters each frame,
 * and plays named states on request. The ready-made actions pass their clip's name to PlayAnim,
 * the common path to the animator. While the ape attacks or flinches, the per-frame update leaves
 * the movement and jump parameters at their last values.
 */
#include "game/player/player_kinemo_animation_c.hpp"

#include "game/player/attack_trigger_c.hpp"
#include "game/player/character_motor_c.hpp"
#include "game/player/move_input.hpp"
#include "platform/log/log.hpp"

namespace game {

APE_REGISTER(PlayerKinemoAnimationC, t) {
    t.field("player", &PlayerKinemoAnimationC::player)
        .field("mainModel", &PlayerKinemoAnimationC::mainModel)
        .field("animator", &PlayerKinemoAnimationC::animator)
        .field("controller", &PlayerKinemoAnimationC::controller)
        .field("moveHorizontalState", &PlayerKinemoAnimationC::moveHorizontalState)
        .field("moveVerticalState", &PlayerKinemoAnimationC::moveVerticalState)
        .field("jumpState", &PlayerKinemoAnimationC::jumpState)
        .field("hurtState", &PlayerKinemoAnimationC::hurtState)
        .field("pickupAnim", &PlayerKinemoAnimationC::pickupAnim)
        .field("eatingAnim", &PlayerKinemoAnimationC::eatingAnim)
        .field("sleepAnim", &PlayerKinemoAnimationC::sleepAnim)
        .field("wakeAnim", &PlayerKinemoAnimationC::wakeAnim)
        .field("drinkingAnim", &PlayerKinemoAnimationC::drinkingAnim)
        .field("jumping", &PlayerKinemoAnimationC::jumping)
        .field("attacking", &PlayerKinemoAnimationC::attacking)
        .field("flinch", &PlayerKinemoAnimationC::flinch);
    t.method("PlayAnim", &PlayerKinemoAnimationC::PlayAnim)
        .method("AttackAnimation", &PlayerKinemoAnimationC::AttackAnimation)
        .method("PlayPickUpAnim", &PlayerKinemoAnimationC::PlayPickUpAnim)
        .method("PlayEatAnim", &PlayerKinemoAnimationC::PlayEatAnim)
        .method("PlaySleepAnim", &PlayerKinemoAnimationC::PlaySleepAnim)
        .method("PlayWakeAnim", &PlayerKinemoAnimationC::PlayWakeAnim)
        .method("PlayDrinkAnim", &PlayerKinemoAnimationC::PlayDrinkAnim)
        .method("SetWeaponType", &PlayerKinemoAnimationC::SetWeaponType);
}

void playStateOn(ape::GameObject* model, std::string_view state) {
    if (!model) return;
    if (auto* a = model->getInChildren<ape::Animator>(true)) a->play(state);
}

AttackTriggerC* PlayerKinemoAnimationC::attack() const {
    return get<AttackTriggerC>();
}

// Fills only references that are still empty. The order counts: the animator is searched under
// mainModel and the motor on player, so those two come first.
void PlayerKinemoAnimationC::onCreate() {
    if (!player) player = gameObject().ref();
    AttackTriggerC* atk = attack();
    if (!mainModel) mainModel = atk && atk->mainModel ? atk->mainModel : gameObject().ref();
    if (!animator && mainModel) animator = mainModel->getInChildren<ape::Animator>(true);
    if (!controller && player) controller = player->get<CharacterMotorC>();
    // Tells the attack code that a driver is present; PlayerInputControllerC copies this flag when
    // it is created.
    if (atk) atk->useKinemo = true;
}

void PlayerKinemoAnimationC::PlayAnim(std::string anim) {
    // An action whose clip has no name ends here quietly, while a missing animator is logged.
    if (anim.empty()) return;
    if (!animator) {
        ape::log("PlayerKinemoAnimationC on ", gameObject().name, ": no animator to play ", anim);
        return;
    }
    animator->play(anim);
}

void PlayerKinemoAnimationC::AttackAnimation(std::string anim) {
    // Clears the parameter but not the jumping member; onUpdate raises it again if the ape is
    // airborne and neither attacking nor flinching.
    if (animator) animator->setBool(jumpState, false);
    PlayAnim(anim);
}

void PlayerKinemoAnimationC::SetWeaponType(int val, std::string idle) {
    // Returning here also keeps PlayAnim from logging the missing animator.
    if (!animator) return;
    animator->setInt("weaponType", val);
    PlayAnim(idle);
}

void PlayerKinemoAnimationC::onUpdate() {
    AttackTriggerC* atk = attack();
    attacking = atk && atk->isCasting;
    flinch = atk && atk->flinch;
    if (!animator) return;
    // Written before the early return, so the hurt parameter follows flinch during attacks too.
    animator->setBool(hurtState, flinch);
    if (attacking || flinch) return;
    // Without a motor the ape counts as grounded, so the movement axes still reach the animator.
    bool grounded = !controller || controller->touchedGroundBelow();
    if (grounded) {
        // These are the raw axes, not the shaped direction the motor gets: half a stick gives 0.5
        // here but a move of length 0.25 there.
        MoveAxes axes = readMoveAxes(player ? *player : gameObject());
        animator->setFloat(moveHorizontalState, axes.horizontal);
        animator->setFloat(moveVerticalState, axes.vertical);
        // The jump parameter is lowered once, on the first grounded update after being airborne.
        if (jumping) {
            jumping = false;
            animator->setBool(jumpState, false);
        }
    } else {
        jumping = true;
        animator->setBool(jumpState, true);
    }
}

} // namespace game
