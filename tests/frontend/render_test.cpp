// Render components, primitive meshes, the model library, posing and culling: all headless.
#include "platform/anim/animator.hpp"
#include "platform/log/log.hpp"
#include "platform/render/components.hpp"
#include "platform/render/frustum.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/models.hpp"
#include "platform/render/pose.hpp"
#include "platform/scene/scene_file.hpp"
#include "platform/ui/ui.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using namespace ape;

namespace {

// Rounds to a ten-thousandth so that vertices split for their normals or texture coordinates share
// one key: 0.5 and 0.50001 both give 5000. Comparing the floats themselves would show false gaps
// along every seam.
std::tuple<long, long, long> key(Vec3 p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Model-space centres of a posed model's parts by name.
std::map<std::string, Vec3> centres(const Model& m, const PoseParams& p) {
    std::vector<Mat4> mats;
    posedParts(m, p, mats);
    // Parts are told apart by name alone, so a later part with the same name replaces the earlier
    // one. Callers read with [], which gives the origin for a name the model lacks.
    std::map<std::string, Vec3> out;
    for (std::size_t i = 0; i < m.parts.size(); ++i)
        out[m.parts[i].name] = Vec3(mats[i] * Vec4(0, 0, 0, 1));
    return out;
}

// Starts inside out, so the first point taken in sets both corners. With no points at all the size
// comes out hugely negative.
struct Box3 {
    Vec3 min{1e9f}, max{-1e9f};
    Vec3 size() const { return max - min; }
};
Box3 posedBounds(const Model& m, const PoseParams& p) {
    std::vector<Mat4> mats;
    posedParts(m, p, mats);
    Box3 b;
    for (std::size_t i = 0; i < m.parts.size(); ++i) {
        Vec3 h = unitSize(m.parts[i].shape) * 0.5f;
        // The three bits of c choose the signs of a corner: 5, binary 101, is +x, -y, +z. A
        // rounded part is measured by its turned box, so the bounds may be somewhat larger than
        // the shape itself.
        for (int c = 0; c < 8; ++c) {
            Vec3 w =
                Vec3(mats[i] * Vec4((c & 1) ? h.x : -h.x, (c & 2) ? h.y : -h.y, (c & 4) ? h.z : -h.z, 1));
            b.min = glm::min(b.min, w);
            b.max = glm::max(b.max, w);
        }
    }
    return b;
}

// The poses tested by t alone leave n at 0; the attack and hurt tests give both, since they look
// at one moment of the movement.
PoseParams at(PoseKind k, float t, float n = 0) {
    return poseParams({k, t, n, 0});
}

} // namespace

// ---- Meshes

TEST(Mesh, ClosedShapesAreWatertightAndWindOutward) {
    for (MeshShape s :
         {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder, MeshShape::Cone}) {
        MeshData m = makeMesh(s, 12);
        SCOPED_TRACE(static_cast<int>(s));
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Every directed edge appears once and its reverse once: no holes, no face wound the wrong way.
        std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                 c = m.vertices[m.indices[i + 2]].position;
            Vec3 n = glm::cross(b - a, c - a);
            // A triangle with no area, as where corners meet in a pole, faces nowhere. Counting it
            // would also add an edge from a point to itself and repeat its neighbours' edges.
            if (glm::length(n) < 1e-9f) continue;
            // The centroid serves as the outward direction. That holds because these shapes are
            // convex and surround the origin; a hollow or shifted shape would need another test.
            EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0) << "a face winds inward at triangle " << i / 3;
            ++edges[{key(a), key(b)}];
            ++edges[{key(b), key(c)}];
            ++edges[{key(c), key(a)}];
        }
        for (auto& [e, count] : edges) {
            EXPECT_EQ(count, 1);
            // One edge each way means exactly two triangles meet there and run along it in
            // opposite directions, which is what makes the surface closed and evenly wound.
            auto rev = edges.find({e.second, e.first});
            EXPECT_TRUE(rev != edges.end() && rev->second == 1) << "an open or doubled edge";
        }
        Vec3 half = unitSize(s) * 0.5f;
        EXPECT_NEAR(m.boundsMax.y, half.y, 1e-4f);
        EXPECT_NEAR(m.boundsMin.y, -half.y, 1e-4f);
        // Width is only bounded from above: a ring made of straight segments need not put a vertex
        // at the full radius along x, while top and bottom must be reached.
        EXPECT_LE(m.boundsMax.x, half.x + 1e-4f);
    }
}

