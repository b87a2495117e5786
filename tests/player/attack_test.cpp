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

// Describes an object carrying one BulletStatusC. Equal lower and upper damage with no variance
// make the damage exactly 5, so tests can expect exact totals.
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

// Registers the melee and bullet templates before the player is built, then leaves building to
// ready(), so that a test can change the set-up first. Attacks show up as objects named after
// their template with "(Clone)" added, which the tests count and inspect.
class Attack : public playertest::Player {
  protected:
    void SetUp() override {
        Player::SetUp();
        addTemplate("Melee", attackDesc());
        addTemplate("BulletC", attackDesc());
    }
    // The callback runs after the default strengths are set and before the components come live,
    // so it can override these values and decide what creation finds.
    void ready(const std::function<void()>& configure = {}) {
        build([&] {
            status->addAtk = 7;
            status->addMatk = 3;
            if (configure) configure();
        });
        frames(2);
    }
    // Holds the key for exactly one frame. The release is seen from the next frame on, which makes
    // a second call a new press.
    void press(const char* key = "K") {
        in().setKey(key, true);
        frames(1);
        in().setKey(key, false);
    }
};

TEST_F(Attack, CreationTagsThePlayerCopiesStrengthAndBindsTheStatusRecord) {
    GameObject* icon = nullptr;
    ready([&] {
        // Set before creation, so the Player tag seen afterwards must have been put there by the
        // component.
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

// A cut-scene that started before the player came live tagged it out of the fight; that stays.
TEST_F(Attack, CreationKeepsATagACutSceneGaveThePlayer) {
    ready([&] { player->tag = "Dragable"; });
    EXPECT_EQ(player->tag, "Dragable");
}

TEST_F(Attack, TheMinimapCameraFollowsThePlayer) {
    Minimap* map = nullptr;
    ready([&] {
        // The link goes in two steps: the object tagged Minimap names the camera, and that
        // camera's Minimap component is the one told whom to follow.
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
        // With no point set, the component makes one from this template and attaches it to the
        // player; the "(Clone)" ending shows that it is a copy.
        attack->attackPointPrefab = {world.findTemplate("AttackPointT"), "AttackPointT"};
        player->transform.setPosition({2, 0, 3});
    });
    ASSERT_TRUE(attack->attackPoint);
    EXPECT_EQ(attack->attackPoint->name, "AttackPointT(Clone)");
    EXPECT_EQ(attack->attackPoint->parent(), player);
    EXPECT_FALSE(attack->freeze);

    LogCapture log;
    // Starts inactive, so that the component comes live with setActive below, after the log
    // capture is in place.
    GameObject& other = inactive("Other");
    auto& second = other.add<AttackTriggerC>();
    other.setActive(true);
    EXPECT_TRUE(log.contains("Please assign Attack Point"));
    EXPECT_TRUE(second.freeze);
    // Without a model of its own the component falls back to the object it sits on.
    EXPECT_EQ(second.mainModel.get(), &other);
}

TEST_F(Attack, FlinchPushesAlongTheHitForTwoTenthsOfASecondWithoutControl) {
    ready();
    Vec3 start = player->transform.position();
    // Sent by name, as other objects reach it; the later tests call Flinch directly.
    player->sendMessage("Flinch", Value::of(Vec3(1, 0, 0)));
    EXPECT_TRUE(attack->flinch);
    EXPECT_FALSE(motor->canControl);
    in().setAxis("Vertical", 1); // ignored while reeling
    runFor(0.1);
    EXPECT_TRUE(attack->flinch);
    // Makes 0.22 s in all, just past the 0.2 s of the knock-back.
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
    // The second hit came at 0.15 s, so its push ends at 0.35. The checks at 0.30 and 0.37 stand
    // on either side, while the first push alone would have ended at 0.2.
    runFor(0.07);
    EXPECT_FALSE(attack->flinch);
}

// The blow that kills the ape also pushes it, and a driving ape is put away: neither reels.
TEST_F(Attack, APlayerPutAwayOrOnItsWayOutTakesNoKnockBack) {
    ready();
    player->setActive(false);
    attack->Flinch({1, 0, 0});
    EXPECT_FALSE(attack->flinch);
    player->setActive(true);
    // A knock-back merely put off until the ape is active again would show up in this frame.
    frames(1);
    EXPECT_FALSE(attack->flinch);
    EXPECT_TRUE(motor->canControl);
    // No frame runs between this and the call below, so the component is still there to be called
    // although its object is on its way out.
    world.destroy(player);
    attack->Flinch({1, 0, 0});
    EXPECT_FALSE(attack->flinch);
    EXPECT_TRUE(motor->canControl);
}

TEST_F(Attack, HurtVoicePlaysOnlyWhileTheApeIsAlive) {
    ready([&] {
        attack->sound.hurtVoice = {"ape_hurt"};
        player->add<AudioSource>();
    });
    // The silent backend plays nothing but keeps a record of the clips asked for.
    auto* silent = AudioSystem::of(world).silent();
    ASSERT_NE(silent, nullptr);
    silent->clearRecord();
    attack->Flinch({1, 0, 0});
    ASSERT_EQ(silent->record().size(), 1u);
    EXPECT_EQ(silent->record()[0].clip, "ape_hurt");
    // Lets the first knock-back run out, so that zero health is the one thing left to keep the
    // second voice from playing.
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
        // Both points are siblings of the camera under one rig, so the camera can take over their
        // local position and rotation directly.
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

    // Called twice on purpose: unlike changeWeaponMode it sets aim mode and does not toggle it, so
    // the second call must not leave it.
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
    // WalkFree stands before 0 and again before 7, so a call that left the mode as it was would
    // fail there and not pass by chance.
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
    // Without the release, the second Escape would be the same key still held and would prove
    // nothing about a new press.
    in().setKey("Escape", false);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_EQ(playertest::callsTo("QuestManager.PauseMenu").size(), 1u);
    in().setKey("Escape", true);
    frames(1);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    // Still one call: with the clock stopped, the second press neither opens the window again nor
    // lets time run.
    EXPECT_EQ(playertest::callsTo("QuestManager.PauseMenu").size(), 1u);
}

TEST_F(Attack, WithoutAMissionManagerEscapeStopsTheClock) {
    ready();
    // Removes the object at once, so the key press in the next frame finds no mission manager to
    // open a window.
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
    // The default lunge would carry the ape forward during the swing; walking free keeps it in
    // place.
    ready([&] { attack->whileAttack = AttackTriggerC::WhileAttack::WalkFree; });
    press();
    EXPECT_TRUE(attack->isCasting);
    EXPECT_EQ(animator->currentStateName(), "Combo1");
    // The press starts the animation, and the hit object follows a moment later, within the next
    // 0.1 s.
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
    // The 7 comes from addAtk in ready().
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
        // Both branches run exactly one frame, so the loop lasts 90 frames with a press on every
        // sixth: 15 presses for six swings of 0.25 s. Presses made during a swing must chain the
        // next one without adding swings of their own.
        if (i % 6 == 0)
            press();
        else
            frames(1);
        // Notes a state just when it changes, so an idle state between two swings would appear in
        // the list.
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
    // Long enough for the first swing to end, so the two inputs give two separate swings and not
    // one chain.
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
        // The cases share one ape that keeps its place from the last case, so the lunge is
        // measured from where this swing starts.
        float z0 = player->transform.position().z;
        press();
        EXPECT_EQ(motor->canControl, c.controlDuring);
        runFor(0.5);
        EXPECT_TRUE(motor->canControl);
        // Compares two booleans: whether the ape moved more than 0.3 ahead, and whether it should
        // have.
        EXPECT_EQ(player->transform.position().z - z0 > 0.3f, c.lunges);
    }
}

TEST_F(Attack, NoAttacksWhileFrozenPausedOrReeling) {
    ready();
    // The three states are tried in turn, the first two undone before the next, and the objects
    // are counted once at the end. The final wait outlasts the knock-back, so a press saved up for
    // later would also be found.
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

// A baton (a weapon that cannot aim) stays in melee: aiming with it would fire shots from it.
TEST_F(Attack, OnlyAWeaponThatAimsEntersAimMode) {
    ready();
    for (bool canAim : {true, false}) {
        SCOPED_TRACE(canAim ? "aims" : "cannot aim");
        attack->canAim = canAim;
        attack->changeWeaponMode();
        EXPECT_EQ(attack->zooming, canAim);
        attack->gunMode();
        EXPECT_EQ(attack->zooming, canAim);
        // With a weapon that aims, the mode goes off here and on again at the second press. With
        // one that cannot, it stays off throughout.
        press("Q"); // the desktop's aim key toggles too
        EXPECT_FALSE(attack->zooming);
        press("Q");
        EXPECT_EQ(attack->zooming, canAim);
        // Leaves aim mode so that the second pass starts from melee like the first.
        attack->meleeMode();
    }
}

// The weapon handed over (or a buff) changes the status record's totals after creation; every
// attack object is set up with the totals at that moment, not a copy taken once.
TEST_F(Attack, EachAttackCarriesTheStatusRecordsCurrentStrength) {
    ready([&] { attack->whileAttack = AttackTriggerC::WhileAttack::WalkFree; });
    status->atk = 25;
    status->matk = 4;
    // Recomputes the totals from the new values. The expected attack is 25 and not 32, so the 7
    // from ready() is replaced and not added to.
    status->CalculateAttack();
    press();
    runFor(0.3);
    auto swings = named("Melee(Clone)");
    ASSERT_EQ(swings.size(), 1u);
    EXPECT_EQ(swings[0]->get<game::BulletStatusC>()->playerAttack, 25);
    EXPECT_EQ(attack->str, 25);
    EXPECT_EQ(attack->matk, 4);
}

// Each swing or shot turns the ape to the nearest foe it can reach: at arm's length on any side
// for a swing, ahead within 40 degrees for a shot; a shot flies at that foe from the muzzle.
TEST_F(Attack, SwingsAndShotsTurnTheApeToTheFoeTheyCanReach) {
    struct Case {
        const char* what;
        bool shot;
        Vec3 foe;
        bool turns;
    };
    // The first two foes are 2 and 2.5 units away, the third about 5. For the shots, (5, 0, 10)
    // lies about 27 degrees off the ape's heading and (10, 0, 2) about 79, on either side of the
    // 40 degree limit.
    const Case cases[] = {
        {"a guard beside the ape", false, {2, 0, 0}, true},
        {"a guard behind the ape", false, {0, 0, -2.5f}, true},
        {"a guard out of arm's reach", false, {0.5f, 0, 5}, false},
        {"a guard ahead and aside", true, {5, 0, 10}, true},
        {"a guard far to the side", true, {10, 0, 2}, false},
    };
    // Holds the ape in place, since the foe's position is given relative to it and a lunge would
    // change the angle.
    ready([&] { attack->whileAttack = AttackTriggerC::WhileAttack::Immobile; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The identity rotation faces +z, the heading from which the angles are measured and which
        // must remain when the ape does not turn.
        player->transform.setRotation(Quat(1, 0, 0, 0));
        GameObject& foe = thing("Guard", "Enemy", player->transform.position() + c.foe);
        if (c.shot) attack->gunMode();
        press();
        runFor(0.05);
        Vec3 ahead = player->transform.forward();
        Vec3 towards = glm::normalize(Vec3(c.foe.x, 0, c.foe.z));
        if (c.turns)
            EXPECT_NEAR(glm::dot(ahead, towards), 1, 1e-3f);
        else
            EXPECT_NEAR(glm::dot(ahead, Vec3(0, 0, 1)), 1, 1e-3f);
        if (c.shot) {
            auto shots = named("BulletC(Clone)");
            ASSERT_FALSE(shots.empty());
            Vec3 flies = shots.back()->transform.forward();
            // Measured from the shot and not from the ape, because the muzzle is not at the ape's
            // centre; height is left out of the comparison.
            Vec3 toFoe = foe.transform.position() - shots.back()->transform.position();
            toFoe.y = 0;
            EXPECT_EQ(glm::dot(flies, glm::normalize(toFoe)) > 0.999f, c.turns);
        }
        runFor(0.8);
        attack->meleeMode();
        world.destroy(&foe);
        // Removes the shots left over, so that the next case finds its own shot at the back of the
        // list.
        for (GameObject* o : named("BulletC(Clone)"))
            world.destroy(o);
        frames(1);
    }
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
    // The single shot from before is still there, so the burst accounts for the other three.
    EXPECT_EQ(named("BulletC(Clone)").size(), 4u);
    auto* hit = named("BulletC(Clone)")[0]->get<game::BulletStatusC>();
    EXPECT_EQ(hit->shooterTag, "Player");
}

} // namespace
