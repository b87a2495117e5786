// The real scene played with its own buttons and keys: the health bar after a guard's blow, the
// rifle raised and fired, the controls held after a switch, the furious attack's charge and bite
// on the ape the player sees, the view kept when the ape dies, and drinking that holds it still.
#include "fixture.hpp"

#include "game/mission/quest_manager.hpp"
#include "game/player/attack_trigger_c.hpp"
#include "game/status/bullet_status_c.hpp"
#include "game/status/furious_attack.hpp"
#include "game/status/status_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/camera/camera.hpp"
#include "platform/touch/fingers.hpp"
#include "platform/touch/touch.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>

namespace {

using scenetest::GameScene;

game::StatusC* statusOf(ape::GameObject* o) {
    return o ? o->get<game::StatusC>() : nullptr;
}

void press(ape::World& w, const char* key) {
    w.input().setKey(key, true);
    w.frame();
    w.input().setKey(key, false);
    w.frame();
}

// The ape cannot move during the cut-scene and the statement; the guards wait until it can.
TEST_F(GameScene, NoGuardSetsUponTheApeBeforeTheStatementIsConfirmed) {
    loadQuest(6);
    ASSERT_TRUE(runUntil([&] { return shown("/Popups/InfoBox/InfoBoxOk"); }, 15));
    seconds(3); // a player reading the statement
    EXPECT_EQ(statusOf(player())->health, 100);
    EXPECT_EQ(world.findAll<game::BulletStatusC>().size(), 0u) << "a guard swung at the ape";
}

// The statement hides the HUD with the stick and the touch buttons: a finger there neither walks
// the ape (as a scene without a joystick would) nor presses a stand-in Jump button.
TEST_F(GameScene, WhileTheHudIsHiddenFingersNeitherWalkTheApeNorJump) {
    loadQuest(10);
    ASSERT_TRUE(runUntil([&] { return shown("/Popups/InfoBox/InfoBoxOk"); }, 15));
    ape::Fingers& fingers = ape::Fingers::of(world);
    ape::Vec3 from = player()->transform.position();
    fingers.down(1, {160, 560});
    fingers.down(2, {1160, 590}); // where a stand-in Jump button would be
    for (int i = 0; i < 60; ++i) {
        if (i == 1) fingers.move(1, {160, 470});
        fingers.feed();
        world.frame();
        EXPECT_FALSE(world.input().getButton("Jump"));
    }
    EXPECT_LT(glm::length(player()->transform.position() - from), 0.01f);
    fingers.up(1, {160, 470});
    fingers.up(2, {1160, 590});
}

TEST_F(GameScene, TheHealthBarFollowsTheApesHealthAfterAGuardsBlow) {
    loadQuest(6); // three guards stand a few steps from the start
    confirm();
    game::StatusC* s = statusOf(player());
    ASSERT_TRUE(runUntil([&] { return s->health < 100; }, 20)) << "no guard hit the ape";
    frames(1);
    auto* bar = at("/HUD/HealthBar")->get<ape::Image>();
    EXPECT_FLOAT_EQ(bar->fillAmount, static_cast<float>(s->health) / 200.0f);
    EXPECT_LT(bar->fillAmount, 0.5f);
}

TEST_F(GameScene, TheAimButtonRaisesTheRifleAndTheAttackFiresItsShots) {
    loadQuest(10);
    confirm();
    auto* attack = player()->get<game::AttackTriggerC>();
    EXPECT_TRUE(click("/HUD/AimButton"));
    EXPECT_FALSE(attack->zooming) << "the baton cannot be aimed";
    EXPECT_TRUE(click("/HUD/WeaponButton"));
    seconds(1.1f); // the controls are held for a second after a switch
    EXPECT_TRUE(click("/HUD/AimButton"));
    EXPECT_TRUE(attack->zooming);
    EXPECT_TRUE(shown("/HUD/Crosshair"));
    press(world, "K");
    seconds(0.2f);
    std::vector<ape::GameObject*> shots;
    for (auto* b : world.findAll<game::BulletStatusC>())
        if (b->gameObject().name == "BulletC(Clone)") shots.push_back(&b->gameObject());
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0]->get<game::BulletStatusC>()->playerAttack, 25); // the rifle's damage
    EXPECT_TRUE(click("/HUD/WeaponButton")); // the baton back in hand lowers the rifle
    EXPECT_FALSE(attack->zooming);
    EXPECT_FALSE(shown("/HUD/Crosshair"));
}

