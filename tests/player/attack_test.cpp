// The attack component: creation, the knock-back, aim mode, the pause key and the player's own
// melee combo and rifle shots.
#include "player_fixture.hpp"

#include "game/status/bullet_status_c.hpp"
#include "game/status/weapon_switch.hpp"
#include "game/vehicles/tps_camera_c.hpp"
#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"
#include "platform/touch/touch.hpp"

using namespace ape;
using game::AttackTriggerC;

namespace {

ObjectDesc attackDesc() {
    ObjectDesc d;
    BehaviourDesc b;
    b.type = "BulletStatusC";
    b.fields.push_back({"damage", Value::of(5)});
    b.fields.push_back({"damageMax", Value::of(5)});
    b.fields.push_back({"variance", Value::of(0)});
    d.behaviours.push_back(b);
    return d;
}

class Attack : public playertest::Player {
  protected:
    void SetUp() override {
        Player::SetUp();
        addTemplate("Melee", attackDesc());
        addTemplate("BulletC", attackDesc());
    }
    void ready(const std::function<void()>& configure = {}) {
        build([&] {
            status->addAtk = 7;
            status->addMatk = 3;
            if (configure) configure();
        });
        frames(2);
    }
    void press(const char* key = "K") {
        in().setKey(key, true);
        frames(1);
        in().setKey(key, false);
    }
};

TEST_F(Attack, CreationTagsThePlayerCopiesStrengthAndBindsTheStatusRecord) {
    GameObject* icon = nullptr;
    ready([&] {
        player->tag = "Untagged";
        icon = &world.createObject("Crosshair");
        attack->aimIcon = icon;
    });
    EXPECT_EQ(player->tag, "Player");
    EXPECT_EQ(attack->str, 7);
    EXPECT_EQ(attack->matk, 3);
    EXPECT_EQ(status->mainModel.get(), model);
    EXPECT_TRUE(status->useKinemo);
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_FALSE(attack->freeze);
}

TEST_F(Attack, TheMinimapCameraFollowsThePlayer) {
    Minimap* map = nullptr;
    ready([&] {
        GameObject& hudMap = world.createObject("MinimapSwitch");
        hudMap.tag = "Minimap";
        GameObject& mapCam = world.createObject("MinimapCamera");
        map = &mapCam.add<Minimap>();
        hudMap.add<playertest::MinimapOnOffC>().minimapCam = &mapCam;
    });
    EXPECT_EQ(map->followed(), player);
}

TEST_F(Attack, MissingAttackPointIsMadeFromItsTemplateOrFreezesTheComponent) {
    ObjectDesc point;
    addTemplate("AttackPointT", point);
    ready([&] {
        attack->attackPoint = nullptr;
        attack->attackPointPrefab = {world.findTemplate("AttackPointT"), "AttackPointT"};
        player->transform.setPosition({2, 0, 3});
    });
    ASSERT_TRUE(attack->attackPoint);
    EXPECT_EQ(attack->attackPoint->name, "AttackPointT(Clone)");
    EXPECT_EQ(attack->attackPoint->parent(), player);
    EXPECT_FALSE(attack->freeze);

    LogCapture log;
    GameObject& other = inactive("Other");
    auto& second = other.add<AttackTriggerC>();
    other.setActive(true);
    EXPECT_TRUE(log.contains("Please assign Attack Point"));
    EXPECT_TRUE(second.freeze);
    EXPECT_EQ(second.mainModel.get(), &other);
}

TEST_F(Attack, FlinchPushesAlongTheHitForTwoTenthsOfASecondWithoutControl) {
    ready();
    Vec3 start = player->transform.position();
    player->sendMessage("Flinch", Value::of(Vec3(1, 0, 0)));
    EXPECT_TRUE(attack->flinch);
    EXPECT_FALSE(motor->canControl);
    in().setAxis("Vertical", 1); // ignored while reeling
    runFor(0.1);
    EXPECT_TRUE(attack->flinch);
    runFor(0.12);
    EXPECT_FALSE(attack->flinch);
    EXPECT_TRUE(motor->canControl);
    // 6 units a second for 0.2 s (12 frames at 60 a second).
    EXPECT_NEAR(player->transform.position().x - start.x, 1.2f, 0.11f);
    EXPECT_NEAR(player->transform.position().z, start.z, 0.05f);
}

TEST_F(Attack, ASecondHitRestartsTheKnockBack) {
    ready();
    attack->Flinch({0, 0, 1});
    runFor(0.15);
    attack->Flinch({0, 0, 1});
    runFor(0.15);
    EXPECT_TRUE(attack->flinch); // the first routine's end does not cut the second short
    runFor(0.07);
    EXPECT_FALSE(attack->flinch);
}

TEST_F(Attack, HurtVoicePlaysOnlyWhileTheApeIsAlive) {
    ready([&] {
        attack->sound.hurtVoice = {"ape_hurt"};
        player->add<AudioSource>();
    });
    auto* silent = AudioSystem::of(world).silent();
    ASSERT_NE(silent, nullptr);
    silent->clearRecord();
    attack->Flinch({1, 0, 0});
    ASSERT_EQ(silent->record().size(), 1u);
    EXPECT_EQ(silent->record()[0].clip, "ape_hurt");
    runFor(0.3);
    status->health = 0;
    attack->Flinch({1, 0, 0});
    EXPECT_EQ(silent->record().size(), 1u);
}

TEST_F(Attack, NoFlinchPushWhileDisallowed) {
    ready();
    attack->allowFlinch = false;
    Vec3 start = player->transform.position();
    attack->Flinch({1, 0, 0});
    runFor(0.3);
    EXPECT_NEAR(player->transform.position().x, start.x, 1e-4f);
}

TEST_F(Attack, AimModeTogglesTheCameraPointAndTheCrosshair) {
    GameObject *cam = nullptr, *zoom = nullptr, *normal = nullptr, *icon = nullptr;
    ready([&] {
        GameObject& rig = world.createObject("Rig");
        cam = &world.createObject("Camera", &rig);
        zoom = &world.createObject("Zoom", &rig);
        zoom->transform.localPosition = {0.5f, 1.6f, -1};
        zoom->transform.setLocalEulerAngles({5, 0, 0});
        normal = &world.createObject("Normal", &rig);
        normal->transform.localPosition = {0, 2, -4};
        icon = &world.createObject("Crosshair");
        attack->playerCam = cam;
        attack->zoomPoint = zoom;
        attack->normalPoint = normal;
        attack->aimIcon = icon;
    });
    attack->changeWeaponMode();
    EXPECT_TRUE(attack->zooming);
    EXPECT_EQ(cam->transform.localPosition, zoom->transform.localPosition);
    EXPECT_EQ(cam->transform.localRotation, zoom->transform.localRotation);
    EXPECT_TRUE(icon->activeSelf());
    attack->changeWeaponMode();
    EXPECT_FALSE(attack->zooming);
    EXPECT_EQ(cam->transform.localPosition, normal->transform.localPosition);
    EXPECT_FALSE(icon->activeSelf());

    attack->gunMode();
    attack->gunMode();
    EXPECT_TRUE(attack->zooming);
    EXPECT_EQ(cam->transform.localPosition, zoom->transform.localPosition);
}

TEST_F(Attack, MeleeModeLeavesAimModeAndTellsTheCameraAndTheWeapons) {
    GameObject* cam = nullptr;
    game::TPSCameraC* orbit = nullptr;
    game::WeaponSwitch* weapons = nullptr;
    ready([&] {
        cam = &world.createObject("Camera");
        orbit = &cam->add<game::TPSCameraC>();
        attack->playerCam = cam;
        weapons = &player->add<game::WeaponSwitch>();
    });
    attack->gunMode();
    orbit->shoot();
    attack->meleeMode();
    EXPECT_FALSE(attack->zooming);
    EXPECT_FALSE(orbit->lockOn);
    // Going back to melee tells the weapon switch, which keeps the weapon in hand as it is.
    EXPECT_EQ(weapons->counter, 0);
    EXPECT_FALSE(weapons->activeWeapon);
}

TEST_F(Attack, WhileAttackSetStoresTheModeAndMapsUnknownValuesToMeleeForward) {
    ready();
    struct Case {
        int value;
        AttackTriggerC::WhileAttack mode;
    } cases[] = {{1, AttackTriggerC::WhileAttack::Immobile}, {2, AttackTriggerC::WhileAttack::WalkFree},
                 {0, AttackTriggerC::WhileAttack::MeleeFwd}, {2, AttackTriggerC::WhileAttack::WalkFree},
                 {7, AttackTriggerC::WhileAttack::MeleeFwd}, {-1, AttackTriggerC::WhileAttack::MeleeFwd}};
    for (auto& c : cases) {
        attack->WhileAttackSet(c.value);
        EXPECT_EQ(attack->whileAttack, c.mode) << c.value;
    }
}

TEST_F(Attack, EscapeOpensThePauseWindowButCannotResume) {
    ready();
    in().setKey("Escape", true);
    frames(1);
    in().setKey("Escape", false);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_EQ(playertest::callsTo("QuestManager.PauseMenu").size(), 1u);
    in().setKey("Escape", true);
    frames(1);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_EQ(playertest::callsTo("QuestManager.PauseMenu").size(), 1u);
}

TEST_F(Attack, WithoutAMissionManagerEscapeStopsTheClock) {
    ready();
    world.destroyNow(hub);
    in().setKey("Escape", true);
    frames(1);
    EXPECT_EQ(world.time().timeScale, 0.0f);
}

TEST_F(Attack, EscapeIsIgnoredWhileReeling) {
    ready();
    attack->Flinch({1, 0, 0});
    in().setKey("Escape", true);
    frames(1);
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(Attack, OnePressSwingsOnceAndCreatesAConfiguredMeleeObjectAtTheAttackPoint) {
    ready([&] { attack->whileAttack = AttackTriggerC::WhileAttack::WalkFree; });
    press();
    EXPECT_TRUE(attack->isCasting);
    EXPECT_EQ(animator->currentStateName(), "Combo1");
    EXPECT_TRUE(named("Melee(Clone)").empty());
    runFor(0.1);
    auto swings = named("Melee(Clone)");
    ASSERT_EQ(swings.size(), 1u);
    GameObject* swing = swings[0];
    EXPECT_NEAR(glm::length(swing->transform.position() - attackPoint->transform.position()), 0.0f, 1e-4f);
    auto* hit = swing->get<game::BulletStatusC>();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->shooterTag, "Player");
    EXPECT_EQ(hit->shooter.get(), player);
    EXPECT_EQ(hit->playerAttack, 7);
    EXPECT_EQ(hit->totalDamage, 12); // strength 7 plus the weapon's 5
    runFor(0.2);
    EXPECT_FALSE(attack->isCasting);
    EXPECT_EQ(attack->comboStep, 1);
}

TEST_F(Attack, PressesDuringASwingChainUpToThreeSwings) {
    ready([&] { attack->whileAttack = AttackTriggerC::WhileAttack::WalkFree; });
    std::vector<std::string> states;
    for (int i = 0; i < 90; ++i) { // a press every 0.1 s for 1.5 s; a combo of three takes 0.75 s
        if (i % 6 == 0)
            press();
        else
            frames(1);
        if (states.empty() || states.back() != animator->currentStateName())
            states.push_back(animator->currentStateName());
    }
    EXPECT_EQ(states, (std::vector<std::string>{"Combo1", "Combo2", "Combo3", "Combo1", "Combo2", "Combo3"}));
    runFor(1.0);
    EXPECT_EQ(named("Melee(Clone)").size(), 6u);
}

TEST_F(Attack, TheMouseButtonAndTheOnScreenButtonAttackToo) {
    ready();
    in().setMouseButton(0, true);
    frames(1);
    in().setMouseButton(0, false);
    runFor(0.5);
    in().setButton("Attack", true);
    frames(1);
    in().setButton("Attack", false);
    runFor(0.5);
    EXPECT_EQ(named("Melee(Clone)").size(), 2u);
}

TEST_F(Attack, SwingsHoldTheApeUnlessItMayWalkFree) {
    struct Case {
        AttackTriggerC::WhileAttack mode;
        bool controlDuring;
        bool lunges;
    } cases[] = {{AttackTriggerC::WhileAttack::Immobile, false, false},
                 {AttackTriggerC::WhileAttack::MeleeFwd, false, true},
                 {AttackTriggerC::WhileAttack::WalkFree, true, false}};
    ready();
    for (auto& c : cases) {
        attack->whileAttack = c.mode;
        float z0 = player->transform.position().z;
        press();
        EXPECT_EQ(motor->canControl, c.controlDuring);
        runFor(0.5);
        EXPECT_TRUE(motor->canControl);
        EXPECT_EQ(player->transform.position().z - z0 > 0.3f, c.lunges);
    }
}

TEST_F(Attack, NoAttacksWhileFrozenPausedOrReeling) {
    ready();
    status->freeze = true;
    press();
    status->freeze = false;
    world.setTimeScale(0);
    press();
    world.setTimeScale(1);
    attack->Flinch({1, 0, 0});
    press();
    runFor(0.5);
    EXPECT_TRUE(named("Melee(Clone)").empty());
}

TEST_F(Attack, AimModeFiresRifleShotsSingleOrInBursts) {
    ready();
    attack->gunMode();
    press();
    runFor(0.5);
    EXPECT_EQ(named("BulletC(Clone)").size(), 1u);
    EXPECT_TRUE(named("Melee(Clone)").empty());
    attack->burst = true;
    press();
    runFor(0.6);
    EXPECT_EQ(named("BulletC(Clone)").size(), 4u);
    auto* hit = named("BulletC(Clone)")[0]->get<game::BulletStatusC>();
    EXPECT_EQ(hit->shooterTag, "Player");
}

} // namespace
