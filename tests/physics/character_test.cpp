// The character controller: slopes, steps, landing, walls, ceilings and teleports.
#include "physics_fixture.hpp"

#include <cmath>

using namespace ape;
using apetest::PhysicsTest;

namespace {

class Character : public PhysicsTest {
  protected:
    // Walks `frames` frames with a horizontal step and gravity-like fall per frame.
    CollisionFlags walk(CharacterController& cc, Vec3 perFrame, int frames) {
        CollisionFlags f = CollisionFlags::None;
        for (int i = 0; i < frames; ++i) {
            f = cc.move(perFrame + Vec3(0, -0.2f, 0));
            step();
        }
        return f;
    }
    static Vec3 feet(const CharacterController& cc) { return cc.transform().position(); }
};

struct SlopeCase {
    float degrees;
    bool climbs;
};

class Slopes : public Character, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(Slopes, ClimbsWithinTheLimitAndIsHeldBackAboveIt) {
    const SlopeCase c = GetParam();
    ground();
    ramp("Ramp", c.degrees, 2.0f);
    CharacterController& cc = character("Walker", {0, 0, 0});
    cc.slopeLimit = 45;
    walk(cc, {0, 0, 0.1f}, 100); // ten metres if nothing stopped it
    const Vec3 p = feet(cc);
    if (c.climbs) {
        // Well up the slope, the rounded bottom resting on it: the lowest point of the capsule
        // stands r / cos(angle) - r above the surface under its axis, plus the skin.
        EXPECT_GT(p.z, 7.0f);
        const float a = glm::radians(c.degrees);
        const float surface = (p.z - 2.0f) * std::tan(a);
        EXPECT_NEAR(p.y, surface + (cc.radius + cc.skinWidth) / std::cos(a) - cc.radius, 0.02f);
        EXPECT_TRUE(cc.isGrounded());
    } else {
        EXPECT_LT(p.y, 0.35f); // no higher than the step offset takes it
        EXPECT_LT(p.z, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, Slopes,
                         ::testing::Values(SlopeCase{15, true}, SlopeCase{30, true}, SlopeCase{40, true},
                                           SlopeCase{50, false}, SlopeCase{60, false}, SlopeCase{75, false}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.degrees));
                         });

struct StepCase {
    float height;
    bool climbs;
};

class Steps : public Character, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Steps, StepsOntoLowLedgesOnly) {
    const StepCase c = GetParam();
    ground();
    box("Ledge", {0, c.height / 2, 5}, {10, c.height, 4});
    CharacterController& cc = character("Walker", {0, 0, 0});
    cc.stepOffset = 0.3f;
    walk(cc, {0, 0, 0.1f}, 50);
    const Vec3 p = feet(cc);
    if (c.climbs) {
        EXPECT_GT(p.z, 4.0f);
        EXPECT_NEAR(p.y, c.height, 0.05f);
    } else {
        EXPECT_NEAR(p.z, 3.0f - cc.radius, 0.05f);
        EXPECT_NEAR(p.y, 0.0f, 0.05f);
    }
    EXPECT_TRUE(cc.isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Heights, Steps,
                         ::testing::Values(StepCase{0.1f, true}, StepCase{0.25f, true},
                                           StepCase{0.45f, false}, StepCase{1.0f, false}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.height * 100));
                         });

TEST_F(Character, LandsAndReportsGroundOnlyOnceItTouches) {
    ground();
    CharacterController& cc = character("Faller", {0, 3, 0});
    int airborne = 0;
    float fall = 0;
    for (int i = 0; i < 100 && !cc.isGrounded(); ++i) {
        fall += 9.81f * kStep;
        CollisionFlags f = cc.move({0, -fall * kStep, 0});
        if (!hasFlag(f, CollisionFlags::Below)) ++airborne;
        step();
    }
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_GT(airborne, 30); // three metres of free fall takes about 0.78 s
    EXPECT_NEAR(feet(cc).y, 0.0f, 0.03f);
    // A move that does not go down does not touch the ground.
    EXPECT_FALSE(hasFlag(cc.move({0.1f, 0, 0}), CollisionFlags::Sides));
    EXPECT_TRUE(hasFlag(cc.move({0, -0.1f, 0}), CollisionFlags::Below));
}