TEST(Mesh, PlaneAndDiscFaceUp) {
    for (const MeshData& m : {makeMesh(MeshShape::Plane), makeQuad(true)})
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                 c = m.vertices[m.indices[i + 2]].position;
            EXPECT_GT(glm::cross(b - a, c - a).y, 0);
        }
}

// ---- The model library

TEST(Models, TheGameSetIsThereAndStandsOnTheGround) {
    for (const char* name : {"ape", "ape_child", "guard", "police", "pedestrian", "car", "police_car", "raft",
                             "tree", "house", "prison_wall", "bars", "gate", "crate", "bed", "watch_tower"}) {
        const Model* m = findModel(name);
        ASSERT_NE(m, nullptr) << name;
        // The tolerance lets a model's lowest part sink or hover a little, but not stand with its
        // origin at its middle.
        EXPECT_NEAR(m->boundsMin.y, 0, 0.06f) << name;
        EXPECT_GT(m->boundsMax.y, 0.4f) << name;
        for (auto& p : m->parts) {
            EXPECT_GT(p.size.x, 0) << name << "/" << p.name;
            EXPECT_GT(p.size.z, 0) << name << "/" << p.name;
        }
    }
    for (const char* food : {"banana", "bananas", "apple", "meat", "water_bottle"})
        EXPECT_NE(findModel(food), nullptr) << food;
    // Both spellings must give the same pointer, so lookup ignores case and hands out one shared
    // model. An unknown name gives null rather than a substitute.
    EXPECT_EQ(findModel("Ape"), findModel("ape"));
    EXPECT_EQ(findModel("dragon"), nullptr);
}

TEST(Models, CharactersHaveEveryLimbHangingFromItsJoint) {
    for (auto& name : modelNames()) {
        const Model* m = findModel(name);
        if (!m->character) continue;
        SCOPED_TRACE(name);
        std::map<PartRole, int> roles;
        for (auto& p : m->parts) {
            ++roles[p.role];
            bool limb = p.role == PartRole::LeftArm || p.role == PartRole::RightArm ||
                        p.role == PartRole::LeftLeg || p.role == PartRole::RightLeg;
            if (limb) {
                // A limb part turns about its pivot, so the pivot has to lie above the part's
                // centre for it to swing like a hanging arm or leg.
                EXPECT_GT(p.pivot.y, p.position.y) << p.name;
            }
        }
        // Reading a role that was never counted inserts 0, so a missing limb fails the check below
        // instead of going unnoticed.
        for (PartRole r : {PartRole::Body, PartRole::Head, PartRole::LeftArm, PartRole::RightArm,
                           PartRole::LeftLeg, PartRole::RightLeg})
            EXPECT_GT(roles[r], 0) << static_cast<int>(r);
        EXPECT_GT(m->hipHeight, 0.2f);
        EXPECT_LT(m->hipHeight, m->boundsMax.y);
    }
}

// ---- Poses

