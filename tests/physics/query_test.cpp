// Ray casts, sphere overlaps and sphere casts, with layer masks and triggers.
#include "physics_fixture.hpp"
#include "platform/log/log.hpp"

using namespace ape;
using apetest::PhysicsTest;

namespace {

class Queries : public PhysicsTest {
  protected:
    // Three posts along +x on layers 0, 3 and 8, and a trigger in front of them.
    void posts() {
        // Unit boxes centred at x 2, 4 and 6 put the near faces at 1.5, 3.5 and 5.5, the distances
        // expected below for rays from the origin.
        box("Near", {2, 0, 0}, {1, 1, 1}).layer = 0;
        box("Middle", {4, 0, 0}, {1, 1, 1}).layer = 3;
        box("Far", {6, 0, 0}, {1, 1, 1}).layer = 8;
        // The trigger spans x 0.75 to 1.25, so a ray from the origin meets it before Near once
        // triggers count.
        box("Mist", {1, 0, 0}, {0.5f, 3, 3}, true);
        step();
    }
};

struct MaskCase {
    // Becomes the suffix of the test's name, so gtest needs it unique and free of spaces and
    // punctuation.
    const char* name;
    LayerMask mask;
    const char* expected; // nearest hit, or "" for none
    float distance;
};

class RayMasks : public Queries, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayMasks, NearestHitOnTheLayersAsked) {
    posts();
    const MaskCase c = GetParam();
    auto hit = physics.raycast({0, 0, 0}, {1, 0, 0}, 100, c.mask);
    // A miss leaves the optional empty, so return before the checks that dereference it.
    if (std::string(c.expected).empty()) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name, c.expected);
    EXPECT_EQ(hit->collider, hit->object->get<BoxCollider>());
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.x, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
}

// Clearing bit 0 drops Near, so the nearest hit is Middle at 4 - 0.5 = 3.5. No post is on layer 5
// and mask 0 selects no layer, so both expect a miss.
INSTANTIATE_TEST_SUITE_P(
    Masks, RayMasks,
    ::testing::Values(MaskCase{"All", kAllLayers, "Near", 1.5f},
                      MaskCase{"NotDefault", kAllLayers & ~layerBit(0), "Middle", 3.5f},
                      MaskCase{"OnlyEight", layerBit(8), "Far", 5.5f},
                      MaskCase{"ThreeAndEight", layerBit(3) | layerBit(8), "Middle", 3.5f},
                      MaskCase{"Other", layerBit(5), "", 0}, MaskCase{"Nothing", 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, TriggersAreSkippedUnlessAskedFor) {
    posts();
    EXPECT_EQ(physics.raycast({0, 0, 0}, {1, 0, 0})->object->name, "Near");
    EXPECT_EQ(physics.raycast({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, true)->object->name, "Mist");
}

TEST_F(Queries, RaycastAllListsEveryHitNearestFirstAndStopsAtTheDistance) {
    posts();
    auto all = physics.raycastAll({0, 0, 0}, {2, 0, 0}); // direction need not be unit length
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].object->name, "Near");
    EXPECT_EQ(all[1].object->name, "Middle");
    EXPECT_EQ(all[2].object->name, "Far");
    // The direction was 2 long, yet the distance is in world units: 5.5, not 2.75.
    EXPECT_NEAR(all[2].distance, 5.5f, 1e-3f);
    // A reach of 4 takes in the faces at 1.5 and 3.5 but not the one at 5.5.
    EXPECT_EQ(physics.raycastAll({0, 0, 0}, {1, 0, 0}, 4.0f).size(), 2u);
    EXPECT_EQ(physics.raycastAll({0, 0, 0}, {1, 0, 0}, 100, layerBit(8) | layerBit(0)).size(), 2u);
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {1, 0, 0}, 1.4f).has_value());
    // A zero direction points nowhere and has to give an empty result.
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 0}).has_value());
}

TEST_F(Queries, OverlapSphereFindsTouchingCollidersOnTheMaskedLayers) {
    posts();
    // Keeps the order of the results, so the comparisons below also pin the order in which
    // colliders are returned.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs)
            out.push_back(c->gameObject().name);
        return out;
    };
    using Names = std::vector<std::string>;
    // Radius 1 covers x 2 to 4 and cuts into Near (up to 2.5) and Middle (from 3.5). Radius 0.4
    // covers 2.6 to 3.4 and fits in the gap between them.
    EXPECT_EQ(names(physics.overlapSphere({3, 0, 0}, 1.0f)), (Names{"Near", "Middle"}));
    EXPECT_EQ(names(physics.overlapSphere({3, 0, 0}, 1.0f, layerBit(3))), (Names{"Middle"}));
    EXPECT_EQ(names(physics.overlapSphere({3, 0, 0}, 0.4f)), Names{});
    EXPECT_EQ(names(physics.overlapSphere({1, 0, 0}, 0.1f)), Names{});
    EXPECT_EQ(names(physics.overlapSphere({1, 0, 0}, 0.1f, kAllLayers, true)), (Names{"Mist"}));
    EXPECT_EQ(names(PhysicsWorld::overlapSphere(world, {5, 0, 0}, 2.0f, layerBit(8))), (Names{"Far"}));
}

