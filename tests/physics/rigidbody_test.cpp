// Rigid bodies: gravity switch, constraints, force modes, drag, kinematic bodies and sleep.
#include "physics_fixture.hpp"

#include <cmath>

using namespace ape;
using apetest::PhysicsTest;

namespace {

class Bodies : public PhysicsTest {
  protected:
    // A unit cube on which gravity and angular drag do nothing, so a test sees the effect of its
    // own forces. Tests that need gravity switch it back on.
    Rigidbody& floating(const std::string& name, Vec3 pos, float mass = 2.0f) {
        GameObject& o = box(name, pos, {1, 1, 1});
        auto& rb = o.add<Rigidbody>();
        rb.mass = mass;
        rb.useGravity = false;
        rb.angularDrag = 0;
        return rb;
    }
};

TEST_F(Bodies, GravityCanBeSwitchedOffAndOn) {
    Rigidbody& rb = floating("Crate", {0, 10, 0});
    // Fifty steps of 1/50 s make one second.
    step(50);
    EXPECT_FLOAT_EQ(rb.transform().position().y, 10.0f);
    rb.useGravity = true;
    step(50);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.05f);
    // Free fall covers 4.905 m in a second. Speed is updated before position in each step, which
    // adds up to 9.81 * 0.51 = 5.003 m, so the tolerance has to allow for that extra 0.1 m.
    EXPECT_NEAR(rb.transform().position().y, 10.0f - 0.5f * 9.81f, 0.15f);
    rb.useGravity = false;
    step(10);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.05f); // it keeps its speed, no longer gains any
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedSpeed; // after one step, for 10 units on a 2 kg body
};

class ForceModes : public Bodies, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityByTheirOwnMeasure) {
    Rigidbody& rb = floating("Crate", {0, 0, 0}, 2.0f);
    step();
    rb.addForce({10, 0, 0}, GetParam().mode);
    step();
    // Read after one step because the force acts during the step, not at the call.
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-3f);
    step(); // forces last one step only
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-3f);
}

// Force and Acceleration act over one step of 1/50 s, Impulse and VelocityChange at once; Force
// and Impulse are divided by the 2 kg. Ten units therefore give 0.1, 0.2, 5 and 10 m/s.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2.0f / 50.0f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f / 50.0f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 5.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, ForceAtAPointOffTheCentreAlsoTurnsTheBody) {
    Rigidbody& rb = floating("Crate", {0, 0, 0});
    step();
    // The point of attack does not change the linear result: 10 / 2 kg = 5 m/s. The lever (0.5, 0,
    // 0) crossed with the push (0, 0, 10) gives an angular impulse of (0, -5, 0), so the spin is
    // about y alone.
    rb.addForceAtPosition({0, 0, 10}, {0.5f, 0, 0}, ForceMode::Impulse);
    step();
    EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-3f);
    // A push along +z on the +x side turns it about -y.
    EXPECT_LT(rb.angularVelocity().y, -1.0f);
    EXPECT_NEAR(rb.angularVelocity().x, 0.0f, 1e-3f);
    EXPECT_NEAR(rb.angularVelocity().z, 0.0f, 1e-3f);
}

struct ConstraintCase {
    const char* name;
    int constraints;
    Vec3 expectedMove; // per axis: 1 where the body may move
    bool mayTurn;
};

class Constraints : public Bodies, public ::testing::WithParamInterface<ConstraintCase> {};

// Every case gets the same treatment: gravity pulls along y, the velocity change pushes along x
// and z, and the off-centre impulse turns the body. What stays still is therefore held by the
// constraints.
TEST_P(Constraints, FreezeTheAxesTheyName) {
    const ConstraintCase c = GetParam();
    Rigidbody& rb = floating("Crate", {0, 5, 0});
    rb.useGravity = true;
    rb.constraints = c.constraints;
    step();
    // Taken after the first step, so the fall during that step does not count as movement.
    const Vec3 start = rb.transform().position();
    const Quat turn = rb.transform().rotation();
    rb.addForce({3, 0, 2}, ForceMode::VelocityChange);
    // The offset (0.5, 0.5, 0) makes the push along z turn the body about both x and y, besides
    // adding 5 / 2 = 2.5 m/s along z.
    rb.addForceAtPosition({0, 0, 5}, start + Vec3(0.5f, 0.5f, 0), ForceMode::Impulse);
    // Half a second is enough for a free axis to pass the 0.5 m limit below: x alone gets about 3
    // * 0.5 = 1.5 m.
    step(25);
    const Vec3 moved = rb.transform().position() - start;
    for (int axis = 0; axis < 3; ++axis) {
        if (c.expectedMove[axis] == 0)
            EXPECT_NEAR(moved[axis], 0.0f, 1e-4f) << "axis " << axis;
        else
            EXPECT_GT(std::abs(moved[axis]), 0.5f) << "axis " << axis;
    }
    // The angle of the single rotation that leads from the starting orientation to the present
    // one, whatever its axis.
    const float turned = glm::angle(glm::inverse(turn) * rb.transform().rotation());
    if (c.mayTurn)
        EXPECT_GT(turned, 0.1f);
    else
        EXPECT_NEAR(turned, 0.0f, 1e-3f);
}