TEST(Pose, NamesPickThePose) {
    // Case, digits and suffixes must not matter, and some names hold a misleading word: "death"
    // contains "eat", and "Punched" is the one being hit, not the attacker. A change to the
    // matching order shows up here first. A name without a known word falls back to Idle.
    const std::pair<const char*, PoseKind> cases[] = {
        {"Idle", PoseKind::Idle},
        {"Walk", PoseKind::Walk},
        {"run_fast", PoseKind::Run},
        {"Sprint", PoseKind::Run},
        {"Attack1", PoseKind::Attack},
        {"kick", PoseKind::Attack},
        {"Punched", PoseKind::Hurt},
        {"hurt", PoseKind::Hurt},
        {"Flinch", PoseKind::Hurt},
        {"death", PoseKind::Death},
        {"Die2", PoseKind::Death},
        {"Sleeping", PoseKind::Sleep},
        {"eat", PoseKind::Eat},
        {"Drink", PoseKind::Eat},
        {"Jump", PoseKind::Jump},
        {"celebrate", PoseKind::Celebrate},
        {"Surrender", PoseKind::Surrender},
        {"LookAround", PoseKind::LookAround},
        {"SitInCar", PoseKind::Sit},
        {"swim", PoseKind::Swim},
        {"Climb", PoseKind::Climb},
        {"throwChalk", PoseKind::Throw},
        {"Angry", PoseKind::Attack},
        {"something", PoseKind::Idle},
    };
    for (auto& [name, kind] : cases)
        EXPECT_EQ(poseFromName(name), kind) << name;
}

TEST(Pose, SleepAndDeathLieOnTheGround) {
    const Model& ape = *findModel("ape");
    Box3 standing = posedBounds(ape, at(PoseKind::Idle, 1));
    // Makes sure the model is taller than wide to begin with; otherwise the comparisons for lying
    // down would prove nothing.
    EXPECT_GT(standing.size().y, standing.size().x);
    for (PoseKind k : {PoseKind::Sleep, PoseKind::Death}) {
        Box3 down = posedBounds(ape, at(k, 3));
        SCOPED_TRACE(poseName(k));
        // The lowest corner must touch y = 0 within 0.02, so the turned body is neither sunk into
        // the ground nor left floating at hip height.
        EXPECT_NEAR(down.min.y, 0, 0.02f);
        // On its side a broad ape is as tall as its shoulders are wide.
        EXPECT_LT(down.size().y, standing.size().y * (k == PoseKind::Sleep ? 0.75f : 0.6f));
        EXPECT_GT(std::max(down.size().x, down.size().z), down.size().y);
    }
    // Lying down takes a moment rather than snapping.
    Box3 halfway = posedBounds(ape, at(PoseKind::Sleep, 0.3f));
    EXPECT_GT(halfway.size().y, posedBounds(ape, at(PoseKind::Sleep, 3)).size().y);
}

TEST(Pose, GaitSwingsTheLegsInTurn) {
    for (const char* name : {"ape", "guard"}) {
        const Model& m = *findModel(name);
        // Models name this part differently; whichever name the left side has is used for both
        // sides.
        std::string foot = m.part("LeftFoot") ? "Foot" : "Shoe";
        SCOPED_TRACE(name);
        for (PoseKind k : {PoseKind::Walk, PoseKind::Run}) {
            // Taken as gait cycles per second, so 0.25 / f and 0.75 / f are the opposite ends of
            // the swing: about 0.147 and 0.441 for walking, 0.096 and 0.288 for running. A change
            // of pace in the poses needs the same change here, or the samples drift off the
            // extremes.
            float f = k == PoseKind::Walk ? 1.7f : 2.6f;
            auto a = centres(m, at(k, 0.25f / f)), b = centres(m, at(k, 0.75f / f));
            EXPECT_GT(a["Left" + foot].z, a["Right" + foot].z + 0.1f);
            EXPECT_LT(b["Left" + foot].z, b["Right" + foot].z - 0.1f);
            // Arms swing against the legs.
            EXPECT_LT(a["LeftHand"].z, a["RightHand"].z);
        }
    }
}