TEST_F(Queries, QueriesFindCharactersAndTheRightColliderOfARigidBody) {
    ground();
    CharacterController& cc = character("Walker", {0, 0, 5});
    cc.gameObject().layer = 9;
    GameObject& pair = object("Pair", {5, 3, 0});
    auto& a = pair.add<BoxCollider>();
    a.center = {0, 0, -1};
    auto& b = pair.add<BoxCollider>();
    b.center = {0, 0, 1};
    // Without gravity the pair stays at height 3, where the rays below are aimed.
    pair.add<Rigidbody>().useGravity = false;
    step();
    auto hit = PhysicsWorld::raycast(world, {0, 1, 0}, {0, 0, 1}, 20, layerBit(9));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &cc);
    // The capsule's front is its radius before its axis: 5 - 0.5 = 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 5e-3f);
    // Both boxes belong to one body, a around z -1 and b around z 1. Each ray has to name the box
    // on its own side, not just the body.
    EXPECT_EQ(physics.raycast({5, 3, -5}, {0, 0, 1})->collider, &a);
    EXPECT_EQ(physics.raycast({5, 3, 5}, {0, 0, -1})->collider, &b);
    // This sphere covers z 1.3 to 1.9; b ends at 1.5 and a at -0.5, so b alone is touched.
    auto around = physics.overlapSphere({5, 3, 1.6f}, 0.3f);
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0], &b);
}

TEST_F(Queries, SphereCastPullsACameraInFrontOfAWall) {
    box("Wall", {0, 1, -6}, {10, 4, 1}); // front face at z -5.5
    // Stands between head and wall on its own layer, so that a cast can mask it out.
    box("Lamp", {0, 1, -1}, {0.2f, 0.2f, 0.2f}).layer = 4;
    sphere("Head", {0, 1, 0}, 0.3f);
    step();
    // From the head backwards: the head itself is where the cast starts, so it is no hit.
    auto hit = physics.sphereCast({0, 1, 0}, 0.25f, {0, 0, -1}, 10, ~layerBit(4));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name, "Wall");
    // The distance is how far the sphere's centre travels before its surface touches, hence 5.25.
    // That is also why the cast with a reach of 4 below finds nothing.
    EXPECT_NEAR(hit->distance, 5.5f - 0.25f, 0.01f);
    EXPECT_NEAR(hit->normal.z, 1.0f, 1e-3f);
    EXPECT_EQ(physics.sphereCast({0, 1, 0}, 0.25f, {0, 0, -1}, 10)->object->name, "Lamp");
    EXPECT_FALSE(physics.sphereCast({0, 1, 0}, 0.25f, {0, 0, -1}, 4, ~layerBit(4)).has_value());
}

TEST_F(Queries, CollidersMovedByCodeAreFoundWhereTheyAreAfterTheNextStep) {
    GameObject& post = box("Post", {2, 0, 0}, {1, 1, 1});
    step();
    post.transform.setPosition({0, 0, 2});
    EXPECT_TRUE(physics.raycast({0, 0, 0}, {1, 0, 0}).has_value()); // not yet synced
    physics.syncTransforms();
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {1, 0, 0}).has_value());
    EXPECT_NEAR(physics.raycast({0, 0, 0}, {0, 0, 1})->distance, 1.5f, 1e-3f);
    post.get<BoxCollider>()->size = {1, 1, 3}; // sizes are picked up at the next step
    step();
    // The centre is still at z 2, and half the new depth is 1.5, so the face moves up to 0.5.
    EXPECT_NEAR(physics.raycast({0, 0, 0}, {0, 0, 1})->distance, 0.5f, 1e-3f);
}

TEST_F(Queries, NewCollidersAreFoundAtOnceAndRemovedOnesNoMore) {
    GameObject& post = box("Post", {2, 0, 0}, {1, 1, 1});
    // There is no step between adding the box and this ray.
    EXPECT_TRUE(physics.raycast({0, 0, 0}, {1, 0, 0}).has_value());
    post.setActive(false);
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {1, 0, 0}).has_value());
    EXPECT_EQ(physics.colliderCount(), 0u);
}

TEST_F(Queries, MeshColliderIsSolidGroundAndBadIndicesAreReported) {
    GameObject& floor = object("Floor", {0, 1, 0});
    auto& mesh = floor.add<MeshCollider>();
    // Two triangles make a square, wound so that their normals point up, towards the ray and the
    // walker.
    mesh.setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    // The scale stretches the square from 5 to 10 metres each way; the ray at x 8, z 8 would miss
    // the unscaled mesh.
    floor.transform.localScale = {2, 1, 2};
    auto hit = physics.raycast({8, 5, 8}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit->collider, &mesh);
    CharacterController& cc = character("Walker", {0, 3, 0});
    // The moves add up to 12 metres down for a 2 metre drop, so the later ones press the walker
    // onto the mesh.
    for (int i = 0; i < 60; ++i) {
        cc.move({0, -0.2f, 0});
        step();
    }
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(cc.transform().position().y, 1.0f, 0.03f);

    LogCapture log;
    GameObject& broken = object("Broken", {0, 0, 0});
    // Elements are counted from 0 in the message, so the third index, 7, is element 2.
    broken.add<MeshCollider>().setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
    step();
    EXPECT_TRUE(
        log.contains("MeshCollider on '/Broken': field \"indices\" element 2 (7) is outside the 3 vertices"));
}

} // namespace
