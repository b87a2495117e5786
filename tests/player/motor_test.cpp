// The character motor on a plane: speed limits, acceleration, jumps with the grace window and the
// held extra height, falling, ceilings and sliding on steep ground.
#include "fixture.hpp"

#include "game/player/character_motor_c.hpp"

#include <cmath>

using namespace ape;
using game::CharacterMotorC;

namespace {

constexpr float kStep = 1.0f / 50.0f;

class Motor : public playertest::World {
  protected:
    GameObject& ape_ = inactive("Ape");
    CharacterMotorC& motor = ape_.add<CharacterMotorC>();
    playertest::PlaneBody ground{ape_};

    void SetUp() override {
        motor.setBody(&ground);
        ape_.setActive(true);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            motor.step(kStep);
    }
    float horizontalSpeed() const { return std::hypot(motor.movement.velocity.x, motor.movement.velocity.z); }
    // Steps while the button is held for `hold` steps, and returns the highest foot height reached.
    float jumpApex(int hold) {
        motor.inputJump = false;
        motor.step(kStep);
        float top = 0;
        for (int i = 0; i < 200; ++i) {
            motor.inputJump = i < hold;
            motor.step(kStep);
            top = std::max(top, ape_.transform.position().y);
        }
        return top;
    }
};

TEST_F(Motor, WalksAtSixUnitsPerSecondAfterAccelerating) {
    motor.inputMoveDirection = {0, 0, 1};
    steps(5); // 0.1 s at 30 units/s² gives 3 units/s
    EXPECT_NEAR(horizontalSpeed(), 3.0f, 0.01f);
    steps(95);
    EXPECT_NEAR(horizontalSpeed(), 6.0f, 1e-3f);
    // 2 s: 0.2 s of acceleration cost 0.6 units against 12 at full speed.
    EXPECT_NEAR(ape_.transform.position().z, 11.4f, 0.1f);
    EXPECT_NEAR(ape_.transform.position().y, 0.0f, 1e-4f);
    EXPECT_TRUE(motor.isGrounded());
    EXPECT_TRUE(motor.touchedGroundBelow());
}

TEST_F(Motor, SpeedLimitsFormAnEllipseAndScaleWithInputLength) {
    struct Case {
        Vec3 input;
        float forward, sideways, backwards;
        float speed;
    } cases[] = {
        {{1, 0, 0}, 6, 6, 6, 6},                           // sideways
        {{0, 0, -1}, 6, 6, 3, 3},                          // backwards has its own limit
        {{0, 0, 1}, 12, 12, 6, 12},                        // sprint limits
        {{0, 0, 0.25f}, 6, 6, 6, 1.5f},                    // a quarter of the input, a quarter of the speed
        {{0.70710678f, 0, 0.70710678f}, 12, 6, 6, 7.589f}, // on the ellipse between the two limits
    };
    for (const Case& c : cases) {
        ape_.transform.setPosition({0, 0, 0});
        motor.movement.velocity = Vec3(0.0f);
        motor.movement.maxForwardSpeed = c.forward;
        motor.movement.maxSidewaysSpeed = c.sideways;
        motor.movement.maxBackwardsSpeed = c.backwards;
        motor.inputMoveDirection = c.input;
        steps(100);
        EXPECT_NEAR(horizontalSpeed(), c.speed, 0.01f) << c.input.x << "," << c.input.z;
    }
}

TEST_F(Motor, InputIsInWorldSpaceWhateverWayTheApeFaces) {
    ape_.transform.setEulerAngles({0, 90, 0});
    motor.inputMoveDirection = {0, 0, 1};
    steps(50);
    EXPECT_NEAR(motor.movement.velocity.z, 6.0f, 1e-3f);
    EXPECT_NEAR(motor.movement.velocity.x, 0.0f, 1e-3f);
}

TEST_F(Motor, WithoutControlTheInputCountsAsZeroAndTheApeSlowsDown) {
    motor.inputMoveDirection = {0, 0, 1};
    steps(50);
    motor.canControl = false;
    steps(5);
    EXPECT_NEAR(horizontalSpeed(), 3.0f, 0.01f); // ground deceleration still applies
    steps(20);
    EXPECT_NEAR(horizontalSpeed(), 0.0f, 1e-4f);
    motor.inputJump = true;
    steps(10);
    EXPECT_NEAR(ape_.transform.position().y, 0.0f, 1e-4f); // and no jump either
}

TEST_F(Motor, TakeOffSpeedIsRootOfTwiceHeightTimesGravity) {
    EXPECT_NEAR(motor.jumpVerticalSpeed(1), std::sqrt(20.0f), 1e-5f);
    motor.movement.gravity = 30;
    EXPECT_NEAR(motor.jumpVerticalSpeed(1), std::sqrt(60.0f), 1e-5f);
    motor.movement.gravity = 0;
    EXPECT_EQ(motor.jumpVerticalSpeed(1), 0.0f);
}

TEST_F(Motor, ATapJumpsTheBaseHeightAndHoldingAddsTheExtraHeight) {
    float tap = jumpApex(1);
    EXPECT_NEAR(tap, 1.0f, 0.1f);
    EXPECT_TRUE(motor.isGrounded()); // landed again
    float held = jumpApex(200);
    EXPECT_NEAR(held, 1.0f + 4.1f, 0.15f);
    // Releasing half-way through the hold window gives something in between.
    float half = jumpApex(25);
    EXPECT_GT(half, tap + 1.0f);
    EXPECT_LT(half, held - 1.0f);
}

TEST_F(Motor, HoldingTheButtonAfterLandingDoesNotJumpAgain) {
    jumpApex(200);
    motor.inputJump = true;
    steps(100);
    EXPECT_NEAR(ape_.transform.position().y, 0.0f, 1e-4f);
    EXPECT_FALSE(motor.isJumping());
}

TEST_F(Motor, APressShortlyBeforeLandingJumpsOnLandingALateOneDoesNot) {
    // Drop from 3 units and count the steps to touch down.
    auto dropSteps = [&] {
        ape_.transform.setPosition({0, 3, 0});
        motor.movement.velocity = Vec3(0.0f);
        int n = 0;
        do {
            motor.step(kStep);
            ++n;
        } while (!motor.isGrounded() && n < 500);
        return n;
    };
    steps(1);
    int land = dropSteps();
    ASSERT_GT(land, 20);

    struct Case {
        int stepsBefore; // the press comes this many steps before the landing step
        bool jumps;
    } cases[] = {{7, true}, {3, true}, {12, false}};
    for (const Case& c : cases) {
        ape_.transform.setPosition({0, 3, 0});
        motor.movement.velocity = Vec3(0.0f);
        motor.inputJump = false;
        steps(1);
        motor.inputJump = false;
        for (int i = 1; i < land - c.stepsBefore; ++i)
            motor.step(kStep);
        motor.inputJump = true; // pressed and held from here on
        float top = 0;
        for (int i = 0; i < 40; ++i) {
            motor.step(kStep);
            if (i > c.stepsBefore + 2) top = std::max(top, ape_.transform.position().y);
        }
        if (c.jumps)
            EXPECT_GT(top, 0.5f) << c.stepsBefore;
        else
            EXPECT_LT(top, 0.01f) << c.stepsBefore;
        motor.inputJump = false;
        steps(200);
    }
}

TEST_F(Motor, FallsNoFasterThanTheFallLimit) {
    ground.hasGround = false;
    steps(200);
    EXPECT_NEAR(motor.movement.velocity.y, -20.0f, 1e-3f);
    EXPECT_FALSE(motor.isGrounded());
}

TEST_F(Motor, ACeilingEndsTheHeldRise) {
    ground.ceiling = 2.0f;
    float top = jumpApex(200);
    EXPECT_NEAR(top, 2.0f, 1e-4f);
    EXPECT_FALSE(motor.jumping.holdingJumpButton);
}

TEST_F(Motor, SlidesDownSlopesTooSteepToStandOnAndStaysOnWalkableOnes) {
    ground.tilt(30);
    steps(100);
    EXPECT_FALSE(motor.isSliding());
    EXPECT_NEAR(ape_.transform.position().z, 0.0f, 0.05f);

    ground.tilt(60);
    steps(2);
    EXPECT_TRUE(motor.isSliding());
    steps(100);
    // Downhill (+z) at about the sliding speed, along the slope.
    EXPECT_GT(ape_.transform.position().z, 10.0f);
    EXPECT_NEAR(glm::length(motor.movement.velocity), 15.0f, 1.0f);
    EXPECT_NEAR(ape_.transform.position().y, ground.groundHeightAt(ape_.transform.position()), 0.05f);
}

TEST_F(Motor, SidewaysInputSteersASlideAndSlidingCanBeSwitchedOff) {
    ground.tilt(60);
    motor.inputMoveDirection = {1, 0, 0};
    steps(100);
    EXPECT_GT(ape_.transform.position().x, 10.0f); // full sideways control at the sliding speed

    motor.sliding.enabled = false;
    steps(1);
    EXPECT_FALSE(motor.isSliding());
}

TEST_F(Motor, WalkingUphillIsSlowerThanOnTheFlat) {
    EXPECT_FLOAT_EQ(game::evaluateCurve(motor.movement.slopeSpeedMultiplier, -90), 1);
    EXPECT_FLOAT_EQ(game::evaluateCurve(motor.movement.slopeSpeedMultiplier, -20), 1);
    EXPECT_FLOAT_EQ(game::evaluateCurve(motor.movement.slopeSpeedMultiplier, 45), 0.5f);
    EXPECT_FLOAT_EQ(game::evaluateCurve(motor.movement.slopeSpeedMultiplier, 90), 0);
    EXPECT_FLOAT_EQ(game::evaluateCurve(motor.movement.slopeSpeedMultiplier, 120), 0);

    ground.tilt(30); // falls away toward +z: walking toward -z climbs
    motor.inputMoveDirection = {0, 0, -1};
    steps(150);
    float climbing = glm::length(motor.movement.velocity);
    EXPECT_LT(climbing, 5.0f);
    EXPECT_GT(climbing, 2.0f);
}

TEST_F(Motor, TheFrameLoopStepsTheMotorAtThePhysicsRate) {
    motor.inputMoveDirection = {0, 0, 1};
    frames(120);
    EXPECT_NEAR(ground.moves, 100, 1); // 2 s at 50 steps a second
    EXPECT_NEAR(ape_.transform.position().z, 11.4f, 0.15f);
    int moves = ground.moves;
    ape_.setActive(false);
    frames(60);
    EXPECT_EQ(ground.moves, moves);
}

} // namespace