TEST_F(Character, SlidesAlongAWallItWalksIntoAtAnAngle) {
    ground();
    box("Wall", {0, 2, 3.5f}, {40, 4, 1}); // near face at z 3
    CharacterController& cc = character("Walker", {0, 0, 0});
    bool touchedSide = false;
    for (int i = 0; i < 60; ++i) {
        touchedSide |= hasFlag(cc.move({0.1f, -0.2f, 0.1f}), CollisionFlags::Sides);
        step();
    }
    const Vec3 p = feet(cc);
    EXPECT_TRUE(touchedSide);
    EXPECT_NEAR(p.z, 3.0f - cc.radius - cc.skinWidth, 0.03f);
    // Along the wall it keeps (nearly) its whole sideways speed.
    EXPECT_NEAR(p.x, 6.0f, 0.2f);
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
}

TEST_F(Character, StopsAtACorner) {
    ground();
    box("WallZ", {0, 2, 3.5f}, {40, 4, 1});
    box("WallX", {3.5f, 2, 0}, {1, 4, 40});
    CharacterController& cc = character("Walker", {0, 0, 0});
    walk(cc, {0.1f, 0, 0.1f}, 60);
    const Vec3 p = feet(cc);
    EXPECT_NEAR(p.x, 2.5f - cc.skinWidth, 0.03f);
    EXPECT_NEAR(p.z, 2.5f - cc.skinWidth, 0.03f);
}

TEST_F(Character, HitsItsHeadOnACeiling) {
    ground();
    box("Ceiling", {0, 3, 0}, {10, 1, 10}); // underside at 2.5
    CharacterController& cc = character("Jumper", {0, 0, 0});
    CollisionFlags f = cc.move({0, 1.0f, 0});
    EXPECT_TRUE(hasFlag(f, CollisionFlags::Above));
    EXPECT_NEAR(feet(cc).y, 0.5f - cc.skinWidth, 0.03f);
}

TEST_F(Character, FollowsItsObjectWhenCodeMovesIt) {
    ground();
    box("Wall", {10, 2, 0}, {1, 4, 10}); // near face at x 9.5
    CharacterController& cc = character("Walker", {0, 0, 0});
    cc.transform().setPosition({8, 0, 0});
    step();
    cc.move({2, -0.1f, 0});
    EXPECT_NEAR(feet(cc).x, 9.5f - cc.radius - cc.skinWidth, 0.03f);
}

TEST_F(Character, ReportsTheVelocityOfItsLastMove) {
    ground();
    CharacterController& cc = character("Walker", {0, 0, 0});
    step();
    cc.move({0.05f, -0.01f, 0});
    EXPECT_NEAR(cc.velocity().x, 0.05f / kStep, 1e-3f);
    EXPECT_NEAR(cc.velocity().z, 0.0f, 1e-3f);
}

TEST_F(Character, StandsFirmAgainstADynamicBodyThrownAtIt) {
    ground();
    CharacterController& cc = character("Walker", {0, 0, 0});
    GameObject& crate = box("Crate", {0, 0.25f, 1.5f}, {0.5f, 0.5f, 0.5f});
    crate.add<Rigidbody>().mass = 5;
    step();
    crate.get<Rigidbody>()->setVelocity({0, 0, -3});
    step(50);
    // The crate stopped at the capsule's front (z 0.5) instead of passing through it.
    EXPECT_GT(crate.transform.position().z, 0.5f + 0.25f - 0.05f);
    EXPECT_NEAR(feet(cc).z, 0.0f, 1e-4f);
}

TEST_F(Character, SimpleMoveWalksWithGravity) {
    ground();
    CharacterController& cc = character("Walker", {0, 2, 0});
    bool grounded = false;
    for (int i = 0; i < 100; ++i) {
        step();
        grounded = cc.simpleMove({2, 5, 0}); // the upward part is ignored
    }
    EXPECT_TRUE(grounded);
    EXPECT_NEAR(feet(cc).y, 0.0f, 0.05f);
    EXPECT_NEAR(feet(cc).x, 4.0f, 0.1f);
}

} // namespace
