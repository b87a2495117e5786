// The car controller: parked, driving, steering, braking, reversing, and its speed.
#include "physics_fixture.hpp"
#include "platform/log/log.hpp"

#include <cmath>

using namespace ape;
using apetest::PhysicsTest;

namespace {

// Each test starts with the same car, at rest on flat ground and switched off. A test that wants
// to drive it must enable it first; a disabled controller still holds the car up on its wheels and
// brakes it.
class Cars : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        ground(400);
        GameObject& o = object("Car", {0, 1.0f, 0});
        auto& body = o.add<BoxCollider>();
        body.size = {1.8f, 0.6f, 4.0f};
        body.center = {0, 0.3f, 0};
        auto& rb = o.add<Rigidbody>();
        rb.mass = 1000;
        car = &o.add<CarController>();
        car->setEnabled(false);
        step(100); // settle on its springs
    }
    // The axes keep their values after the call, so a later plain step() runs with the same
    // controls still held. Steps are a fiftieth of a second: 150 of them are three seconds.
    void drive(float vertical, float horizontal, int frames) {
        world.input().setAxis("Vertical", vertical);
        world.input().setAxis("Horizontal", horizontal);
        step(frames);
    }
    Vec3 position() const { return car->transform().position(); }
    CarController* car = nullptr;
};

TEST_F(Cars, ParkedCarKeepsStillEvenWithTheControlsHeld) {
    for (std::size_t i = 0; i < car->wheelCount(); ++i)
        EXPECT_TRUE(car->wheelOnGround(i)) << i;
    const Vec3 start = position();
    // The box is 0.6 high and centred 0.3 above the origin, so its underside is at the object's
    // own y and this height is the clearance.
    EXPECT_GT(start.y, 0.45f); // on its springs, the body clear of the ground
    drive(1, 1, 250);
    EXPECT_LT(glm::length(position() - start), 0.01f);
    EXPECT_LT(car->speed(), 0.1f);
}

TEST_F(Cars, ParkedCarCanBePushed) {
    const Vec3 start = position();
    car->gameObject().get<Rigidbody>()->addForce({0, 0, 4000}, ForceMode::Impulse); // 4 m/s
    step(5);
    // The speed is in km/h: the push of 4 m/s is 14.4, and 3 leaves room for what the brake takes
    // in the first five steps.
    EXPECT_GT(car->speed(), 3.0f);
    step(200);
    EXPECT_GT(position().z - start.z, 0.2f);
    EXPECT_LT(car->speed(), 0.5f); // the parking brake stopped it
}

TEST_F(Cars, DrivenCarAcceleratesForwardAndReportsItsSpeed) {
    car->setEnabled(true);
    const Vec3 start = position();
    drive(1, 0, 150); // three seconds at full throttle
    const float kmh = car->speed();
    EXPECT_GT(kmh, 20.0f);
    EXPECT_NEAR(car->forwardSpeed(), kmh, 0.5f);
    // The factor 3.6 turns the body's metres per second into km/h.
    EXPECT_NEAR(kmh, glm::length(car->gameObject().get<Rigidbody>()->velocity()) * 3.6f, 0.01f);
    EXPECT_GT(position().z - start.z, 10.0f);
    EXPECT_NEAR(position().x, start.x, 0.2f);
}

TEST_F(Cars, SteeringRightTurnsTheCarRight) {
    car->setEnabled(true);
    // A second of straight driving first, because a car without speed would hardly turn however
    // far its wheels are steered.
    drive(1, 0, 50);
    drive(1, 1, 100);
    EXPECT_NEAR(car->steerAngle(), car->maxSteerAngle, 1e-3f);
    EXPECT_GT(position().x, 2.0f);
    EXPECT_GT(car->transform().forward().x, 0.3f);
}

TEST_F(Cars, BrakingStopsTheCarSoonerThanCoasting) {
    car->setEnabled(true);
    drive(1, 0, 100);
    const float cruising = car->speed();
    drive(0, 0, 25);
    const float coasted = car->speed();
    // The same half second as the coasting before it, so the two losses can be compared. From 40
    // km/h, coasting must leave more than 32, and braking from 32 must leave less than 16.
    drive(-1, 0, 25);
    const float braked = car->speed();
    EXPECT_GT(coasted, cruising * 0.8f);
    EXPECT_LT(braked, coasted * 0.5f);
    EXPECT_GT(car->forwardSpeed(), 0.0f); // slowing, not yet reversing
}

TEST_F(Cars, HoldingBrakeFromStandstillReverses) {
    car->setEnabled(true);
    const Vec3 start = position();
    drive(-1, 0, 100);
    // forwardSpeed carries a sign, negative when rolling backwards. The axis value that brakes a
    // car rolling forward drives a standing one in reverse.
    EXPECT_LT(car->forwardSpeed(), -5.0f);
    EXPECT_LT(position().z, start.z - 2.0f);
}

TEST_F(Cars, HandBrakeSlowsTheCar) {
    car->setEnabled(true);
    drive(1, 0, 100);
    world.input().setKey("Space", true);
    // The throttle is released while the key stays down, so the slowing over these 1.5 s comes
    // from the hand brake and not from the Vertical axis.
    drive(0, 0, 75);
    EXPECT_LT(car->speed(), 3.0f);
}

TEST_F(Cars, LeavingTheCarParksIt) {
    car->setEnabled(true);
    drive(1, 0, 100);
    car->setEnabled(false);
    // The throttle is still held at 1 from the drive before, so the car comes to rest although the
    // controls ask it to go on.
    step(150);
    EXPECT_LT(car->speed(), 0.5f);
    const Vec3 parked = position();
    drive(1, 0, 100);
    EXPECT_LT(glm::length(position() - parked), 0.02f);
}

TEST_F(Cars, WheelsRollOverTriggersAndIgnoreTheCarsOwnTrigger) {
    const float height = position().y;
    // The zone reaches from y = -1 to 3 and encloses the car and the ground below it. A wheel that
    // took this trigger or the bumper for ground would lift the car and change its height.
    box("Zone", {0, 1, 0}, {10, 4, 10}, true);
    auto& bumper = car->gameObject().add<BoxCollider>();
    bumper.isTrigger = true;
    bumper.size = {3, 3, 6};
    step(50);
    EXPECT_NEAR(position().y, height, 0.01f);
    for (std::size_t i = 0; i < car->wheelCount(); ++i)
        EXPECT_TRUE(car->wheelOnGround(i)) << i;
}

// Uses the plain fixture, with no ground and the controller left enabled. Without a rigid body
// nothing pulls the cart down, so it must stay exactly where it was put. Twenty steps with the
// throttle held show that the message is not repeated on each one.
TEST_F(PhysicsTest, CarWithoutARigidBodySaysSoOnceAndStands) {
    LogCapture log;
    GameObject& o = object("Cart", {0, 1, 0});
    auto& car = o.add<CarController>();
    o.add<BoxCollider>();
    world.input().setAxis("Vertical", 1);
    step(20);
    EXPECT_EQ(log.count("CarController on '/Cart' needs a Rigidbody on the same object to drive"), 1u);
    EXPECT_EQ(car.speed(), 0.0f);
    EXPECT_EQ(o.transform.position(), Vec3(0, 1, 0));
}

} // namespace
