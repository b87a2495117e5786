// The city of the real game scene: its groups, the ground under every start point, each quest's
// place where the plan puts it, the water deep enough to swim, walls that stop a walker and the
// ways through that the quests need (the jail-break route, the sewer, the gates).
#include "platform/core/world.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ape;

namespace {

// An area on the ground given by its low and high corners, in the order x0, z0, x1, z1. Height is
// ignored and the edges count as inside. The low corner must come first, since swapped corners
// would hold no point.
struct Rect {
    float x0, z0, x1, z1;
    bool holds(Vec3 p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
};

// Loads the real scene once for the whole suite and shares it through the static w. That works
// only while the tests just read the world: a test that moved or switched something would change
// what the later ones see.
struct City : ::testing::Test {
    static World* w;
    static void SetUpTestSuite() {
        w = new World;
        w->setHeadlessFrameTime(1.0f / 60.0f);
        auto& scenes = SceneManager::of(*w);
        ASSERT_TRUE(scenes.openContent(*w, Content::defaultDir()));
        // The store is written before the scene loads, so that objects reading it on their first
        // frame find the tutorial off.
        w->store().setInt("Tutorial", 0);
        ASSERT_TRUE(scenes.loadScene(*w, "MainScene"));
        // One frame lets the scene's objects start and settle which mission half is shown. The
        // transforms are then synchronised so that the queries below see the colliders where that
        // frame left them.
        w->frame();
        PhysicsWorld::of(*w).syncTransforms();
    }
    static void TearDownTestSuite() {
        delete w;
        w = nullptr;
    }
    // A path with no object gives null, so a test should assert on the result before using it.
    static GameObject* at(const std::string& path) { return w->findPath(path); }
    // The first solid surface below a point, if any within `depth`.
    static std::optional<RaycastHit> below(Vec3 p, float depth = 6) {
        // The depth counts from p, not from the ground: a ray from height 1.5 with depth 4 reaches
        // down to -2.5. Triggers such as the water are not hit.
        return PhysicsWorld::raycast(*w, p, Vec3(0, -1, 0), depth);
    }
    // Whether a walker's line (at knee and chest height above `a` and `b`) is blocked.
    static bool blocked(Vec3 a, Vec3 b) {
        // One hit at either height is enough to block, so something lower than 0.5 above the line
        // goes unnoticed. The ray follows the slope from a to b, which lets it run along a ramp,
        // and it has no width, so a narrow gap counts as open. The two points must differ, or
        // there is no direction to cast in.
        for (float h : {0.5f, 1.4f}) {
            Vec3 from = a + Vec3(0, h, 0), d = b - a;
            if (PhysicsWorld::raycast(*w, from, d, glm::length(d))) return true;
        }
        return false;
    }
};
World* City::w = nullptr;

TEST_F(City, TheHalvesAndTheNightSetAreGroupsOfTheScene) {
    for (const char* g : {"/World/Common", "/World/HospitalHalf", "/World/CityHalf", "/World/Traffic"}) {
        GameObject* o = at(g);
        ASSERT_NE(o, nullptr) << g;
        EXPECT_GT(o->childCount(), 0u) << g;
    }
    EXPECT_TRUE(at("/World/Common")->activeInHierarchy());
    EXPECT_TRUE(at("/World/Traffic")->activeInHierarchy());
    // The mission on shows one half of the city, never both or neither.
    EXPECT_NE(at("/World/HospitalHalf")->activeSelf(), at("/World/CityHalf")->activeSelf());
    GameObject* night = at("/World/Night");
    ASSERT_NE(night, nullptr);
    EXPECT_FALSE(night->activeSelf());
    for (const char* g : {"/World/Night/CommonLamps", "/World/Night/HospitalLamps", "/World/Night/CityLamps"})
        ASSERT_NE(at(g), nullptr) << g;
    EXPECT_GT(at("/World/Night/CommonLamps")->childCount(), 100u);
}

TEST_F(City, EveryStartPointStandsOnOpenGround) {
    GameObject* zones = at("/ZonePositions");
    ASSERT_NE(zones, nullptr);
    // The eleven zones and the player's own place make twelve points to check.
    ASSERT_EQ(zones->childCount(), 11u);
    std::vector<GameObject*> points;
    for (std::size_t i = 0; i < zones->childCount(); ++i)
        points.push_back(zones->child(i));
    points.push_back(at("/Player")); // quests 15 to 18 start where the player stands
    for (GameObject* p : points) {
        SCOPED_TRACE(p->path());
        Vec3 pos = p->transform.position();
        auto floor = below(pos + Vec3(0, 1.5f, 0), 4);
        ASSERT_TRUE(floor.has_value());
        // The point itself may float or sink a little, as long as solid ground at street level
        // lies under it.
        EXPECT_NEAR(floor->point.y, 0, 0.2f);
        // Room for the ape's capsule, and five metres to walk the way it faces.
        Vec3 feet = floor->point;
        // The two spheres of radius 0.42 cover heights 0.08 to 0.92 and 0.98 to 1.82 above the
        // floor. The lower one clears the floor by 0.08, so the ground itself is not reported. A
        // character's collider is allowed, because the player stands on its own point.
        for (float h : {0.5f, 1.4f})
            for (Collider* c : PhysicsWorld::overlapSphere(*w, feet + Vec3(0, h, 0), 0.42f))
                EXPECT_TRUE(c->gameObject().get<CharacterController>())
                    << "inside " << c->gameObject().path();
        // The facing is flattened before it is normalised, so a tilted point still gets five level
        // metres. The extra 0.1 puts the two rays at 0.6 and 1.5 above the floor.
        Vec3 ahead = p->transform.forward();
        ahead.y = 0;
        EXPECT_FALSE(
            blocked(feet + Vec3(0, 0.1f, 0), feet + Vec3(0, 0.1f, 0) + glm::normalize(ahead) * 5.0f));
    }
}

TEST_F(City, EveryQuestPlaceIsWhereThePlanPutsIt) {
    struct Case {
        const char* path;
        Rect place;
        // True demands a trigger collider on the object. False only means that the collider is not
        // looked at, not that it has to be solid.
        bool trigger;
    };
    const Case cases[] = {
        {"/Enemies/zone1enemies/HospitalYard", {-190, 100, -128, 138}, true},
        {"/Enemies/zone2enemies/Meat", {198, -148, 212, -142}, true},
        {"/Enemies/zone3enemies/Keys", {-194, 68, -160, 94}, true},
        {"/Enemies/zone3enemies/CellDoor", {-194, 68, -160, 94.5f}, false},
        {"/Enemies/zone4enemies/AppleTree0", {-298, 100, -200, 138}, true},
        {"/Enemies/zone5enemies/Raft", {-226, 136, -214, 170}, false},
        {"/Enemies/zone5enemies/Log", {-300, 140, 10, 184}, true},
        {"/Enemies/zone6enemies/OldBridge", {12, 136, 28, 200}, true},
        {"/Enemies/zone7enemies/Guard", {-222, -200, -208, -120}, false},
        {"/Enemies/zone8enemies/Switch1", {-250, -113, -180, -71}, true},
        {"/Enemies/zone9enemies/Checkpoint", {10, 234, 30, 246}, true},
        {"/Enemies/zone10enemies/Hideout", {141, 78, 163, 112}, true},
        {"/Destination", {-142, 14, -128, 26}, true},
        {"/Enemies/zone12enemies/Police", {27, -47, 95, 33}, false},
        {"/Enemies/zone12enemies/Guard", {-250, -113, -180, -71}, false},
        {"/Enemies/zone13enemies/Guard", {-275, -5, -215, 45}, false},
        {"/SewerExit", {285, 140, 291, 143}, true},
        {"/World/Common/QuestPlaces/FarBank", {-360, 184, 292, 208}, true},
        {"/Enemies/zone14enemies/Watchman", {-340, 253, 340, 259}, false},
        {"/World/Common/QuestPlaces/JungleEdge", {-340, 262, 340, 360}, true},
        {"/Home", {141, 78, 163, 112}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GameObject* o = at(c.path);
        ASSERT_NE(o, nullptr);
        Vec3 p = o->transform.position();
        // For the Meat row, for example, x must lie between 198 and 212 and z between -148 and
        // -142; the message prints the x and z found.
        EXPECT_TRUE(c.place.holds(p)) << p.x << ", " << p.z;
        if (c.trigger) {
            auto* col = o->get<Collider>();
            ASSERT_NE(col, nullptr);
            EXPECT_TRUE(col->isTrigger);
        }
    }
    // The watchmen stand on the wall's walkway, not in the air (probed beside one, off its capsule).
    auto top = below(at("/Enemies/zone14enemies/Watchman")->transform.position() + Vec3(2, 1, 0), 3);
    ASSERT_TRUE(top.has_value());
    // The ray starts 1 above the watchman's position and is 3 long, so it reaches 2 below it and
    // cannot find the street when he stands at walkway height.
    EXPECT_NEAR(top->point.y, 7, 0.2f);
}

TEST_F(City, TheRiverIsWaterDeepEnoughToSwimWithWaysOut) {
    GameObject* water = at("/World/Common/River/Water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->tag, "Water");
    auto* box = water->get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    // Four samples along the river's length, all at z 160, guard against a stretch with a shallow
    // or missing bed.
    for (float x : {-250.0f, -100.0f, 60.0f, 250.0f}) {
        SCOPED_TRACE(x);
        // Mid-stream the bed lies far below the ape's height, under the trigger.
        auto bed = below(Vec3(x, 0, 160), 12);
        ASSERT_TRUE(bed.has_value());
        // The ray starts at height 0 and is 12 long, so the bed must be found somewhere between -6
        // and -12.
        EXPECT_LT(bed->point.y, -6);
        // The same ray again, but with the last argument letting triggers count. The first thing
        // hit must now be the water and not the bed, which shows that the water lies above it.
        auto wet = PhysicsWorld::raycast(*w, Vec3(x, 0, 160), Vec3(0, -1, 0), 12, kAllLayers, true);
        ASSERT_TRUE(wet.has_value());
        EXPECT_EQ(wet->object, water);
    }
    // The far bank rises gently out of the water: walkable, unlike the quays.
    auto low = below(Vec3(110, 0, 186), 8), high = below(Vec3(110, 2, 196), 8);
    ASSERT_TRUE(low && high);
    // The two samples are 10 apart along z, so the limits of 5 and 30 degrees mean a rise of about
    // 0.9 to 5.8 between them. The higher ray starts at 2 because the bank may already be above
    // street level there.
    float slope = glm::degrees(std::atan((high->point.y - low->point.y) / 10.0f));
    EXPECT_GT(slope, 5);
    EXPECT_LT(slope, 30);
    // The landings' slipways lead from the water up to the quay.
    for (float x : {-220.0f, -25.0f, 118.0f}) {
        auto mid = below(Vec3(x, 0, 154), 8);
        ASSERT_TRUE(mid.has_value()) << x;
        // Each slipway is sampled at one point. A ray that missed it and found a bed as deep as
        // the one mid-stream, below -6, would fail.
        EXPECT_NEAR(mid->point.y, -3.5f, 0.3f) << x;
    }
}

TEST_F(City, WallsStopAWalkerAndTheQuestsWaysAreOpen) {
    struct Case {
        const char* what;
        Vec3 a, b;
        // An open way needs both rays clear along its whole length, while a closed one needs only
        // a single hit.
        bool open;
    };
    // Each row gives two points at foot level. The sewer rows lie at -3.2, so their rays run at
    // -2.7 and -1.8, under the street. The ramp row climbs from 0.5 to 6.5 over 26 metres, and its
    // rays climb with it.
    const Case cases[] = {
        {"prison wall beside the main gate", {-230, 0, -80}, {-230, 0, -60}, false},
        {"the main gate, shut", {-215, 0, -80}, {-215, 0, -60}, false},
        {"the van gate, shut", {-125, 0, -50}, {-150, 0, -50}, false},
        {"prison west wall", {-300, 0, 0}, {-280, 0, 0}, false},
        {"hospital fence", {-310, 0, 100}, {-290, 0, 100}, false},
        {"the cell block's wall", {-205, 0, 5}, {-225, 0, 5}, false},
        {"the city wall", {-100, 0, 245}, {-100, 0, 265}, false},
        {"a shop front", {15, 0, -60}, {0, 0, -60}, false},
        {"the weak spot, into the prison", {-128, 0, 20}, {-152, 0, 20}, true},
        {"the cage door to the block door", {-240, 0, 20}, {-210, 0, 20}, true},
        {"the ward's back door to the service gate", {-177, 0, 80}, {-177, 0, 50}, true},
        {"the ward's cell door to the yard", {-177, 0, 80}, {-177, 0, 104}, true},
        {"the hospital's drive gate", {-110, 0, 118}, {-150, 0, 118}, true},
        {"the yard to the garden", {-195, 0, 120}, {-250, 0, 120}, true},
        {"the city gate", {20, 0, 240}, {20, 0, 275}, true},
        {"the hideout's mouth", {175, 0, 104}, {150, 0, 104}, true},
        {"the depot's north gate", {-60, 0, 40}, {-60, 0, 0}, true},
        {"the depot's south gate", {-60, 0, -125}, {-60, 0, -90}, true},
        {"the school yard to the classroom", {-49.5f, 0, 100}, {-49.5f, 0, 72}, true},
        {"the sewer, entrance to outlet", {160, -3.2f, 117}, {288, -3.2f, 117}, true},
        {"the sewer's last leg", {288, -3.2f, 117}, {288, -3.2f, 142}, true},
        {"the ramp onto the city wall", {-9, 0.5f, 226}, {-9, 6.5f, 252}, true},
    };
    // The rows do not depend on one another and a mismatch does not stop the loop, so one run
    // names each way that is wrong.
    for (const Case& c : cases)
        EXPECT_EQ(!blocked(c.a, c.b), c.open) << c.what;
}

} // namespace
