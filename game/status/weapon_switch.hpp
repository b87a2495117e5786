#pragma once
// Weapon switching on the player object: toggles between the two weapons the ape can hold, moving
// them between hand and holster, and hands the weapon's settings to the attack component. Each
// weapon object carries its own settings record (WeaponManager).
#include "game/common/seams.hpp"
#include "game/status/seams.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/world.hpp"

#include <vector>

namespace game {

enum class FireType { SingleShot, Burst };

// A weapon's settings, on the weapon object itself.
class WeaponManager : public ape::Behaviour {
    APE_TYPE(WeaponManager)
  public:
    ape::Ref<ape::GameObject> attackPoint;
    FireType fireType = FireType::SingleShot;
    int damage = 5;
    bool aims = false; // raised to aim, the attack button fires shots (a rifle, not a baton)
    ape::Ref<ape::GameObject> muzzleFlash;
    ape::TemplateRef bulletPrefab; // the weapon's attack object; nothing reads it
    ape::SoundRef shotSound;
    ape::AnimClipRef shotAnimation;
};

class WeaponSwitch : public ape::Behaviour {
    APE_TYPE(WeaponSwitch)
  public:
    // The same settings as WeaponManager, as the switch hands them on.
    struct WeaponProperties {
        ape::Ref<ape::GameObject> attackPoint;
        FireType fireType = FireType::SingleShot;
        int damage = 5;
        bool aims = false;
        ape::Ref<ape::GameObject> muzzleFlash;
        ape::SoundRef shotSound;
        ape::AnimClipRef shotAnimation;
        static void reflect(ape::RecordBuilder<WeaponProperties>& r);
    };

    static constexpr const char* kSavedWeaponsKey = "SavedWeapons";
    static constexpr float kControlsLock = 1; // seconds the first touch zones stay off after a switch

    WeaponProperties currentWeaponProperties;
    ape::Ref<ape::GameObject> activeWeapon;
    ape::Ref<ape::GameObject> holsterWeapon; // declared; not used
    std::vector<ape::Ref<ape::GameObject>> weaponsOnHand;
    std::vector<ape::Ref<ape::GameObject>> holsterWeapons;
    std::vector<ape::TemplateRef> bulletPrefabs; // attack objects; entry 1 is the rifle shot
    std::vector<ape::SoundRef> attackSounds;     // declared; not used
    ape::AnimClipRef equipAnim, meleeAnim, weaponAnim;
    ape::Ref<ape::GameObject> mainModel;
    std::vector<ape::Ref<ape::GameObject>> weapons, equipments; // declared; not used
    // Found on the first frame.
    ape::Seam<WeaponLoadout> attackTrigger;
    ape::Seam<HolsterRack> inventory;
    ape::Ref<ape::Animator> anim;
    ape::Seam<MissionObjects> manager;
    ape::Ref<ape::GameObject> controls;
    int counter = 0;
    bool allow = true;

    bool configured() const { return configured_; }

    void nextWeapon();
    void saveWeapon(int id);
    void meleeToRifle();
    void activateEquipmentForTime(int equipID, float time, bool disableActiveWeapon);
    void rifleToMelee() {}
    void melee() {}
    void bowArrow() {}
    void emptyHandedPlayer() {}
    ape::Routine nextWeaponDelay();
    ape::Routine EquipmentForTime(int equipID, float time, bool disableActiveWeapon);

    void onStart() override;

  private:
    void show(std::size_t i, bool hand, bool on);
    void handToAttackComponent();
    bool configured_ = false;
};

} // namespace game

APE_ENUM(game::FireType, "SingleShot", "Burst")
