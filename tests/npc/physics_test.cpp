// The brains on real physics: chasing over a floor and into walls through the character
// controller, the scan sphere reaching a player's capsule, and the ally's knock-back with gravity.
#include "fixture.hpp"

#include "platform/physics/physics.hpp"

using namespace npctest;
using game::AIfriendC;
using game::AIsetC;

namespace {

class Solid : public Arena {
  protected:
    Solid() {
        ape::GameObject& floor = world.createObject("Floor");
        // Centred at -0.5 and 1 thick, the floor has its top face at y = 0. The controllers are 2
        // tall and centred at 1, so an object at y = 0 stands exactly on it.
        floor.transform.setPosition({0, -0.5f, 0});
        floor.add<ape::BoxCollider>().size = {200, 1, 200};
        player->add<ape::CharacterController>().center = {0, 1, 0};
    }
    static void capsule(ape::Behaviour& b) {
        b.gameObject().add<ape::CharacterController>().center = {0, 1, 0};
    }
};

TEST_F(Solid, GuardChasesAlongTheFloorAndAWallStopsIt) {
    AIsetC& g = guard({0, 0, 0});
    capsule(g);
    player->transform.setPosition({0, 0, 12});
    frames(1);
    run(1.0f);
    // One second at the default speed of 4. The tolerance is less than one frame of travel (4 / 60
    // = 0.067), so a single frame too many or too few fails here.
    EXPECT_NEAR(g.transform().position().z, 4.0f, 0.05f);
    EXPECT_NEAR(g.transform().position().y, 0.0f, 0.05f);

    ape::GameObject& wall = world.createObject("Wall");
    wall.transform.setPosition({0, 1, 6});
    wall.add<ape::BoxCollider>().size = {10, 2, 0.5f};
    run(2.0f);
    // The wall is 0.5 thick around z = 6, so its near face is at 5.75. The capsule radius is 0.5
    // and the bound allows 0.05 of slack. The guard is still more than 6 from the player at z =
    // 12, far beyond its stopping distance of 2, so it keeps trying to move.
    EXPECT_LT(g.transform().position().z, 5.75f - 0.45f) << "held by the wall, capsule radius off it";
    EXPECT_EQ(g.followState, AIsetC::AIState::Moving);
}

struct ReachCase {
    ape::Vec3 player;
    bool seen;
};

class ScanReach : public Solid, public ::testing::WithParamInterface<ReachCase> {};

// The scan sphere reaches the player's capsule, not only its origin: 0.5 of radius, 2 tall.
TEST_P(ScanReach, TouchesThePlayersCapsule) {
    const ReachCase c = GetParam();
    AIsetC& g = guard({0, 0, 0});
    capsule(g);
    player->transform.setPosition(c.player);
    frames(1);
    EXPECT_EQ(g.followTarget.get() == player, c.seen);
    EXPECT_EQ(g.followState, AIsetC::AIState::Idle)
        << "seen is not yet noticed: that needs < 15 horizontally";
}

INSTANTIATE_TEST_SUITE_P(Edges, ScanReach,
                         ::testing::Values(ReachCase{{15.4f, 0, 0}, true}, ReachCase{{15.6f, 0, 0}, false},
                                           ReachCase{{0, -16.4f, 0}, true}, // its top is 14.4 below
                                           ReachCase{{0, 15.1f, 0}, false}));

TEST_F(Solid, ScanReachesAPlainCapsuleToo) {
    AIsetC& g = guard({0, 0, 0});
    player->get<ape::CharacterController>()->setEnabled(false);
    auto& cap = player->add<ape::CapsuleCollider>();
    cap.radius = 0.4f;
    cap.height = 1.6f;
    player->transform.setPosition({15.35f, 0, 0});
    frames(1);
    EXPECT_EQ(g.followTarget.get(), player);
    // Drops the target found by the first scan, so the second result comes from the new position
    // alone: 15.35 - 0.4 = 14.95 is inside 15, while 15.45 - 0.4 = 15.05 is not.
    g.followTarget = nullptr;
    player->transform.setPosition({15.45f, 0, 0});
    frames(1);
    EXPECT_EQ(g.followTarget.get(), nullptr);
}

TEST_F(Solid, AllyKnockBackFallsWithGravity) {
    // Starts 3 above the floor, so the ally is still in the air when the 12 frames are over.
    AIfriendC& a = ally({0, 3, 3});
    capsule(a);
    frames(1);
    a.Flinch({0, 0, 1});
    run(0.2f);
    EXPECT_LT(a.transform().position().y, 2.9f);
    EXPECT_NEAR(a.transform().position().z, 2.0f, 0.05f) << "5 units a second backwards for 0.2 s";
}

} // namespace
