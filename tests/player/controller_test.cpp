// The player controller's movement input: shaping, facing, freezing, pausing, the jump lock, and
// sprint starts, ends and stamina.
#include "player_fixture.hpp"

#include "platform/touch/touch.hpp"

#include <cmath>
#include <functional>

using namespace ape;

namespace {

// Feeds axes and buttons to the player controller and checks what it passes to the motor and
// animator, along with its own sprint, stamina and jump state. The Controller fixture builds the
// ape and grounds it before each test, while Setup leaves building to the test so that fields can
// be changed before creation runs. An axis or button stays as set until it is changed, and counts
// from the next frame, so the pattern is to set input, run frames, then check.
class Controller : public playertest::Player {
  protected:
    void SetUp() override {
        Player::SetUp();
        build();
        frames(2); // a physics step has put the ape on the ground
    }
    void axes(float h, float v) {
        in().setAxis("Horizontal", h);
        in().setAxis("Vertical", v);
    }
};

TEST_F(Controller, StickAndKeysAreShapedIntoTheMoveDirection) {
    // The input's length is cut to 1 and then squared, with the direction kept. (0.3, 0.4) has
    // length 0.5, which becomes 0.25, so both parts are halved. Cutting first matters for (3, 0),
    // which would otherwise give 9.
    struct Case {
        float h, v;
        Vec3 expected;
    } cases[] = {
        {1, 1, {0.70710678f, 0, 0.70710678f}}, // keyboard diagonal: length 1, not 1.41
        {0.5f, 0, {0.25f, 0, 0}},              // half deflection: a quarter
        {0, -0.5f, {0, 0, -0.25f}},
        {0.3f, 0.4f, {0.15f, 0, 0.2f}}, // length 0.5 becomes 0.25, same direction
        {0, 1, {0, 0, 1}},
        {0, 0, {0, 0, 0}},
        {3, 0, {1, 0, 0}}, // beyond the axis range counts as full
    };
    for (const Case& c : cases) {
        axes(c.h, c.v);
        frames(1);
        EXPECT_NEAR(motor->inputMoveDirection.x, c.expected.x, 1e-5f) << c.h << "," << c.v;
        EXPECT_NEAR(motor->inputMoveDirection.z, c.expected.z, 1e-5f) << c.h << "," << c.v;
        EXPECT_EQ(motor->inputMoveDirection.y, 0.0f);
    }
}

TEST_F(Controller, TheTouchJoysticksForwardDeflectionMovesTheApeWhenItLeavesMovingToTheMotor) {
    // The selector's joystick, as the scene has it.
    auto& stick = *joystick->get<VirtualJoystick>();
    stick.verticalAction = JoystickAction::None;
    stick.setTargets(player);
    stick.setStick({0, 0.5f});
    // The stick's forward half is shaped like an axis, 0.5 to 0.25, and a full key on top still
    // gives no more than 1. It counts only while the stick has a speed, targets this ape and does
    // not move it itself, since the ape would otherwise be driven twice.
    struct Case {
        const char* name;
        std::function<void()> setup;
        float keyboard;
        float expected;
    } cases[] = {
        {"joystick alone", [] {}, 0, 0.25f},
        {"with the keys, clamped", [] {}, 1, 1},
        {"stopped joystick", [&] { stick.setSpeeds(0, 0); }, 0, 0},
        {"joystick moving the ape itself", [&] { stick.verticalAction = JoystickAction::Translate; }, 0, 0},
        {"aimed elsewhere", [&] { stick.setTargets(hub); }, 0, 0},
    };
    for (auto& c : cases) {
        // The cases change one shared stick, so its settings are put back before each setup runs.
        stick.verticalAction = JoystickAction::None;
        stick.setSpeeds(70, 4);
        stick.setTargets(player);
        c.setup();
        axes(0, c.keyboard);
        frames(1);
        EXPECT_NEAR(motor->inputMoveDirection.z, c.expected, 1e-5f) << c.name;
    }
    // The walk cycle and the sprint follow the joystick as they follow the keys.
    axes(0, 0);
    // The last case left the stick aimed at the hub.
    stick.setTargets(player);
    stick.setStick({0, 1});
    in().setButton("Sprint", true);
    frames(2);
    EXPECT_FLOAT_EQ(animator->getFloat("vertical"), 1.0f);
    EXPECT_TRUE(controller->sprint);
}

TEST_F(Controller, InputIsRelativeToTheWayTheApeFaces) {
    // With a yaw of 90 degrees the ape's forward is world +x, so pushing forward must come out on
    // x.
    player->transform.setEulerAngles({0, 90, 0});
    axes(0, 1);
    frames(1);
    EXPECT_NEAR(motor->inputMoveDirection.x, 1.0f, 1e-5f);
    EXPECT_NEAR(motor->inputMoveDirection.z, 0.0f, 1e-5f);
}

TEST_F(Controller, WalkingForTwoSecondsCoversAboutSixUnitsASecond) {
    axes(0, 1);
    double t0 = world.time().time;
    float z0 = player->transform.position().z;
    runFor(2.0);
    // Divides by the time that really passed, as a run made of whole frames need not last exactly
    // two seconds.
    float speed = (player->transform.position().z - z0) / static_cast<float>(world.time().time - t0);
    EXPECT_NEAR(speed, 6.0f, 0.4f);
}

TEST_F(Controller, FrozenApeGetsNoMoveInputButKeepsAHeldJump) {
    in().setButton("Jump", true);
    axes(0, 1);
    frames(1);
    EXPECT_TRUE(motor->inputJump);
    // The forward axis stays at 1 throughout, so a zero direction can only come from the freeze.
    // The released jump button goes unread for the same reason.
    status->freeze = true;
    in().setButton("Jump", false);
    for (int i = 0; i < 5; ++i) {
        frames(1);
        EXPECT_EQ(motor->inputMoveDirection, Vec3(0.0f));
    }
    EXPECT_TRUE(motor->inputJump); // the press at the moment of freezing stays registered
    in().setButton("Sprint", true);
    frames(5);
    EXPECT_FALSE(controller->sprint);
    status->freeze = false;
    // One frame after the thaw both inputs are read again, so the held axis counts and the old
    // jump is dropped.
    frames(1);
    EXPECT_NEAR(motor->inputMoveDirection.z, 1.0f, 1e-5f);
    EXPECT_FALSE(motor->inputJump);
}

TEST_F(Controller, PausedGameKeepsTheLastMoveDirection) {
    axes(0.5f, 0);
    frames(1);
    // Frames still run at time scale 0, but the controller skips its input. The 0.25 from the
    // earlier half deflection stays, and neither the new axis nor the jump gets through.
    world.setTimeScale(0);
    axes(0, 1);
    in().setButton("Jump", true);
    frames(10);
    EXPECT_NEAR(motor->inputMoveDirection.x, 0.25f, 1e-5f);
    EXPECT_NEAR(motor->inputMoveDirection.z, 0.0f, 1e-5f);
    EXPECT_FALSE(motor->inputJump);
    EXPECT_FALSE(controller->alwJump);
    world.setTimeScale(1);
    frames(1);
    EXPECT_NEAR(motor->inputMoveDirection.z, 1.0f, 1e-5f);
}

TEST_F(Controller, HoldingJumpReplaysTheJumpStateEveryHalfSecond) {
    in().setButton("Jump", true);
    std::vector<double> plays;
    bool locked = false;
    for (int i = 0; i < 100; ++i) { // 1.65 s
        frames(1);
        // Counts the moments the lock goes from off to on, one for each replay. In this stretch
        // they fall near 0, 0.5, 1.0 and 1.5 seconds, which makes four.
        if (controller->alwJump && !locked) plays.push_back(world.time().time);
        locked = controller->alwJump;
        EXPECT_TRUE(motor->inputJump);
    }
    ASSERT_EQ(plays.size(), 4u);
    // A wait can end only on a frame, so a gap may be off by up to one frame.
    for (std::size_t k = 1; k < plays.size(); ++k)
        EXPECT_NEAR(plays[k] - plays[k - 1], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(animator->currentStateName(), "jump");
    in().setButton("Jump", false);
    // Longer than the half-second lock, so a lock begun just before the release has run out.
    frames(40);
    EXPECT_FALSE(controller->alwJump);
    EXPECT_FALSE(motor->inputJump);
}

TEST_F(Controller, SprintStartsOnlyOnTheGroundMovingForwardWithStaminaAndPermission) {
    struct Case {
        const char* name;
        float h, v;
        bool airborne, canSprint;
        float stamina;
        bool starts;
    } cases[] = {
        {"all met", 0, 1, false, true, 1, true},        {"airborne", 0, 1, true, true, 1, false},
        {"sideways only", 1, 0, false, true, 1, false}, {"backward", 0, -1, false, true, 1, false},
        {"not allowed", 0, 1, false, false, 1, false},  {"no stamina", 0, 1, false, true, 0, false},
    };
    for (const Case& c : cases) {
        // Each case starts on the ground with the button up and no sprint running, so the press
        // below is a new one and nothing carries over from the case before.
        in().setButton("Sprint", false);
        axes(0, 0);
        player->transform.setPosition({0, 0, 0});
        ground->hasGround = true;
        frames(3);
        ASSERT_FALSE(controller->sprint) << c.name;
        if (c.airborne) {
            // Lifting the ape is not enough while the ground is still reported. The frames after
            // it let the motor notice the loss.
            ground->hasGround = false;
            player->transform.setPosition({0, 50, 0});
            frames(3);
        }
        controller->canSprint = c.canSprint;
        // No refill, or the case with no stamina could gain some before the press is handled.
        controller->staminaRefill = 0;
        controller->stamina = c.stamina;
        axes(c.h, c.v);
        in().setButton("Sprint", true);
        frames(1);
        EXPECT_EQ(controller->sprint, c.starts) << c.name;
    }
}

TEST_F(Controller, WithTheDefaultsTheFirstDrainEmptiesStaminaAndEndsTheSprint) {
    axes(0, 1);
    in().setButton("Sprint", true);
    frames(1);
    ASSERT_TRUE(controller->sprint);
    // The doubled speed limits are checked one frame after the sprint flag.
    frames(1);
    EXPECT_EQ(motor->movement.maxForwardSpeed, 12.0f);
    EXPECT_EQ(motor->movement.maxSidewaysSpeed, 12.0f);
    // One drain interval. A drain takes one unit, which is all the default stamina has to give.
    runFor(0.04);
    EXPECT_LE(controller->stamina, 0.01f);
    frames(1);
    EXPECT_FALSE(controller->sprint);
    EXPECT_EQ(motor->movement.maxForwardSpeed, 6.0f);
    EXPECT_EQ(motor->movement.maxSidewaysSpeed, 6.0f);
    // Winded: still holding the button does not start another sprint as stamina trickles back.
    runFor(1.0);
    EXPECT_FALSE(controller->sprint);
    // There is stamina again by now, so it is the button, held since the last sprint, that blocks
    // a new one. It has to be let go and pressed again.
    EXPECT_GT(controller->stamina, 0.2f);
    in().setButton("Sprint", false);
    frames(1);
    in().setButton("Sprint", true);
    frames(1);
    EXPECT_TRUE(controller->sprint);
}

TEST_F(Controller, ASprintDrainsOnePerStepAndEndsOnReleaseOrWhenForwardInputGoes) {
    // Both are raised, as stamina is what the sprint uses up and maxStamina sets the refill rate
    // and the ceiling.
    controller->maxStamina = 100;
    controller->stamina = 100;
    axes(0, 1);
    in().setButton("Sprint", true);
    frames(1);
    runFor(1.0);
    EXPECT_TRUE(controller->sprint);
    // A drain every 0.04 s: at 60 frames a second each wait ends on its third frame, 20 a second.
    EXPECT_NEAR(controller->stamina, 100 - 20, 1.5f);
    EXPECT_NEAR(std::hypot(motor->movement.velocity.x, motor->movement.velocity.z), 12.0f, 0.5f);

    in().setButton("Sprint", false);
    frames(1);
    EXPECT_FALSE(controller->sprint);
    EXPECT_EQ(motor->movement.maxForwardSpeed, 6.0f);
    controller->stamina = 50;
    runFor(1.0);
    EXPECT_NEAR(controller->stamina, 75, 0.5f); // refills a quarter of the capacity a second
    // At 25 a second, three more seconds would add 75 to the 75 there. The refill stops at the
    // capacity.
    runFor(3.0);
    EXPECT_EQ(controller->stamina, 100.0f);

    in().setButton("Sprint", true);
    frames(2);
    ASSERT_TRUE(controller->sprint);
    // Sprint stays pressed while the forward input goes, so it is the direction alone that ends
    // the run.
    axes(1, 0);
    frames(1);
    EXPECT_FALSE(controller->sprint);
    EXPECT_EQ(motor->movement.maxSidewaysSpeed, 6.0f);
}

TEST_F(Controller, ScriptedTurnFacesTheNodeForTwoSeconds) {
    // The node is 3 units up as well as 10 to the side. Only the flat direction may count, or the
    // ape would lean back to look at it.
    GameObject& node = thing("Node", "Untagged", {10, 3, 0});
    controller->RotationSpeed = 10;
    controller->rotateTowards(&node);
    EXPECT_TRUE(controller->rotating);
    runFor(1.0);
    Vec3 f = player->transform.forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-3f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f); // stays upright
    // Brings the total to 2.05 seconds, just past the two that the turn lasts, although the ape
    // faced the node long before.
    runFor(1.05);
    EXPECT_FALSE(controller->rotating);
}

TEST_F(Controller, FirstPersonCameraSwapsWithThePlayerCamera) {
    GameObject& tps = thing("TPS");
    GameObject& fps = thing("FPS");
    fps.setActive(false);
    // The player camera is held by the attack component, so the controller has to reach it there
    // to swap the two.
    attack->playerCam = &tps;
    controller->fpsCam = &fps;
    controller->enableFpsCam();
    EXPECT_FALSE(tps.activeSelf());
    EXPECT_TRUE(fps.activeSelf());
    controller->disableFpsCam();
    EXPECT_TRUE(tps.activeSelf());
    EXPECT_FALSE(fps.activeSelf());
}

class Setup : public playertest::Player {};

TEST_F(Setup, CreationFindsItsPartsAndClearsTheHudFlags) {
    GameObject* home = nullptr;
    // The callback makes its changes before the parts come live, so creation sees the home and the
    // altered values.
    build([&] {
        home = &world.createObject("Home");
        world.createObject("MALE", home);
        world.createObject("FEMALE", home);
        controller->home = home;
        controller->maxStamina = 50;
        // Set to true on purpose, as flags that were already false would not show that creation
        // clears them.
        controller->eats = controller->runr = true;
        status->mainModel = model;
        attack->useKinemo = false;
    });
    EXPECT_FALSE(controller->eats);
    EXPECT_FALSE(controller->runr);
    EXPECT_FALSE(controller->tutorial);
    EXPECT_EQ(controller->maleSleepPos.get(), home->findChild("MALE"));
    EXPECT_EQ(controller->femaleSleepPos.get(), home->findChild("FEMALE"));
    EXPECT_EQ(controller->stamina, 50.0f);
    EXPECT_EQ(controller->motor.get(), motor);
    EXPECT_EQ(controller->mainModel.get(), model);
    EXPECT_EQ(controller->questM.get(), static_cast<game::MissionEvents*>(quest));
    // The animation driver came live before the controller and switched the attack component to
    // the state machine.
    EXPECT_TRUE(controller->useKinemo);
}

TEST_F(Setup, ANewControllerCountsAsInTutorialUntilCreated) {
    // This one is never added to an object, so creation does not run and the field defaults can be
    // seen. Creation is what turns tutorial off.
    game::PlayerInputControllerC fresh;
    EXPECT_TRUE(fresh.tutorial);
    EXPECT_EQ(fresh.tutorialprogress, 0);
}

} // namespace