TEST(Pose, AttackLungesAndHurtFlinchesBack) {
    const Model& m = *findModel("ape");
    // Default parameters give the rest pose, the baseline for every comparison below. Forward is
    // +z: a strike adds to z and a flinch takes away from it.
    auto rest = centres(m, PoseParams{});
    auto strike = centres(m, at(PoseKind::Attack, 0.4f, 0.42f));
    EXPECT_GT(strike["RightHand"].z, rest["RightHand"].z + 0.3f);
    EXPECT_GT(strike["Head"].z, rest["Head"].z + 0.1f);
    auto hurt = centres(m, at(PoseKind::Hurt, 0.08f, 0.15f));
    EXPECT_LT(hurt["Head"].z, rest["Head"].z - 0.1f);
    auto eat = centres(m, at(PoseKind::Eat, 1));
    EXPECT_GT(eat["RightHand"].y, rest["RightHand"].y + 0.3f); // hand to the mouth
    auto up = centres(m, at(PoseKind::Surrender, 1));
    // Measured against the head at rest, so the hands must really go above it and not merely rise.
    EXPECT_GT(up["LeftHand"].y, rest["Head"].y);
}

TEST(Pose, AStandInCapsuleShowsThePoseWithItsWholeBody) {
    // A capsule 2 tall standing on the ground, as scenes use for characters without a model.
    auto bounds = [](const Mat4& m) {
        Box3 b;
        for (int c = 0; c < 8; ++c) {
            Vec3 w =
                Vec3(m * Vec4((c & 1) ? 0.5f : -0.5f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 0.5f : -0.5f, 1));
            b.min = glm::min(b.min, w);
            b.max = glm::max(b.max, w);
        }
        return b;
    };
    Vec3 size{1, 2, 1}, offset{0, 1, 0};
    Mat4 rest = posedPrimitive(MeshShape::Capsule, size, offset, PoseParams{});
    // For this size the rest matrix is a bare move with no scaling, so the capsule mesh is itself
    // 2 tall and 1 wide. The half extents 0.5, 1, 0.5 in the lambda depend on that.
    EXPECT_TRUE(rest == glm::translate(Mat4(1.0f), offset));
    for (PoseKind k : {PoseKind::Sleep, PoseKind::Death}) {
        Box3 b = bounds(posedPrimitive(MeshShape::Capsule, size, offset, at(k, 3)));
        EXPECT_NEAR(b.min.y, 0, 0.02f) << poseName(k);
        // Once lying, the height is the capsule's width of 1 instead of its length of 2.
        EXPECT_NEAR(b.size().y, 1, 0.05f) << poseName(k);
    }
    // Column 3 of the matrix is where the capsule's centre ends up. It rests at z = 0, so z is
    // directly the distance lunged.
    Vec3 lunge = Vec3(posedPrimitive(MeshShape::Capsule, size, offset, at(PoseKind::Attack, 0.4f, 0.42f))[3]);
    EXPECT_GT(lunge.z, 0.3f);
    Box3 flinch = bounds(posedPrimitive(MeshShape::Capsule, size, offset, at(PoseKind::Hurt, 0.08f, 0.15f)));
    // Upright, the back is at z = -0.5; going beyond -0.6 takes a lean or a step backwards.
    EXPECT_LT(flinch.min.z, -0.6f); // leaning back
}

TEST(Pose, StaticModelsOnlyTurnTheirWheels) {
    const Model& car = *findModel("car");
    std::vector<Mat4> rest, turned;
    posedParts(car, at(PoseKind::Death, 3), rest); // a pose means nothing to a car
    posedParts(car, PoseParams{}, turned, 90);
    for (std::size_t i = 0; i < car.parts.size(); ++i) {
        Mat4 expect = partRestMatrix(car.parts[i]);
        bool same = rest[i] == expect;
        EXPECT_TRUE(same) << car.parts[i].name;
        bool wheel = car.parts[i].role == PartRole::Wheel;
        // Works both ways: a wheel must differ from its rest matrix and any other part must equal
        // it exactly.
        EXPECT_EQ(turned[i] == expect, !wheel) << car.parts[i].name;
    }
}

// ---- Reading the animation components

class PoseOf : public ::testing::Test {
  protected:
    // Declared first because the two references below are initialised from it, and members are
    // initialised in order of declaration.
    World world;
    GameObject& character = world.createObject("Guard");
    // The model is a child and the Animator goes on its parent, so poseOf has to search upwards
    // from the object it is given.
    GameObject& model = world.createObject("Model", &character);

