// Switching between the two weapons: hands and holster, the settings handed to the attack
// component, the controls lock, the pick-up record and equipment held while eating or drinking.
#include "fixture.hpp"

#include "game/player/attack_trigger_c.hpp"
#include "game/player/items.hpp"
#include "game/status/status_c.hpp"
#include "game/status/weapon_switch.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/touch/touch.hpp"

using game::AttackTriggerC;
using game::FireType;
using game::WeaponManager;
using game::WeaponSwitch;

namespace {

// Builds a player whose model holds a stick (index 0) and a rifle (index 1), each with a holster
// object at the same index. The stick starts in the hand and the rifle in its holster. SetUp ends
// with one frame, so the tests start with the switch already set up.
class Switching : public weaptest::World {
  protected:
    weaptest::FakeQuestManager* qm = nullptr;
    ape::TouchControls* zones = nullptr;
    ape::GameObject* player = nullptr;
    ape::GameObject* hand[2] = {};
    ape::GameObject* holster[2] = {};
    ape::GameObject *stickPoint = nullptr, *riflePoint = nullptr, *flash = nullptr;
    AttackTriggerC* attack = nullptr;
    WeaponSwitch* ws = nullptr;
    ape::Animator* animator = nullptr;

    void SetUp() override {
        qm = &questManager();
        ape::GameObject& rig = object("CFPP");
        zones = &rig.add<ape::TouchControls>();
        // The third zone is there to show that a switch turns off the first two and leaves the
        // others alone.
        zones->zones = {{"Move"}, {"Look"}, {"Jump"}};
        qm->CFPP = &rig;

        player = &object("Player", nullptr, "Player");
        player->add<game::StatusC>();
        ape::GameObject& model = object("Model", player);
        animator = &model.add<ape::Animator>();
        animator->states = {{"Idle"}, {"Equip"}};
        for (int i = 0; i < 2; ++i) {
            hand[i] = &object(i == 0 ? "Stick" : "Rifle", &model);
            holster[i] = &object(i == 0 ? "StickHolster" : "RifleHolster", &model);
        }
        // In a consistent state just one of a weapon's hand and holster objects is active: the
        // rifle is hidden in the hand and the stick is hidden in the holster.
        hand[1]->setActive(false);
        holster[0]->setActive(false);
        auto& inv = model.add<game::PlayerInventory>();
        inv.weapons = {hand[0], hand[1]};
        // The holsters are given only to the inventory, not to the switch, so the switch has to
        // fetch them itself on its first frame.
        inv.holster = {holster[0], holster[1]};

        stickPoint = &object("StickPoint", hand[0]);
        // The stick gets no sound, clip, muzzle flash or aiming, while the rifle gets them all.
        // That difference lets the second switch show which settings are cleared and which stay.
        auto& stick = hand[0]->add<WeaponManager>();
        stick.attackPoint = stickPoint;
        stick.damage = 12;

        riflePoint = &object("Muzzle", hand[1]);
        flash = &object("Flash", hand[1]);
        auto& rifle = hand[1]->add<WeaponManager>();
        rifle.attackPoint = riflePoint;
        rifle.fireType = FireType::Burst;
        rifle.damage = 30;
        rifle.aims = true;
        rifle.muzzleFlash = flash;
        rifle.shotSound = {"rifle_shot"};
        rifle.shotAnimation = {"Shoot"};

        attack = &player->add<AttackTriggerC>();
        attack->mainModel = &model;
        // Known names in the first combo and voice slots make it visible when a weapon's own clip
        // or sound replaces them.
        attack->attackCombo[0] = {"Swing1"};
        attack->attackVoice[0] = {"grunt"};

        ws = &player->add<WeaponSwitch>();
        ws->mainModel = &model;
        ws->weaponsOnHand = {hand[0], hand[1]};
        ws->equipAnim = {"Equip"};
        ws->weaponAnim = {"RifleShot"};
        frames(1);
    }
    bool inHand(int i) const { return hand[i]->activeSelf(); }
    bool holstered(int i) const { return holster[i]->activeSelf(); }
};

TEST_F(Switching, FirstFrameTakesTheHolsterFromTheInventoryAndTheControlsFromTheManager) {
    EXPECT_TRUE(ws->configured());
    ASSERT_EQ(ws->holsterWeapons.size(), 2u);
    EXPECT_EQ(ws->holsterWeapons[1].get(), holster[1]);
    EXPECT_EQ(ws->controls.get(), &zones->gameObject());
    EXPECT_EQ(ws->attackTrigger.get(), attack);
    EXPECT_EQ(ws->anim.get(), animator);
    EXPECT_FALSE(attack->canAim); // the stick the scene starts with cannot be aimed
}

// The rifle differs from the stick in each setting compared here, so a setting that was not handed
// over shows up. Damage, for instance, must go from the stick's 12 to 30 in both atk and addAtk.
TEST_F(Switching, NextWeaponPutsTheRifleInHandAndHandsItsSettingsToTheAttackComponent) {
    ws->nextWeapon();
    EXPECT_FALSE(inHand(0));
    EXPECT_TRUE(holstered(0));
    EXPECT_TRUE(inHand(1));
    EXPECT_FALSE(holstered(1));
    EXPECT_EQ(ws->activeWeapon.get(), hand[1]);
    EXPECT_EQ(ws->counter, 1);
    EXPECT_EQ(animator->currentStateName(), "Equip");

    EXPECT_EQ(attack->attackPoint.get(), riflePoint);
    EXPECT_TRUE(attack->burst);
    EXPECT_EQ(attack->muzzle.get(), flash);
    EXPECT_EQ(attack->attackVoice[0].name, "rifle_shot");
    EXPECT_EQ(attack->attackCombo[0].name, "Shoot");
    EXPECT_EQ(player->get<game::StatusC>()->atk, 30);
    EXPECT_EQ(player->get<game::StatusC>()->addAtk, 30); // what the next hit is made with
    EXPECT_EQ(ws->currentWeaponProperties.damage, 30);
    EXPECT_TRUE(attack->canAim);
}

// With two weapons the counter goes from 0 to 1 and back to 0, so the second call must undo the
// first in the hand and in the holster.
TEST_F(Switching, SecondSwitchRestoresTheStartAndTheStickSettingsKeepingTheRifleVoice) {
    ws->nextWeapon();
    attack->gunMode();
    // An assertion, because the later check that the zoom has ended would prove nothing if aiming
    // had not started.
    ASSERT_TRUE(attack->zooming);
    ws->nextWeapon();
    EXPECT_FALSE(attack->zooming); // the stick lowers the aimed rifle
    EXPECT_FALSE(attack->canAim);
    EXPECT_TRUE(inHand(0));
    EXPECT_FALSE(holstered(0));
    EXPECT_FALSE(inHand(1));
    EXPECT_TRUE(holstered(1));
    EXPECT_EQ(ws->counter, 0);
    EXPECT_EQ(ws->activeWeapon.get(), hand[0]);

    EXPECT_EQ(attack->attackPoint.get(), stickPoint);
    EXPECT_FALSE(attack->burst);
    EXPECT_EQ(attack->muzzle.get(), nullptr); // the stick has no muzzle flash
    // Without a sound or clip of its own the stick leaves the last ones in place.
    EXPECT_EQ(attack->attackVoice[0].name, "rifle_shot");
    EXPECT_EQ(attack->attackCombo[0].name, "Shoot");
    EXPECT_EQ(player->get<game::StatusC>()->atk, 12);
    EXPECT_EQ(player->get<game::StatusC>()->addAtk, 12);
}

// 55 frames are 0.92 s, so the zones must still be off; 7 more make 1.03 s and they must be back
// on.
TEST_F(Switching, TheFirstTwoTouchZonesAreOffForOneSecondAfterASwitch) {
    ws->nextWeapon();
    EXPECT_FALSE(zones->zoneEnabled("Move"));
    EXPECT_FALSE(zones->zoneEnabled("Look"));
    EXPECT_TRUE(zones->zoneEnabled("Jump"));
    frames(55);
    EXPECT_FALSE(zones->zoneEnabled("Move"));
    frames(7);
    EXPECT_TRUE(zones->zoneEnabled("Move"));
    EXPECT_TRUE(zones->zoneEnabled("Look"));
}

TEST_F(Switching, SaveWeaponWritesTheSavedWeaponsKeyAlsoByItsRegisteredName) {
    ws->saveWeapon(4);
    EXPECT_EQ(world.store().getInt("SavedWeapons"), 4);
    // The lookup takes the argument list as well as the name, so the value has to be an int here.
    // Writing 9 after 4 shows that the call by name really reached the store.
    std::vector<ape::Value> args{ape::Value::of(9)};
    const ape::MethodInfo* m = ws->typeInfo().findMethod("saveWeapon", args);
    ASSERT_NE(m, nullptr);
    m->call(*ws, args);
    EXPECT_EQ(world.store().getInt("SavedWeapons"), 9);
}

// The melee template comes first in the list and the bullet second, so finding "BulletC" in both
// prefab fields shows that the entry at index 1 was used.
TEST_F(Switching, MeleeToRifleGivesTheComponentTheWeaponClipAndTheRifleShot) {
    ws->bulletPrefabs = {addTemplate("Melee"), addTemplate("BulletC")};
    ws->meleeToRifle();
    EXPECT_EQ(attack->attackCombo[0].name, "RifleShot");
    EXPECT_EQ(attack->attackPrefab.name, "BulletC");
    EXPECT_EQ(attack->bulletPrefab.name, "BulletC");
}

TEST_F(Switching, EquipmentIsHeldForItsTimeWithTheWeaponPutAwayThenTheWeaponReturns) {
    ape::GameObject& bottle = object("Bottle", player);
    ape::GameObject& apple = object("Apple", player);
    bottle.setActive(false);
    apple.setActive(false);
    ws->equipments = {&bottle, &apple};
    ws->nextWeapon(); // the rifle is in the hand
    // 70 frames are 1.17 s, which lets the one-second lock from the switch run out before the
    // equipment is taken up.
    frames(70);

    // By name, as the eat bar calls it.
    ASSERT_TRUE(ws->weaponsOnHand.size() == 2);
    // The arguments are the index in equipments (1, the apple), the time in seconds and whether
    // the weapon is put away. After 115 frames (1.92 s) the apple must still be held, and after
    // 125 (2.08 s) the rifle is back.
    std::vector<ape::Value> args{ape::Value::of(1), ape::Value::of(2.0f), ape::Value::of(true)};
    ws->typeInfo().findMethod("activateEquipmentForTime", args)->call(*ws, args);
    EXPECT_TRUE(apple.activeSelf());
    EXPECT_FALSE(bottle.activeSelf());
    EXPECT_FALSE(inHand(1));
    frames(115);
    EXPECT_TRUE(apple.activeSelf());
    frames(10);
    EXPECT_FALSE(apple.activeSelf());
    EXPECT_TRUE(inHand(1));

    // Keeping the weapon out, and ids with no equipment, change nothing else.
    ws->activateEquipmentForTime(0, 1, false);
    EXPECT_TRUE(bottle.activeSelf());
    EXPECT_TRUE(inHand(1));
    // The list has two entries, so 5 is past its end and -1 is before its start. Both ask for the
    // weapon to be put away, yet it must stay in the hand because the index is rejected first.
    ws->activateEquipmentForTime(5, 1, true);
    ws->activateEquipmentForTime(-1, 1, true);
    EXPECT_TRUE(inHand(1));
}

// No equipment list is set, so even index 0 is out of range. The count of running routines shows
// that no timer was started that would act later.
TEST_F(Switching, WithoutEquipmentTheCallHasNoEffect) {
    ws->activateEquipmentForTime(0, 2, true);
    EXPECT_TRUE(inHand(0));
    EXPECT_EQ(ws->runningRoutines(), 0);
}

// Uses a bare world, because the fixture always assigns a model. The log capture exists before the
// first frame, when the message is written, and the switch then stays unconfigured, so nextWeapon
// must leave both weapons and the counter as they are.
TEST(SwitchWithoutModel, LogsTheRedLineAndIgnoresLaterSwitches) {
    ape::World world;
    ape::LogCapture log;
    ape::GameObject& p = world.createObject("Player");
    ape::GameObject& a = world.createObject("A", &p);
    ape::GameObject& b = world.createObject("B", &p);
    b.setActive(false);
    auto& ws = p.add<WeaponSwitch>();
    ws.weaponsOnHand = {&a, &b};
    world.frame(1.0f / 60);
    EXPECT_TRUE(log.contains(
        "<color=red> No Model assigned to Weapon Switch. Assign it from dogsactive script </color>"));
    EXPECT_FALSE(ws.configured());
    ws.nextWeapon();
    EXPECT_TRUE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
    EXPECT_EQ(ws.counter, 0);
}

// The weapon on the object and the switch's record of the current weapon are separate types with
// their own defaults, so both are checked for the same damage of 5 and single shot. They are built
// without a world, so the values come from construction alone.
TEST(WeaponDefaults, RecordsStartAsTheSceneExpects) {
    WeaponManager wm;
    WeaponSwitch::WeaponProperties p;
    EXPECT_EQ(wm.damage, 5);
    EXPECT_EQ(wm.fireType, FireType::SingleShot);
    EXPECT_EQ(p.damage, 5);
    EXPECT_EQ(p.fireType, FireType::SingleShot);
    WeaponSwitch ws;
    EXPECT_EQ(ws.counter, 0);
    EXPECT_TRUE(ws.allow);
}

} // namespace
