// Trigger enter and exit hooks: who gets them, in which order, how often.
#include "physics_fixture.hpp"

using namespace ape;
using apetest::ContactLog;
using apetest::contacts;
using apetest::PhysicsTest;
using Journal = std::vector<std::string>;

namespace {

// Adds nothing to PhysicsTest; it groups the tests. They build objects, step the world and compare
// the whole contacts() journal, so the order of entries and the absence of extra ones are checked
// too. An entry reads listener, event, other object.
class Triggers : public PhysicsTest {};

TEST_F(Triggers, CharacterWalkingThroughATriggerEntersOnceAndExitsOnce) {
    ground();
    // The two flags make the box a trigger and give it a log of its own; an object built without
    // the second one shows up in the journal just as the other party.
    box("Zone", {0, 1, 5}, {2, 2, 2}, true, true);
    CharacterController& walker = character("Walker", {0, 0, 0}, true);
    int enteredAt = -1, exitedAt = -1;
    for (int i = 0; i < 120; ++i) {
        walker.move({0, -0.1f, 0.1f});
        step();
        if (enteredAt < 0 && !contacts().empty()) enteredAt = i;
        // The enter writes two entries, one for each side, so a journal longer than two means that
        // the exit has come.
        if (exitedAt < 0 && contacts().size() > 2) exitedAt = i;
    }
    EXPECT_EQ(contacts(),
              (Journal{"Zone enter Walker", "Walker enter Zone", "Zone exit Walker", "Walker exit Zone"}));
    // The capsule (radius 0.5) reaches the zone's near face at z 4 when its centre is at 3.5, and
    // leaves the far face at z 6 when its centre passes 6.5.
    float zIn = 0.1f * static_cast<float>(enteredAt + 1), zOut = 0.1f * static_cast<float>(exitedAt + 1);
    // The move comes before the step, so after pass i the walker has made i + 1 moves of 0.1: an
    // enter seen at i = 34 means z 3.5.
    EXPECT_NEAR(zIn, 3.5f, 0.15f);
    EXPECT_NEAR(zOut, 6.5f, 0.15f);
}

TEST_F(Triggers, OnlyEnabledBehavioursOfActiveObjectsHearContacts) {
    ground();
    GameObject& zone = box("Zone", {0, 1, 0}, {4, 2, 4}, true, true);
    // A second log on the same object, told apart by its label. Were it called while disabled, a
    // "Quiet" entry would join the journal.
    auto& quiet = zone.add<ContactLog>();
    quiet.label = "Quiet";
    quiet.setEnabled(false);
    character("Walker", {0, 0, 0});
    step();
    EXPECT_EQ(contacts(), (Journal{"Zone enter Walker"}));
}

enum class Removal { DeactivateObject, DisableCollider, DestroyObject, DestroyTheTrigger };
// The name also becomes the suffix of the generated test's name, so it must be unique and made of
// letters and digits.
struct RemovalCase {
    const char* name;
    Removal how;
    Journal journal; // after the removal
};

class RemovedInsideATrigger : public PhysicsTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovedInsideATrigger, ProducesItsExitOnceAndNothingMore) {
    GameObject& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true, true);
    GameObject& ball = sphere("Ball", {0, 0, 0}, 0.5f, false, true);
    step();
    ASSERT_EQ(contacts(), (Journal{"Zone enter Ball", "Ball enter Zone"}));
    contacts().clear();
    switch (GetParam().how) {
    case Removal::DeactivateObject:
        ball.setActive(false);
        break;
    case Removal::DisableCollider:
        ball.get<SphereCollider>()->setEnabled(false);
        break;
    case Removal::DestroyObject:
        world.destroy(&ball);
        break;
    case Removal::DestroyTheTrigger:
        world.destroy(&zone);
        break;
    }
    // More than one step, so that an exit repeated in a later step would show as an extra entry.
    step(3);
    EXPECT_EQ(contacts(), GetParam().journal);
    EXPECT_EQ(physics.triggerPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovedInsideATrigger,
    ::testing::Values(
        // The deactivated or destroyed object's own behaviours are off by then; a disabled
        // collider leaves the rest of its object listening.
        RemovalCase{"DeactivateObject", Removal::DeactivateObject, {"Zone exit Ball"}},
        RemovalCase{"DisableCollider", Removal::DisableCollider, {"Zone exit Ball", "Ball exit Zone"}},
        RemovalCase{"DestroyObject", Removal::DestroyObject, {"Zone exit Ball"}},
        RemovalCase{"DestroyTheTrigger", Removal::DestroyTheTrigger, {"Ball exit Zone"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Triggers, ReactivatedInsideATriggerEntersAgain) {
    box("Zone", {0, 0, 0}, {4, 4, 4}, true, true);
    GameObject& ball = sphere("Ball", {0, 0, 0}, 0.5f, false, true);
    step();
    ball.setActive(false);
    ball.setActive(true);
    // Clears whatever the deactivation wrote. A pair still remembered from before would make the
    // next step report no enter at all.
    contacts().clear();
    step();
    EXPECT_EQ(contacts(), (Journal{"Zone enter Ball", "Ball enter Zone"}));
}

TEST_F(Triggers, TwoOverlappingTriggersReportOnePairToBothSides) {
    box("A", {0, 0, 0}, {2, 2, 2}, true, true);
    GameObject& b = sphere("B", {5, 0, 0}, 0.5f, true, true);
    step();
    EXPECT_TRUE(contacts().empty());
    b.transform.setPosition({1.2f, 0, 0}); // moved by code; the sphere reaches x 0.7 < 1
    // The second step checks that a lasting overlap is not entered again.
    step(2);
    EXPECT_EQ(contacts(), (Journal{"A enter B", "B enter A"}));
    // The sphere's nearest point is now at x 1.53 - 0.5 = 1.03, just past the box's face at 1.
    b.transform.setPosition({1.53f, 0, 0}); // its bounds still overlap, the shapes no longer
    step();
    EXPECT_EQ(contacts(), (Journal{"A enter B", "B enter A", "A exit B", "B exit A"}));
}

TEST_F(Triggers, StaticTriggerTouchingAWallIsReportedButTwoSolidStaticsAreNot) {
    // The wall's faces are at x -0.5 and 0.5. The crate starts at 0.3 and the lens ends at -0.3,
    // so both reach 0.2 into it and differ just in being a trigger.
    box("Wall", {0, 0, 0}, {1, 4, 4}, false, true);
    box("Crate", {0.8f, 0, 0}, {1, 1, 1}, false, true);
    box("Lens", {-0.8f, 0, 0}, {1, 1, 1}, true, true);
    step(3);
    EXPECT_EQ(contacts(), (Journal{"Wall enter Lens", "Lens enter Wall"}));
}

TEST_F(Triggers, PassingFromOneTriggerIntoTheNextExitsBeforeItEnters) {
    box("First", {0, 0, 0}, {2, 2, 2}, true, true);
    box("Second", {3, 0, 0}, {2, 2, 2}, true, true);
    GameObject& ball = sphere("Ball", {0, 0, 0}, 0.25f);
    step();
    contacts().clear();
    // The jump from one box to the other falls within a single step, so that step has both an exit
    // and an enter to report, and the journal fixes their order.
    ball.transform.setPosition({3, 0, 0});
    step();
    EXPECT_EQ(contacts(), (Journal{"First exit Ball", "Second enter Ball"}));
}

TEST_F(Triggers, FallingRigidBodyEntersATriggerBelowIt) {
    ground();
    box("Pad", {0, 0.25f, 0}, {2, 0.5f, 2}, true, true);
    GameObject& crate = box("Crate", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, false, true);
    crate.add<Rigidbody>();
    step(100);
    EXPECT_EQ(contacts(), (Journal{"Pad enter Crate", "Crate enter Pad"}));
    // Resting on the ground puts the centre at half the crate's height, 0.25. A pad that held it
    // up would leave it at 0.75.
    EXPECT_NEAR(crate.transform.position().y, 0.25f, 0.05f);
}

TEST_F(Triggers, TriggerOnAFallingBodysChildFollowsItIntoAZone) {
    ground();
    box("Pad", {0, 0.5f, 0}, {3, 1, 3}, true, true);
    GameObject& crate = box("Crate", {0, 6, 0}, {0.5f, 0.5f, 0.5f});
    crate.add<Rigidbody>();
    GameObject& feeler = world.createObject("Feeler", &crate);
    // The feeler's lowest point is 0.4 above the crate's centre and the crate's is 0.25 below it.
    // With the pad's top at y 1, the crate enters when its centre is at 1.25 and the feeler at
    // 0.6.
    feeler.transform.localPosition = {0, 0.5f, 0};
    auto& s = feeler.add<SphereCollider>();
    s.radius = 0.1f;
    s.isTrigger = true;
    step(100);
    // The feeler, a child of the crate, falls with it: the crate's box reaches the pad first.
    EXPECT_EQ(contacts(), (Journal{"Pad enter Crate", "Pad enter Feeler"}));
}

TEST_F(Triggers, NothingIsReportedWhileTimeStandsStill) {
    box("Zone", {0, 0, 0}, {4, 4, 4}, true, true);
    GameObject& ball = sphere("Ball", {10, 0, 0}, 0.5f, false, true);
    ball.add<Rigidbody>().useGravity = false;
    ball.get<Rigidbody>()->setVelocity({-5, 0, 0});
    world.setTimeScale(0);
    step(100);
    EXPECT_TRUE(contacts().empty());
    EXPECT_EQ(physics.stepCount(), 0u);
    EXPECT_FLOAT_EQ(ball.transform.position().x, 10.0f);
    world.setTimeScale(1);
    // The ball touches the zone at x 2.5 and leaves it at -2.5. At 5 units a second that is 1.5 s
    // and 2.5 s of moving time, which these steps must cover.
    step(200);
    EXPECT_EQ(contacts(),
              (Journal{"Zone enter Ball", "Ball enter Zone", "Zone exit Ball", "Ball exit Zone"}));
}

// A trigger hook that deactivates the other object must not leave a half-reported pair behind.
class Bouncer : public Behaviour {
    APE_TYPE(Bouncer)
  public:
    // Runs while the enter is still being reported, so the other object goes inactive before its
    // own side has heard of the contact.
    void onTriggerEnter(Collider& other) override { other.gameObject().setActive(false); }
};

TEST_F(Triggers, HookDeactivatingTheOtherObjectGetsItsExitAtOnce) {
    GameObject& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true, true);
    zone.add<Bouncer>();
    sphere("Ball", {0, 0, 0}, 0.5f, false, true);
    sphere("Pebble", {1, 0, 0}, 0.2f, false, true);
    step(2);
    // Ball's log has no entry because Ball is off before its turn. Its exit stands ahead of
    // Pebble's enter, which shows that it is reported from within the hook and not at a later
    // step.
    EXPECT_EQ(contacts(),
              (Journal{"Zone enter Ball", "Zone exit Ball", "Zone enter Pebble", "Zone exit Pebble"}));
    EXPECT_EQ(physics.triggerPairCount(), 0u);
}

} // namespace

APE_REGISTER(Bouncer, t) {
    (void)t;
}