    Animator& animator(std::vector<std::string> states, std::vector<AnimatorParameter> params = {}) {
        auto& a = character.add<Animator>();
        for (auto& s : states) {
            AnimatorState st;
            st.name = s;
            // With a length of 1, time and normalized progress are the same number, which keeps
            // the expected values easy to read.
            st.length = 1;
            st.loop = s != "attack";
            a.states.push_back(st);
        }
        a.parameters = std::move(params);
        // No frame is run in these tests, so the component is started by hand. The states and
        // parameters must be in place first: the tests expect the first state to be current right
        // after this.
        a.onEnable();
        return a;
    }
};

TEST_F(PoseOf, TheStateOfAnAnimatorAboveTheModel) {
    Animator& a = animator({"idle", "walk", "attack"});
    EXPECT_EQ(poseOf(model).current.kind, PoseKind::Idle);
    EXPECT_TRUE(poseOf(model).animated);
    a.play("attack");
    a.advance(0.5f);
    PoseBlend p = poseOf(model);
    EXPECT_EQ(p.current.kind, PoseKind::Attack);
    EXPECT_NEAR(p.current.normalized, 0.5f, 1e-4f);
    a.crossFade("walk", 0.4f);
    // A quarter of the 0.4 fade has passed, so both states still count: walk is already current,
    // attack is the previous one, and the weight lies strictly between 0 and 1.
    a.advance(0.1f);
    p = poseOf(model);
    EXPECT_EQ(p.current.kind, PoseKind::Walk);
    EXPECT_EQ(p.previous.kind, PoseKind::Attack);
    EXPECT_GT(p.weight, 0.0f);
    EXPECT_LT(p.weight, 1.0f);
}

TEST_F(PoseOf, ParametersSpeakForAStateThatSaysNothing) {
    Animator& a =
        animator({"Locomotion", "Base"}, {{"Speed", ParamType::Float, 0}, {"dead", ParamType::Bool, 0}});
    EXPECT_EQ(poseOf(model).current.kind, PoseKind::Idle); // a locomotion state at speed 0 stands
    a.setFloat("Speed", 1.5f);
    EXPECT_EQ(poseOf(model).current.kind, PoseKind::Walk);
    // 1.5 walks and 5 runs, so the switch lies somewhere between; the test does not fix the exact
    // speed.
    a.setFloat("Speed", 5);
    EXPECT_EQ(poseOf(model).current.kind, PoseKind::Run);
    a.play("Base");
    // Speed is still 5 at this point, so the result also shows that running does not hide a death.
    a.setBool("dead", true);
    EXPECT_EQ(poseOf(model).current.kind, PoseKind::Death);
}

TEST_F(PoseOf, LegacyClipsAndNoAnimationAtAll) {
    // With neither component present the pose is marked as not animated, which lets a caller tell
    // it from a real idle state.
    EXPECT_FALSE(poseOf(model).animated);
    auto& anim = model.add<Animation>();
    for (const char* c : {"idle", "eat"}) {
        AnimationClipInfo info;
        info.name = c;
        info.length = 2;
        info.loop = true;
        anim.clips.push_back(info);
    }
    anim.play("eat");
    anim.advance(0.5f);
    PoseBlend p = poseOf(model);
    EXPECT_EQ(p.current.kind, PoseKind::Eat);
    // The clip is 2 long, so this tells time from progress: normalized would be 0.25.
    EXPECT_NEAR(p.current.time, 0.5f, 1e-4f);
}

// ---- Culling

