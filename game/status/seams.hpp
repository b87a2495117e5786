#pragma once
// Seams the status code calls into higher subsystems: the player's attack component and inventory
// (weapon switching, spawning) and the character brains (spawning). Each interface is implemented by
// the behaviour named in kImplementer, deriving from ape::Behaviour first and the interface next.
#include "platform/core/reflect.hpp"
#include "platform/core/seam.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The player's attack component (AttackTriggerC) as weapon switching equips it.
class WeaponLoadout {
  public:
    static constexpr std::string_view kImplementer = "AttackTriggerC";
    virtual ~WeaponLoadout() = default;
    // The weapon now in hand: where its attacks start, whether a shot fires a burst, and the muzzle
    // flash shown while it fires (null: none).
    virtual void holdWeapon(ape::GameObject* attackPoint, bool burst, ape::GameObject* muzzleFlash) = 0;
    // Whether the weapon in hand can be raised to aim; one that cannot lowers an aimed one.
    virtual void setAimable(bool canAim) = 0;
    virtual void setFirstSwing(const ape::AnimClipRef& clip) = 0;   // the first clip of the combo
    virtual void setFirstVoice(const ape::SoundRef& voice) = 0;     // the first swing's voice
    virtual void setAttackObject(const ape::TemplateRef& shot) = 0; // what both the swing and the shot create
    virtual ape::GameObject* attackModel() const = 0;               // the visible model the component drives
};

// The player's own camera (AttackTriggerC), which a respawn keeps while it removes the others.
class PlayerCamera {
  public:
    static constexpr std::string_view kImplementer = "AttackTriggerC";
    virtual ~PlayerCamera() = default;
    virtual ape::GameObject* ownCamera() const = 0; // null when the player has none
};

// The holsters of a player model (PlayerInventory), where a weapon not in hand is shown.
class HolsterRack {
  public:
    static constexpr std::string_view kImplementer = "PlayerInventory";
    virtual ~HolsterRack() = default;
    virtual std::vector<ape::GameObject*> holsters() const = 0;
};

// A character's animation driver (PlayerKinemoAnimationC): status effects play their state on
// characters animated by a state machine.
class StateAnimation {
  public:
    static constexpr std::string_view kImplementer = "PlayerKinemoAnimationC";
    virtual ~StateAnimation() = default;
    virtual void PlayAnim(std::string anim) = 0; // plays the state of that name
};

// An enemy brain (AIsetC), told whom to go after when the player is created.
class ChaseTarget {
  public:
    static constexpr std::string_view kImplementer = "AIsetC";
    virtual ~ChaseTarget() = default;
    virtual void setFollowTarget(ape::GameObject* target) = 0;
};

// An ally brain (AIfriendC), told whose pet it is when summoned.
class PetBrain {
  public:
    static constexpr std::string_view kImplementer = "AIfriendC";
    virtual ~PetBrain() = default;
    virtual void setMaster(ape::GameObject* master) = 0;
};

} // namespace game
