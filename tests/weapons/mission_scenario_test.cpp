// Against the real mission manager: its change-weapon button swaps the weapon in the active
// player's hand, and a furious attack it offers kills the tapped guard and counts it for the
// running quest.
#include "../mission/fixture.hpp"

#include "game/common/keys.hpp"
#include "game/status/furious_attack.hpp"
#include "game/status/status_c.hpp"
#include "game/status/weapon_switch.hpp"
#include "platform/camera/camera.hpp"
#include "platform/physics/physics.hpp"
#include "platform/store/settings_store.hpp"

#include <gtest/gtest.h>

using namespace missiontest;

namespace {

// Both halves run in one scene against the same player, so the attack is made after the switch,
// with the rifle as the active weapon. The quest comes from the settings store and the table given
// to begin.
TEST(MissionWeapons, TheButtonSwapsTheWeaponAndAFuriousKillCountsForTheQuest) {
    MissionScene s;
    ape::World& w = s.world;
    ape::PhysicsWorld::of(w);
    w.store().setInt(game::keys::Tutorial, 0);
    w.store().setInt(game::keys::Quest, 6);
    // Index 6 matches the quest number stored above. The other 18 entries ask for "Other", so the
    // amount that ends at {0} is this entry's single Guard.
    std::vector<game::AllQuests> table(19, quest("Other", {{"Other", 1}}));
    table[6] = quest("Bite the guard", {{"Guard", 1}});
    s.begin(table);
    ape::GameObject* model = s.models[0];
    ape::GameObject& baton = w.createObject("Baton", model);
    ape::GameObject& rifle = w.createObject("Rifle", model);
    rifle.setActive(false);
    rifle.add<game::WeaponManager>().fireType = game::FireType::Burst;
    auto& ws = s.playerObject->add<game::WeaponSwitch>();
    ws.mainModel = model;
    ws.weaponsOnHand = {&baton, &rifle};

    ape::GameObject& cam = w.createObject("PlayerCam");
    cam.tag = "MainCamera";
    cam.transform.setPosition({0, 2, -30});
    cam.add<ape::Camera>();
    auto& fa = s.playerObject->add<game::FuriousAttack>();
    fa.mainModel = model;
    fa.players = {s.playerObject, nullptr, nullptr};
    fa.Cams = {&cam, nullptr, nullptr};

    ape::GameObject& guard = w.createObject("Guard");
    guard.tag = "Enemy";
    guard.add<ape::BoxCollider>().size = {2, 2, 2};
    guard.add<game::StatusC>();
    ape::Ref<ape::GameObject> prey = &guard;

    s.confirm(7);
    // Both places are measured from where the player stands after confirm(7): the guard 6 to the
    // side and 10 along z, the camera 2 up and 10 back.
    guard.transform.setPosition(s.playerObject->transform.position() + ape::Vec3(6, 0, 10));
    cam.transform.setPosition(s.playerObject->transform.position() + ape::Vec3(0, 2, -10));

    s.qm->changeWeapon();
    EXPECT_FALSE(baton.activeSelf());
    EXPECT_TRUE(rifle.activeSelf());
    EXPECT_EQ(ws.activeWeapon.get(), &rifle);

    s.qm->startFuriousAttack();
    EXPECT_TRUE(fa.enableAttack);
    // The guard is off to one side, so the tap has to be aimed by projecting its position through
    // the camera. The button is down for one frame only.
    ape::Vec3 p = cam.get<ape::Camera>()->worldToScreenPoint(guard.transform.position());
    w.input().setMousePosition({p.x, p.y});
    w.input().setMouseButton(0, true);
    w.frame(1.0f / 60);
    w.input().setMouseButton(0, false);
    ASSERT_TRUE(fa.rotate);
    EXPECT_EQ(w.time().timeScale, 0.5f);

    // The Ref turns false once the guard is destroyed, which ends the loop early; 300 frames at
    // 1/60 allow at most 5 seconds.
    for (int i = 0; i < 300 && prey; ++i)
        w.frame(1.0f / 60);
    EXPECT_FALSE(prey);
    EXPECT_EQ(s.qm->Amount, std::vector<int>{0});
    EXPECT_EQ(w.time().timeScale, 1);
}

} // namespace