TEST(Frustum, SpheresInsideOutsideAndStraddling) {
    Mat4 vp = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 100.0f); // looks down -z
    Frustum f = Frustum::fromMatrix(vp);
    // At depth 10 the view reaches 10 * tan 30 = 5.77 up and 10.26 sideways. So a centre at x =
    // -9.5 is inside, while y = 12 is out by far more than its radius. Along the axis, z = -100.5
    // is 0.5 past the far plane and z = 0.5 is 0.8 behind the near one, both within radius 1. A
    // radius of 0.1 at the eye does not reach the near plane at 0.3.
    struct Case {
        Vec3 c;
        float r;
        bool visible;
    } cases[] = {
        {{0, 0, -10}, 0.5f, true},  {{0, 0, 10}, 0.5f, false}, {{100, 0, -10}, 1, false},
        {{-9.5f, 0, -10}, 1, true}, {{0, 0, -150}, 1, false},  {{0, 0, -100.5f}, 1, true},
        {{0, 0, 0}, 0.1f, false},   {{0, 12, -10}, 1, false},  {{0, 0, 0.5f}, 1, true},
    };
    for (auto& c : cases)
        EXPECT_EQ(f.sphereVisible(c.c, c.r), c.visible) << c.c.x << "," << c.c.y << "," << c.c.z;
    EXPECT_TRUE(f.boxVisible({-1, -1, -11}, {1, 1, -9}));
    EXPECT_FALSE(f.boxVisible({-1, -1, 5}, {1, 1, 6}));
}

// ---- Components

TEST(Components, DecalFadesThenGoes) {
    World world;
    auto& d = world.createObject("Footprint").add<Decal>();
    d.lifetime = 1;
    d.fadeTime = 0.5f;
    world.setHeadlessFrameTime(0.05f);
    for (int i = 0; i < 5; ++i)
        world.frame();
    EXPECT_FLOAT_EQ(d.opacity(), 1);
    // Fifteen frames of 0.05 make 0.75. The fade fills the last 0.5 of the lifetime, so (1 - 0.75)
    // / 0.5 leaves half the opacity.
    for (int i = 0; i < 10; ++i)
        world.frame();
    EXPECT_NEAR(d.opacity(), 0.5f, 0.06f);
    for (int i = 0; i < 6; ++i)
        world.frame();
    // The object removes itself, so d must not be touched after this; the check goes by name.
    EXPECT_EQ(world.findByName("Footprint"), nullptr);
}

TEST(Components, HitFlashAnswersAnAttacksFlinch) {
    World world;
    auto& o = world.createObject("Guard");
    auto& f = o.add<HitFlash>();
    f.duration = 0.2f;
    EXPECT_EQ(f.amount(), 0);
    EXPECT_EQ(o.sendMessage("Flinch", Value::of(Vec3(0, 0, 1))), 1);
    EXPECT_FLOAT_EQ(f.amount(), 1);
    world.setHeadlessFrameTime(0.1f);
    world.frame();
    EXPECT_NEAR(f.amount(), 0.5f, 1e-4f);
    // These frames run past the 0.2 duration to 0.3, where a plain 1 - 0.3 / 0.2 would be
    // negative; the amount has to stop at 0.
    world.frame();
    world.frame();
    EXPECT_EQ(f.amount(), 0);
}

TEST(Components, PopupTextShowsItsTextChildRisesAndGoes) {
    World world;
    auto& o = world.createObject("Popup");
    auto& p = o.add<PopupText>();
    p.riseSpeed = 2;
    p.lifetime = 1;
    world.createObject("Label", &o).add<Text>().text = "<color=red>12</color>";
    // The popup has no text of its own here, so it takes the child's, with the colour markup
    // stripped.
    EXPECT_EQ(p.shownText(), "12");
    world.setHeadlessFrameTime(0.25f);
    world.frame();
    world.frame();
    // Two frames of 0.25 at speed 2 raise it by 1. Opacity is still full at 0.5, half at 0.75 and
    // the object is gone at 1, so the fade takes the second half of the lifetime.
    EXPECT_NEAR(o.transform.position().y, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.opacity(), 1);
    world.frame();
    EXPECT_NEAR(p.opacity(), 0.5f, 1e-4f);
    world.frame();
    EXPECT_EQ(world.findByName("Popup"), nullptr);
}

