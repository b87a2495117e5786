/*
 * Checks that positions, rotations and scales combine correctly through a parent chain, and that
 * writing a world value finds the matching local one. Poses are set on objects in a fresh world
 * and read back at once, with no frame run in between. Float results are compared within a
 * tolerance.
 */
#include "platform/core/world.hpp"

#include <gtest/gtest.h>

using namespace ape;

namespace {

// Compares each axis by itself, so a failure shows which one is off.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, ChildPoseFollowsParentRotationAndScale) {
    World world;
    auto& parent = world.createObject("P");
    auto& child = world.createObject("C", &parent);
    parent.transform.localPosition = {10, 0, 0};
    parent.transform.setEulerAngles({0, 90, 0}); // yaw right: local +z faces world +x
    parent.transform.localScale = Vec3(2);
    child.transform.localPosition = {0, 0, 1};
    // The offset (0,0,1) doubles to (0,0,2), turns to (2,0,0) and moves by (10,0,0).
    expectNear(child.transform.position(), {12, 0, 0});
    expectNear(child.transform.forward(), {1, 0, 0});
    // Going back, the world offset (0,4,0) is halved by the parent's scale; yaw leaves y alone.
    child.transform.setPosition({10, 4, 0});
    expectNear(child.transform.localPosition, {0, 2, 0});
    expectNear(child.transform.lossyScale(), Vec3(2));
}

TEST(Transform, EulerAnglesRoundTrip) {
    // The pitch of 350 must return as 350 and not as -10.
    const Vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 200, 30}, {350, 10, 5}};
    for (Vec3 e : cases) {
        Quat q = quatFromEuler(e);
        expectNear(eulerFromQuat(q), e, 1e-3f);
    }
    // Pitch positive looks down, yaw positive turns toward +x.
    expectNear(quatFromEuler({90, 0, 0}) * Vec3(0, 0, 1), {0, -1, 0});
    expectNear(quatFromEuler({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    World world;
    auto& o = world.createObject("Cam");
    o.transform.localPosition = {0, 5, 0};
    o.transform.lookAt({10, 5, 10});
    expectNear(o.transform.forward(), glm::normalize(Vec3(1, 0, 1)));
    expectNear(o.transform.up(), {0, 1, 0});
    o.transform.lookAt({0, 0, 0}); // straight down still gives a valid rotation
    expectNear(o.transform.forward(), {0, -1, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
    World world;
    auto& a = world.createObject("A");
    auto& b = world.createObject("B");
    auto& c = world.createObject("C", &a);
    a.transform.localPosition = {1, 0, 0};
    b.transform.localPosition = {0, 0, 5};
    b.transform.setEulerAngles({0, 45, 0});
    c.transform.localPosition = {0, 1, 0};
    Vec3 before = c.transform.position();
    c.setParent(&b);
    expectNear(c.transform.position(), before);
    EXPECT_EQ(c.path(), "/B/C");
    EXPECT_EQ(a.childCount(), 0u);
    // Without a parent, local and world position are the same, here (1,1,0).
    c.setParent(nullptr);
    expectNear(c.transform.localPosition, before);
    EXPECT_EQ(world.findPath("/C"), &c);
}

} // namespace