using namespace RigidbodyConstraints;
// Flags combine with a bitwise or: with x and z frozen, the body can still fall and turn.
// FreezeRotation leaves all three axes free to move, so the off-centre push shifts the body
// without turning it.
INSTANTIATE_TEST_SUITE_P(
    Flags, Constraints,
    ::testing::Values(ConstraintCase{"None", None, {1, 1, 1}, true},
                      ConstraintCase{"FreezePositionY", FreezePositionY, {1, 0, 1}, true},
                      ConstraintCase{"FreezePositionXZ", FreezePositionX | FreezePositionZ, {0, 1, 0}, true},
                      ConstraintCase{"FreezeRotation", FreezeRotation, {1, 1, 1}, false},
                      ConstraintCase{"FreezeAll", FreezeAll, {0, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, DragSlowsTheBodyExponentially) {
    Rigidbody& rb = floating("Crate", {0, 0, 0});
    rb.drag = 1.0f;
    rb.setVelocity({4, 0, 0});
    step(50);
    // One second at drag 1 leaves 4 / e, about 1.47 m/s. Damping in 50 steps of 1 - 1/50 would
    // give 1.457, which the tolerance also accepts.
    EXPECT_NEAR(rb.velocity().x, 4.0f * std::exp(-1.0f), 0.05f);
}

TEST_F(Bodies, KinematicBodyFollowsCodeAndPushesDynamicOnes) {
    GameObject& paddle = box("Paddle", {0, 0, 0}, {1, 2, 2});
    paddle.add<Rigidbody>().isKinematic = true;
    Rigidbody& ball = floating("Ball", {2, 0, 0});
    step();
    for (int i = 0; i < 40; ++i) {
        // Moves 0.05 m per step, or 2.5 m/s. The paddle's front is half a metre ahead of its
        // centre, so it reaches the other box's face at x 1.5 when i is 20.
        paddle.transform.setPosition({0.05f * static_cast<float>(i), 0, 0});
        step();
    }
    EXPECT_FLOAT_EQ(paddle.transform.position().x, 0.05f * 39);
    EXPECT_GT(ball.transform().position().x, 2.4f); // shoved ahead of the paddle
    EXPECT_GT(ball.velocity().x, 0.5f);
}

TEST_F(Bodies, SleepingBodyStaysUntilWokenAndTeleportsKeepTheirSpeed) {
    Rigidbody& rb = floating("Crate", {0, 10, 0});
    rb.useGravity = true;
    step();
    rb.sleep();
    EXPECT_TRUE(rb.isSleeping());
    const float asleep = rb.transform().position().y;
    // Gravity is on, so a body that was awake would fall during these steps.
    step(20);
    EXPECT_FLOAT_EQ(rb.transform().position().y, asleep);
    rb.wakeUp();
    step(20);
    EXPECT_LT(rb.transform().position().y, 9.5f);
    const float speed = rb.velocity().y;
    rb.transform().setPosition({5, 20, 0});
    step();
    EXPECT_NEAR(rb.transform().position().x, 5.0f, 1e-4f);
    // One step of gravity is added to the speed kept from before the teleport. A speed of -4 would
    // give 20 - 4.1962 * 0.02 = 19.916.
    EXPECT_NEAR(rb.transform().position().y, 20.0f + (speed - 9.81f * kStep) * kStep, 1e-3f);
}

TEST_F(Bodies, BodyUsesEverySolidColliderOfItsObject) {
    ground();
    GameObject& dumbbell = object("Dumbbell", {0, 3, 0});
    auto& left = dumbbell.add<SphereCollider>();
    left.center = {-1, 0, 0};
    left.radius = 0.5f;
    auto& right = dumbbell.add<SphereCollider>();
    right.center = {1, 0, 0};
    right.radius = 0.5f;
    dumbbell.add<Rigidbody>();
    // Two seconds; the 2.5 m fall takes about 0.7 s, and the rest is for settling.
    step(100);
    // It rests on both balls: level, centre half a metre up.
    EXPECT_NEAR(dumbbell.transform.position().y, 0.5f, 0.03f);
    // With just one ball solid, the body would tip over instead of staying level.
    EXPECT_NEAR(dumbbell.transform.up().y, 1.0f, 1e-3f);
    EXPECT_EQ(left.attachedRigidbody(), dumbbell.get<Rigidbody>());
}

TEST_F(Bodies, ScaledObjectsCollideWithTheirScaledShapes) {
    ground();
    GameObject& crate = box("Crate", {0, 5, 0}, {1, 1, 1});
    crate.transform.localScale = {2, 3, 2};
    crate.add<Rigidbody>();
    step(100);
    // The scaled crate is 3 m tall, so its centre rests at 1.5.
    EXPECT_NEAR(crate.transform.position().y, 1.5f, 0.03f);
}

} // namespace