TEST(Components, BurstPiecesFlyApartFallAndShrink) {
    World world;
    auto& o = world.createObject("Hit");
    o.transform.setPosition({0, 1, 0});
    auto& b = o.add<BurstEffect>();
    b.count = 6;
    b.lifetime = 0.6f;
    world.setHeadlessFrameTime(0.1f);
    world.frame();
    std::vector<Vec3> early;
    for (int i = 0; i < 6; ++i)
        early.push_back(b.piecePosition(i));
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            EXPECT_GT(glm::length(early[i] - early[j]), 1e-3f);
    // Brings the age to 0.4 of 0.6, leaving a third of the lifetime, so the pieces must be below
    // half size but still present.
    for (int i = 0; i < 3; ++i)
        world.frame();
    EXPECT_LT(b.pieceScale(), 0.5f);
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(glm::length(b.piecePosition(i) - Vec3(0, 1, 0)), glm::length(early[i] - Vec3(0, 1, 0)));
    // At 0.7 the lifetime is over and the object is gone, along with o and b.
    for (int i = 0; i < 3; ++i)
        world.frame();
    EXPECT_EQ(world.findByName("Hit"), nullptr);
}

TEST(Components, NightBlendsIntoTheSunAmbientFogAndSky) {
    World world;
    auto& sun = world.createObject("Sun").add<Light>();
    auto& rs = world.createObject("Render Settings").add<RenderSettings>();
    auto& cam = world.createObject("Main Camera").add<Camera>();
    auto& ls = world.createObject("Lighting").add<LightingSettings>();
    ls.blendTime = 1;
    world.setHeadlessFrameTime(0.25f);
    // The first frame applies the day values without a blend, so the numbers compared here are the
    // starting point of the change to night.
    world.frame();
    EXPECT_FLOAT_EQ(sun.intensity, ls.day.sunIntensity);
    EXPECT_EQ(cam.background, ls.day.sky);
    ls.Night();
    world.frame();
    world.frame();
    // Two frames of 0.25 are half of blendTime 1, so the sun must be exactly midway.
    float mid = (ls.day.sunIntensity + ls.night.sunIntensity) / 2;
    EXPECT_NEAR(sun.intensity, mid, 1e-4f);
    for (int i = 0; i < 3; ++i)
        world.frame();
    // After 1.25 the blend is over; it must stop on the night values and not run beyond them.
    EXPECT_FLOAT_EQ(sun.intensity, ls.night.sunIntensity);
    EXPECT_EQ(rs.ambient, ls.night.ambient);
    EXPECT_EQ(cam.background, ls.night.sky);
    EXPECT_FLOAT_EQ(rs.fogEnd, ls.night.fogEnd);
    // A paused game still turns to day.
    world.setTimeScale(0);
    // With no blend time, Day() has to write the new values within the call: no frame follows it
    // here.
    ls.blendTime = 0;
    ls.Day();
    EXPECT_EQ(rs.ambient, ls.day.ambient);
}

TEST(Components, LinesInLocalSpaceFollowTheirObject) {
    World world;
    auto& o = world.createObject("Watch post");
    o.transform.setPosition({10, 0, 0});
    auto& l = o.add<LineRenderer>();
    l.setPosition(1, {0, 0, 5});
    // Setting index 1 leaves the count at 2, so a new line already has two points.
    EXPECT_EQ(l.positionCount(), 2);
    EXPECT_EQ(l.worldPositions()[1], Vec3(0, 0, 5));
    l.useWorldSpace = false;
    EXPECT_EQ(l.worldPositions()[1], Vec3(10, 0, 5));
    l.setPositionCount(0);
    // Reading a point of an emptied line gives zero rather than reaching outside the list.
    EXPECT_EQ(l.position(0), Vec3(0.0f));
}

TEST(Components, ModelColoursByPartOrRoleThenTint) {
    World world;
    auto& m = world.createObject("Guard").add<ModelRenderer>();
    m.model = "guard";
    m.colours = {{"Torso", {1, 0, 0, 1}}, {"LeftArm", {0, 0, 1, 1}}};
    m.tint = {0.5f, 1, 1, 1};
    const Model& g = *m.resolved();
    // Tint multiplies each channel, so red 1 becomes 0.5. The head has no entry of its own and
    // starts from the model's colour instead.
    EXPECT_EQ(m.partColour(*g.part("Torso")), (Colour{0.5f, 0, 0, 1}));
    EXPECT_EQ(m.partColour(*g.part("LeftHand")), (Colour{0, 0, 1, 1})); // the hand is part of the arm
    Colour head = g.part("Head")->colour;
    EXPECT_EQ(m.partColour(*g.part("Head")), (Colour{head.r * 0.5f, head.g, head.b, 1}));
}

