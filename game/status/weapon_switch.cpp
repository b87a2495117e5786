/*
 * Toggles a character between two weapons and keeps the attack side in step with the one in hand.
 * onStart gathers the collaborators and must get past its model check before nextWeapon will act.
 * A switch then swaps hand and holster objects, locks some touch zones for a moment through a
 * routine, and passes the new weapon's settings to the attack component and to StatusC. A separate
 * routine shows a piece of equipment for a while and can hide the active weapon meanwhile.
 */
#include "game/status/weapon_switch.hpp"

#include "game/status/status_c.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/touch/touch.hpp"

namespace game {

void WeaponSwitch::WeaponProperties::reflect(ape::RecordBuilder<WeaponProperties>& r) {
    r.field("attackPoint", &WeaponProperties::attackPoint)
        .field("fireType", &WeaponProperties::fireType)
        .field("damage", &WeaponProperties::damage)
        .field("aims", &WeaponProperties::aims)
        .field("muzzleFlash", &WeaponProperties::muzzleFlash)
        .field("shotSound", &WeaponProperties::shotSound)
        .field("shotAnimation", &WeaponProperties::shotAnimation);
}

void WeaponSwitch::onStart() {
    // Looked up before the model check, so meleeToRifle can still work on an object without a
    // model.
    attackTrigger = ape::seamOn<WeaponLoadout>(&gameObject(), *this);
    if (!mainModel) {
        ape::log("<color=red> No Model assigned to Weapon Switch. Assign it from dogsactive script </color>");
        // Leaving here keeps configured_ false, which is what nextWeapon tests.
        return;
    }
    // The mission manager this object's Manager link names; without a link, the scene's.
    MissionObjects* m = nullptr;
    if (auto* link = ape::seamOn<ManagerLink>(&gameObject()))
        m = ape::seamOn<MissionObjects>(link->gameManager());
    // Also covers a link that exists but whose manager has no MissionObjects.
    manager = m ? m : ape::findSeam<MissionObjects>(*this);
    if (ape::GameObject* model = attackTrigger ? attackTrigger->attackModel() : nullptr)
        anim = model->getInChildren<ape::Animator>(true);
    inventory = ape::seamOn<HolsterRack>(mainModel.get());
    controls = manager ? manager->touchControls() : nullptr;
    // The weapon the scene puts in the hand decides whether aiming is possible before any switch.
    if (attackTrigger) attackTrigger->setAimable(currentWeaponProperties.aims);
    if (inventory) {
        // The rack replaces whatever list the scene supplied. Its order must match weaponsOnHand,
        // because nextWeapon uses one index for both lists. Without a rack the scene's list stays.
        holsterWeapons.clear();
        for (ape::GameObject* o : inventory->holsters())
            holsterWeapons.emplace_back(o);
    }
    configured_ = true;
}

// Positions that are empty or past the end are ignored, so the two lists may differ in length and
// nextWeapon needs no checks of its own.
void WeaponSwitch::show(std::size_t i, bool hand, bool on) {
    auto& list = hand ? weaponsOnHand : holsterWeapons;
    if (i < list.size() && list[i]) list[i]->setActive(on);
}

void WeaponSwitch::nextWeapon() {
    if (!configured_) {
        ape::log("WeaponSwitch on ", gameObject().name, ": no model assigned, the weapon stays as it is");
        return;
    }
    if (anim && equipAnim) anim->play(equipAnim.name);
    // There are two positions, 0 and 1. Counter 0 switches to 1, and any other value is treated as
    // 1 and switches to 0.
    std::size_t from = counter == 0 ? 0 : 1;
    std::size_t to = 1 - from;
    show(from, true, false);
    show(from, false, true);
    show(to, true, true);
    // A missing hand entry leaves activeWeapon empty, and handToAttackComponent then keeps the
    // previous settings.
    activeWeapon = to < weaponsOnHand.size() ? weaponsOnHand[to] : ape::Ref<ape::GameObject>();
    show(to, false, false);
    counter = static_cast<int>(to);
    start(nextWeaponDelay(), "nextWeaponDelay");
    // Must come after activeWeapon is set, since the settings are read from it.
    handToAttackComponent();
}

// Disables the first two touch zones, or fewer if there are not that many, and enables the same
// ones again after kControlsLock seconds. The names are kept across the wait so that both loops
// address the same zones. Without touch controls the list stays empty and both loops do nothing.
ape::Routine WeaponSwitch::nextWeaponDelay() {
    auto* zones = controls ? controls->getInChildren<ape::TouchControls>(true) : nullptr;
    std::vector<std::string> names;
    if (zones)
        for (std::size_t i = 0; i < zones->zones.size() && i < 2; ++i)
            names.push_back(zones->zones[i].name);
    for (auto& n : names)
        zones->setZoneEnabled(n, false);
    co_await ape::waitSeconds(kControlsLock);
    // zones belongs to the controls, so it must not be used once they are gone.
    if (!controls) co_return;
    for (auto& n : names)
        zones->setZoneEnabled(n, true);
}

void WeaponSwitch::handToAttackComponent() {
    WeaponManager* wm = activeWeapon ? activeWeapon->get<WeaponManager>() : nullptr;
    // The weapon in hand brings its own settings; otherwise the last ones stay.
    if (wm) {
        currentWeaponProperties.attackPoint = wm->attackPoint;
        currentWeaponProperties.fireType = wm->fireType;
        currentWeaponProperties.damage = wm->damage;
        currentWeaponProperties.aims = wm->aims;
        currentWeaponProperties.muzzleFlash = wm->muzzleFlash;
        currentWeaponProperties.shotSound = wm->shotSound;
        currentWeaponProperties.shotAnimation = wm->shotAnimation;
    }
    WeaponLoadout* at = attackTrigger.get();
    if (!at) return;
    const WeaponProperties& p = currentWeaponProperties;
    // Without a WeaponManager the stored flash would still be the previous weapon's, so null is
    // passed instead.
    bool flash = wm && wm->muzzleFlash;
    at->holdWeapon(p.attackPoint, p.fireType == FireType::Burst, flash ? p.muzzleFlash.get() : nullptr);
    at->setAimable(p.aims); // a weapon that cannot aim lowers the one before it
    if (auto* status = attackTrigger.object()->get<StatusC>()) {
        // The weapon's damage replaces the base attack rather than adding to it. With damage 30
        // and buffAtk 10, and no weaponAtk, addAtk becomes 40.
        status->atk = p.damage;
        status->CalculateAttack(); // the attack component's strength follows the totals
    }
    // A weapon without its own sound leaves the previous one in place, and the same goes for the
    // swing below.
    if (wm && wm->shotSound) at->setFirstVoice(p.shotSound);
    if (wm && wm->shotAnimation) at->setFirstSwing(p.shotAnimation);
}

void WeaponSwitch::saveWeapon(int id) {
    // One key holds one number, so each save replaces the last.
    store().setInt(kSavedWeaponsKey, id);
}

void WeaponSwitch::meleeToRifle() {
    WeaponLoadout* at = attackTrigger.get();
    if (!at) return;
    at->setFirstSwing(weaponAnim);
    // The rifle shot is entry 1, so the list needs at least two entries. The swing has already
    // been changed by this point.
    if (bulletPrefabs.size() < 2) {
        ape::log("WeaponSwitch on ", gameObject().name, ": no rifle shot (entry 1 of bulletPrefabs)");
        return;
    }
    // Both of the component's attacks now create the rifle shot.
    at->setAttackObject(bulletPrefabs[1]);
}

// Eating and drinking hold a piece of equipment for a while with the weapon put away.
void WeaponSwitch::activateEquipmentForTime(int equipID, float time, bool disableActiveWeapon) {
    // These tests let the routine index the list and use the entry without checking again. A bad
    // id is ignored silently.
    if (equipID < 0 || static_cast<std::size_t>(equipID) >= equipments.size() || !equipments[equipID]) return;
    start(EquipmentForTime(equipID, time, disableActiveWeapon), "EquipmentForTime");
}

ape::Routine WeaponSwitch::EquipmentForTime(int equipID, float time, bool disableActiveWeapon) {
    ape::Ref<ape::GameObject> equipment = equipments[equipID];
    ape::Ref<ape::GameObject> weapon = disableActiveWeapon ? activeWeapon : ape::Ref<ape::GameObject>();
    // Remembers whether the weapon was really visible, so one that was already hidden is not
    // brought out at the end.
    bool hid = weapon && weapon->activeSelf();
    equipment->setActive(true);
    if (hid) weapon->setActive(false);
    co_await ape::waitSeconds(time);
    // The equipment may have been destroyed during the wait.
    if (equipment) equipment->setActive(false);
    // A switch meanwhile put another weapon in the hand; that one stays.
    if (hid && weapon && weapon == activeWeapon) weapon->setActive(true);
}

APE_REGISTER(WeaponManager, t) {
    t.field("attackPoint", &WeaponManager::attackPoint)
        .field("fireType", &WeaponManager::fireType)
        .field("damage", &WeaponManager::damage)
        .field("aims", &WeaponManager::aims)
        .field("muzzleFlash", &WeaponManager::muzzleFlash)
        .field("bulletPrefab", &WeaponManager::bulletPrefab)
        .field("shotSound", &WeaponManager::shotSound)
        .field("shotAnimation", &WeaponManager::shotAnimation);
}

APE_REGISTER(WeaponSwitch, t) {
    using W = WeaponSwitch;
    // What onStart looks up, such as the attack component and the manager, is not registered,
    // because it is found afresh in the scene.
    t.field("currentWeaponProperties", &W::currentWeaponProperties)
        .field("activeWeapon", &W::activeWeapon)
        .field("holsterWeapon", &W::holsterWeapon)
        .field("weaponsOnHand", &W::weaponsOnHand)
        .field("holsterWeapons", &W::holsterWeapons)
        .field("bulletPrefabs", &W::bulletPrefabs)
        .field("attackSounds", &W::attackSounds)
        .field("equipAnim", &W::equipAnim)
        .field("meleeAnim", &W::meleeAnim)
        .field("weaponAnim", &W::weaponAnim)
        .field("mainModel", &W::mainModel)
        .field("weapons", &W::weapons)
        .field("equipments", &W::equipments)
        .field("counter", &W::counter)
        .field("allow", &W::allow);
    t.method("nextWeapon", &W::nextWeapon)
        .method("saveWeapon", &W::saveWeapon)
        .method("meleeToRifle", &W::meleeToRifle)
        .method("activateEquipmentForTime", &W::activateEquipmentForTime)
        .method("rifleToMelee", &W::rifleToMelee)
        .method("melee", &W::melee)
        .method("bowArrow", &W::bowArrow)
        .method("emptyHandedPlayer", &W::emptyHandedPlayer);
}

} // namespace game