TEST_F(GameScene, AWeaponSwitchHoldsTheTouchAttackAndJumpForASecond) {
    loadQuest(10);
    confirm();
    auto* zones = world.findFirst<ape::TouchControls>();
    ASSERT_NE(zones, nullptr);
    ASSERT_GE(zones->zones.size(), 2u);
    EXPECT_TRUE(click("/HUD/WeaponButton"));
    frames(1);
    EXPECT_FALSE(zones->zoneEnabled(zones->zones[0].name));
    EXPECT_FALSE(zones->zoneEnabled(zones->zones[1].name));
    seconds(1.1f);
    EXPECT_TRUE(zones->zoneEnabled(zones->zones[0].name));
    EXPECT_TRUE(zones->zoneEnabled(zones->zones[1].name));
}

TEST_F(GameScene, TheFuriousChargeAndBitePlayOnTheModelThePlayerSees) {
    loadQuest(6);
    confirm();
    EXPECT_TRUE(click("/HUD/FuryButton"));
    auto* fury = player()->get<game::FuriousAttack>();
    ASSERT_TRUE(fury->enableAttack);
    // The guards are at the ape by now; one is sent eight steps ahead so the ape has a way to run.
    ape::GameObject* guard = at("/Enemies/zone7enemies/Guard");
    ape::Vec3 ahead = player()->transform.position() + player()->transform.forward() * 8.0f;
    guard->transform.setPosition(ahead);
    ape::Camera* cam = ape::Camera::active(world);
    ASSERT_NE(cam, nullptr);
    ape::Vec3 p = cam->worldToScreenPoint(ahead + ape::Vec3(0, 1, 0));
    world.input().setMousePosition({p.x, p.y});
    world.input().setMouseButton(0, true);
    frames(1);
    world.input().setMouseButton(0, false);
    ASSERT_TRUE(fury->rotate) << "the tap missed the guard";
    auto* model = fury->mainModel->get<ape::Animator>();
    ASSERT_NE(model, nullptr);
    std::vector<std::string> states;
    runUntil(
        [&] {
            std::string s = model->currentStateName();
            if (states.empty() || states.back() != s) states.push_back(s);
            return !fury->rotate;
        },
        10);
    EXPECT_NE(std::find(states.begin(), states.end(), "Run"), states.end())
        << ::testing::PrintToString(states) << model->gameObject().path();
    EXPECT_NE(std::find(states.begin(), states.end(), "Bite"), states.end())
        << ::testing::PrintToString(states);
}

TEST_F(GameScene, WhenTheApeDiesTheViewStaysOnTheSceneAndTheWholeHudGoes) {
    loadQuest(6);
    confirm();
    ape::Camera* before = ape::Camera::active(world);
    ASSERT_NE(before, nullptr);
    ape::Ref<ape::GameObject> view = before->gameObject().ref();
    statusOf(player())->OnDamage(10000, 0);
    ASSERT_TRUE(runUntil([&] { return shown("/Popups/FailedBox"); }, 5));
    EXPECT_EQ(at("/Player"), nullptr);
    ASSERT_TRUE(view) << "the player's camera went with its body";
    EXPECT_EQ(ape::Camera::active(world), before);
    EXPECT_FALSE(shown("/HUD"));
    EXPECT_FALSE(shown("/HUD/AttackButton"));
}

TEST_F(GameScene, DrinkingHoldsTheApeStillAgainstTheKeys) {
    loadQuest(10);
    confirm();
    world.input().setAxis("Vertical", 1); // W held
    seconds(0.5f);
    EXPECT_TRUE(click("/HUD/DrinkButton"));
    seconds(0.3f); // the walk dies down
    ape::Vec3 from = player()->transform.position();
    seconds(1.5f);
    EXPECT_LT(glm::length(player()->transform.position() - from), 0.05f);
    seconds(0.5f);
    EXPECT_GT(glm::length(player()->transform.position() - from), 1.0f); // walking again
    world.input().setAxis("Vertical", 0);
}

} // namespace
