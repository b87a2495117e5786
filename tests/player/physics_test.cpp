// The player on the physics layer: the motor moving a real capsule controller, and trigger
// volumes reaching the controller's handlers.
#include "player_fixture.hpp"

#include "platform/physics/physics.hpp"

#include <cmath>

using namespace ape;

namespace {

class OnPhysics : public playertest::Player {
  protected:
    void SetUp() override {
        Player::SetUp();
        // Has to be set before build(), which reads it to choose between the plane body and a
        // capsule with a floor.
        physicsBody = true;
        build();
        // The capsule starts 0.05 above the floor, so it needs a moment to come to rest.
        runFor(0.5); // settle onto the floor
    }
    // The box is configured while inactive, so it goes live already marked as a trigger and at its
    // final size.
    GameObject& triggerBox(const std::string& name, const std::string& tag, Vec3 at) {
        GameObject& o = inactive(name);
        o.tag = tag;
        o.transform.setPosition(at);
        auto& box = o.add<BoxCollider>();
        box.isTrigger = true;
        box.size = {2, 2, 2};
        o.setActive(true);
        return o;
    }
};

TEST_F(OnPhysics, StandsOnTheFloorAndWalksAtSixUnitsASecond) {
    EXPECT_TRUE(motor->isGrounded());
    EXPECT_TRUE(motor->touchedGroundBelow());
    EXPECT_NEAR(player->transform.position().y, 0.0f, 0.05f);
    EXPECT_NEAR(motor->groundNormal().y, 1.0f, 1e-3f);
    in().setAxis("Vertical", 1);
    // Reaching 6 units/s at 30 units/s² takes 0.2 s. Measuring from after this half second keeps
    // the acceleration out of the average.
    runFor(0.5);
    float z0 = player->transform.position().z;
    runFor(2.0);
    EXPECT_NEAR((player->transform.position().z - z0) / 2.0f, 6.0f, 0.2f);
    EXPECT_NEAR(player->transform.position().y, 0.0f, 0.05f);
}

TEST_F(OnPhysics, AJumpLeavesTheFloorAndLandsAgain) {
    in().setButton("Jump", true);
    frames(2);
    in().setButton("Jump", false);
    float top = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        top = std::max(top, player->transform.position().y);
    }
    // The base height, plus the little the two held frames add at take-off speed.
    EXPECT_GT(top, 0.9f);
    // Take-off speed is the root of 2 * 1 * 10, about 4.47. Two frames of it add 0.15, and with
    // the 0.1 margin the limit is about 1.25.
    EXPECT_LT(top, 1.0f + std::sqrt(20.0f) * 2 / 60 + 0.1f);
    EXPECT_TRUE(motor->isGrounded());
    EXPECT_FALSE(animator->getBool("jump"));
}

// The boxes cover z 3 to 5 and 7 to 9. Three seconds of walking covers about 17 units, so the
// player enters and leaves the second one, which gives the calls ending in 1 and then 0. Comparing
// whole lists also catches a repeated report.
TEST_F(OnPhysics, WalkingIntoTriggerVolumesReportsToTheMission) {
    GameObject& dest = triggerBox("Destination", "Untagged", {0, 1, 4});
    GameObject& area = triggerBox("Zone1", "Area", {0, 1, 8});
    area.add<playertest::EnableAreaC>();
    in().setAxis("Vertical", 1);
    runFor(3.0);
    EXPECT_FALSE(dest.activeSelf());
    EXPECT_EQ(playertest::callsTo("QuestManager"),
              std::vector<std::string>{"QuestManager.reached(Destination)"});
    EXPECT_EQ(
        playertest::callsTo("EnableAreaC"),
        (std::vector<std::string>{"EnableAreaC.EnableArea(Zone1,1)", "EnableAreaC.EnableArea(Zone1,0)"}));
}

TEST_F(OnPhysics, AHitPushesTheCapsuleBack) {
    Vec3 start = player->transform.position();
    player->sendMessage("Flinch", Value::of(Vec3(0, 0, -1)));
    runFor(0.5);
    // The push is checked as the distance covered after half a second, not as a speed.
    EXPECT_NEAR(player->transform.position().z - start.z, -1.2f, 0.15f);
}

} // namespace