TEST(Components, SceneFilesSetEveryRenderComponent) {
    World world;
    SceneLoader loader(world);
    SceneData data;
    std::vector<std::string> errors;
    const char* scene = R"({"objects": [
        {"name": "Ape", "behaviours": [
            {"type": "ModelRenderer", "fields": {"model": "ape", "scale": 1.2, "pose": "Sleep",
                "colours": [{"part": "Head", "colour": "#ff0000"}]}},
            {"type": "HitFlash", "fields": {"duration": 0.3}}]},
        {"name": "Mark", "behaviours": [{"type": "Decal", "fields": {"shape": "Footprint", "lifetime": 4}}]},
        {"name": "Sign", "behaviours": [{"type": "Billboard", "fields": {"text": "EXIT", "shape": "Disc"}}]},
        {"name": "Ray", "behaviours": [{"type": "LineRenderer", "fields": {"positions": [[0,0,0],[0,0,5]], "width": 0.1}}]},
        {"name": "Sky", "behaviours": [{"type": "LightingSettings", "fields": {"isNight": true,
            "night": {"sunIntensity": 0.2}}}]},
        {"name": "Fx", "behaviours": [{"type": "BurstEffect", "fields": {"count": 4, "shape": "Sphere"}},
                                      {"type": "PopupText", "fields": {"text": "+1", "riseSpeed": 1}}]}
    ]})";
    ASSERT_TRUE(loader.loadSceneText(scene, "render.json", data, errors))
        << (errors.empty() ? "" : errors[0]);
    SceneLoader::instantiate(world, data, errors);
    // The message is only evaluated when the check fails, that is when the list has a first entry.
    ASSERT_TRUE(errors.empty()) << errors[0];
    auto* m = world.findByName("Ape")->get<ModelRenderer>();
    EXPECT_EQ(m->model, "ape");
    EXPECT_FLOAT_EQ(m->scale, 1.2f);
    EXPECT_EQ(m->pose, "Sleep");
    ASSERT_EQ(m->colours.size(), 1u);
    EXPECT_EQ(m->colours[0].colour, (Colour{1, 0, 0, 1}));
    EXPECT_EQ(world.findByName("Mark")->get<Decal>()->shape, DecalShape::Footprint);
    EXPECT_EQ(world.findByName("Sign")->get<Billboard>()->shape, BillboardShape::Disc);
    EXPECT_EQ(world.findByName("Ray")->get<LineRenderer>()->positionCount(), 2);
    auto* ls = world.findByName("Sky")->get<LightingSettings>();
    EXPECT_TRUE(ls->isNight);
    EXPECT_FLOAT_EQ(ls->night.sunIntensity, 0.2f);
    // No frame has run, so a scene that starts at night is fully night at once instead of blending
    // from day.
    EXPECT_FLOAT_EQ(ls->nightAmount(), 1);
    EXPECT_EQ(world.findByName("Fx")->get<BurstEffect>()->shape, MeshShape::Sphere);
}

TEST(Components, AnUnknownModelIsNamedInTheLog) {
    World world;
    SceneLoader loader(world);
    SceneData data;
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.loadSceneText(
        R"({"objects": [{"name": "Thing", "behaviours": [{"type": "ModelRenderer", "fields": {"model": "unicorn"}}]}]})",
        "t.json", data, errors));
    // Starts after parsing, so the message must come from building the object, and it has to name
    // both the object's path and the model.
    LogCapture log;
    SceneLoader::instantiate(world, data, errors);
    EXPECT_TRUE(log.contains("ModelRenderer on /Thing: no model named \"unicorn\""));
}
