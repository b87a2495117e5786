// Physics components from scene descriptions, the debug view, and repeatable runs.
#include "physics_fixture.hpp"

using namespace ape;
using apetest::contacts;
using apetest::PhysicsTest;

namespace {

class Scenes : public PhysicsTest {
  protected:
    // Builds one component description from its registered type name and its fields by name. Both
    // arguments are taken by value and moved in, so callers can pass temporaries.
    static BehaviourDesc desc(std::string type, std::vector<std::pair<std::string, Value>> fields) {
        BehaviourDesc d;
        d.type = std::move(type);
        d.fields = std::move(fields);
        return d;
    }
};

// Describes a whole level as data, builds it, compares fields with what was described, then runs
// it to show that the parts work together.
TEST_F(Scenes, SceneFieldsSetEveryComponent) {
    ObjectDesc root;
    root.name = "Level";
    ObjectDesc zone;
    zone.name = "Zone";
    zone.position = {0, 1, 5};
    // With the centre offset the zone covers y 0.5 to 2.5 and z 4 to 6, across the walker's path
    // along z.
    zone.behaviours.push_back(desc("BoxCollider", {{"size", Value::of(Vec3(2, 2, 2))},
                                                   {"isTrigger", Value::of(true)},
                                                   {"center", Value::of(Vec3(0, 0.5f, 0))}}));
    zone.behaviours.push_back(desc("ContactLog", {{"label", Value::of(std::string("Zone"))}}));
    ObjectDesc floor;
    floor.name = "Floor";
    // The index order makes both triangles face up, so the walker stands on the front side of the
    // mesh.
    floor.behaviours.push_back(desc(
        "MeshCollider", {{"vertices", Value::list({Value::of(Vec3(-9, 0, -9)), Value::of(Vec3(9, 0, -9)),
                                                   Value::of(Vec3(9, 0, 9)), Value::of(Vec3(-9, 0, 9))})},
                         {"indices", Value::list({Value::of(0), Value::of(2), Value::of(1), Value::of(0),
                                                  Value::of(3), Value::of(2)})}}));
    ObjectDesc walker;
    walker.name = "Walker";
    walker.behaviours.push_back(desc("CharacterController", {{"center", Value::of(Vec3(0, 1, 0))},
                                                             {"height", Value::of(1.8f)},
                                                             {"radius", Value::of(0.4f)},
                                                             {"slopeLimit", Value::of(30.0f)},
                                                             {"stepOffset", Value::of(0.2f)},
                                                             {"skinWidth", Value::of(0.05f)}}));
    ObjectDesc crate;
    crate.name = "Crate";
    crate.position = {3, 2, 0};
    crate.behaviours.push_back(desc("SphereCollider", {{"radius", Value::of(0.25f)}}));
    crate.behaviours.push_back(
        desc("CapsuleCollider",
             {{"radius", Value::of(0.2f)}, {"height", Value::of(1.0f)}, {"direction", Value::of(2)}}));
    crate.behaviours.push_back(
        desc("Rigidbody", {{"mass", Value::of(3.0f)},
                           {"drag", Value::of(0.5f)},
                           {"useGravity", Value::of(false)},
                           {"constraints", Value::of(RigidbodyConstraints::FreezeRotation)}}));
    ObjectDesc car;
    car.name = "Car";
    car.position = {-5, 1, 0};
    car.behaviours.push_back(desc("BoxCollider", {{"size", Value::of(Vec3(1.8f, 0.6f, 4))}}));
    car.behaviours.push_back(desc("Rigidbody", {{"mass", Value::of(900)}}));
    Value wheel;
    wheel.kind = Kind::Record;
    // Keys and items run in parallel: the first key names the first item, so both lists need the
    // same order and length. The key handBrake is left out on purpose of the default, checked
    // below to be false.
    wheel.keys = {"position", "steer", "motor"};
    wheel.items = {Value::of(Vec3(0, 0, 1)), Value::of(true), Value::of(true)};
    // The reference is a path from the root of the world, and has to resolve to the zone object
    // built from the same tree.
    car.behaviours.push_back(desc("CarController", {{"wheels", Value::list({wheel})},
                                                    {"maxSteerAngle", Value::of(25.0f)},
                                                    {"drivingControls", Value::objectRef("/Level/Zone")}}));
    // Refers to the CarController because it was pushed last; another component added before this
    // line would be disabled instead.
    car.behaviours.back().enabled = false;
    // The braces copy the descriptions, so a later change to zone, floor or the others would not
    // reach the tree.
    root.children = {zone, floor, walker, crate, car};
    Instantiator inst(world);
    inst.add(root);
    auto errors = inst.finish();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(errors.empty()) << errors.front();

    auto* cc = world.findPath("/Level/Walker")->get<CharacterController>();
    EXPECT_FLOAT_EQ(cc->height, 1.8f);
    EXPECT_FLOAT_EQ(cc->slopeLimit, 30.0f);
    EXPECT_FLOAT_EQ(cc->skinWidth, 0.05f);
    EXPECT_EQ(cc->center, Vec3(0, 1, 0));
    auto* rb = world.findPath("/Level/Crate")->get<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass, 3.0f);
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(world.findPath("/Level/Crate")->get<CapsuleCollider>()->direction, 2);
    auto* carController = world.findPath("/Level/Car")->get<CarController>();
    ASSERT_EQ(carController->wheels.size(), 1u);
    EXPECT_TRUE(carController->wheels[0].motor);
    EXPECT_FALSE(carController->wheels[0].handBrake);
    EXPECT_EQ(carController->drivingControls.get(), world.findPath("/Level/Zone"));
    // Two triangles of three indices each.
    EXPECT_EQ(world.findPath("/Level/Floor")->get<MeshCollider>()->indices.size(), 6u);

    // The built scene works: the walker walks through the zone on the mesh floor.
    for (int i = 0; i < 80; ++i) {
        // Eighty moves of 0.1 m end near z 8, past the zone and still on the floor, which ends at
        // 9. The capsule of radius 0.4 enters the zone near z 3.6 and leaves it near 6.4.
        cc->move({0, -0.1f, 0.1f});
        step();
    }
    // The capsule's bottom is 1 - 1.8 / 2 = 0.1 m above the object's origin. Resting one skin
    // width of 0.05 above the floor puts the origin near -0.05, which is why the tolerance is
    // 0.06.
    EXPECT_NEAR(cc->transform().position().y, 0.0f, 0.06f);
    // The whole list is compared, so a repeated enter or exit, or one from another object, fails
    // the test.
    EXPECT_EQ(contacts(), (std::vector<std::string>{"Zone enter Walker", "Zone exit Walker"}));
}

TEST_F(Scenes, BadFieldValuesNameTheObjectAndField) {
    ObjectDesc o;
    o.name = "Post";
    o.source = "level.scene";
    // A string where the field takes a Vec3.
    o.behaviours.push_back(desc("BoxCollider", {{"size", Value::of(std::string("big"))}}));
    Instantiator inst(world);
    inst.add(o);
    auto errors = inst.finish();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("level.scene"), std::string::npos);
    EXPECT_NE(errors[0].find("Post"), std::string::npos);
    EXPECT_NE(errors[0].find("size"), std::string::npos);
    // The bad value is reported, but the object and its collider are built all the same.
    EXPECT_EQ(world.findPath("/Post")->get<BoxCollider>()->size, Vec3(1.0f)); // default kept
}

TEST_F(Scenes, DebugViewListsEveryShapeWhereItIs) {
    GameObject& post = box("Post", {1, 2, 3}, {1, 2, 3}, true);
    post.transform.localScale = {2, 1, 1};
    post.get<BoxCollider>()->center = {0.5f, 0, 0};
    GameObject& ball = sphere("Ball", {0, 5, 0}, 0.5f);
    ball.add<Rigidbody>();
    character("Walker", {0, 0, -4});
    auto& cap = object("Pipe", {0, 0, 8}).add<CapsuleCollider>();
    cap.direction = 0;
    cap.height = 3;
    step();
    auto shapes = physics.debugShapes();
    // One shape per collider, in the order the objects were made: post, ball, walker, pipe. The
    // indices below rely on this.
    ASSERT_EQ(shapes.size(), 4u);
    using Type = ColliderDebugShape::Type;
    EXPECT_EQ(shapes[0].type, Type::Box);
    EXPECT_TRUE(shapes[0].isTrigger);
    // The debug size is already scaled: 1 * 2 along x, the other axes unchanged.
    EXPECT_EQ(shapes[0].size, Vec3(2, 2, 3));
    // Column 3 of the matrix holds the position: x is 1 + 0.5 * 2 = 2.
    EXPECT_EQ(Vec3(shapes[0].transform[3]), Vec3(2, 2, 3)); // the centre offset is scaled too
    EXPECT_EQ(shapes[1].type, Type::Sphere);
    EXPECT_TRUE(shapes[1].isDynamic);
    EXPECT_LT(shapes[1].transform[3].y, 5.0f); // it has started falling
    EXPECT_EQ(shapes[2].type, Type::Capsule);
    EXPECT_TRUE(shapes[2].isCharacter);
    EXPECT_EQ(Vec3(shapes[2].transform[3]), Vec3(0, 1, -4));
    // The size is given in the shape's own frame, so the height of 3 is on y although the pipe
    // lies along x.
    EXPECT_EQ(shapes[3].size, Vec3(1, 3, 1));
    // The pipe lies along x: the shape's own y axis points along world x.
    EXPECT_NEAR(std::abs(shapes[3].transform[1].x), 1.0f, 1e-5f);
}

// The same scene run twice, in two worlds, ends in exactly the same place.
std::vector<Vec3> runScene() {
    // Each run has a world of its own, so nothing is carried over from the run before.
    World w;
    w.setHeadlessFrameTime(1.0f / 60.0f);
    auto add = [&](const char* name, Vec3 pos) -> GameObject& {
        GameObject& o = w.createObject(name);
        o.transform.setPosition(pos);
        return o;
    };
    add("Ground", {0, -0.5f, 0}).add<BoxCollider>().size = {100, 1, 100};
    std::vector<GameObject*> tracked;
    for (int i = 0; i < 20; ++i) {
        // The columns lie closer together than the crates are wide, so the falling crates hit one
        // another. Crate 5, for example, starts at (0.3, 5, 0.5), turned by 35 and 65 degrees.
        GameObject& o = add("Crate", {static_cast<float>(i % 4) * 0.3f, 2.0f + static_cast<float>(i) * 0.6f,
                                      static_cast<float>(i % 3) * 0.25f});
        o.transform.setEulerAngles({static_cast<float>(i) * 7.0f, static_cast<float>(i) * 13.0f, 0});
        o.add<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        o.add<Rigidbody>();
        tracked.push_back(&o);
    }
    GameObject& walker = add("Walker", {-3, 0, 0});
    auto& cc = walker.add<CharacterController>();
    cc.center = {0, 1, 0};
    tracked.push_back(&walker);
    GameObject& car = add("Car", {0, 1, 15});
    car.add<BoxCollider>().size = {1.8f, 0.6f, 4};
    car.add<Rigidbody>().mass = 1000;
    car.add<CarController>();
    // The car goes in last; the test below finds it with back().
    tracked.push_back(&car);
    // Both axes are set once and hold for the whole run: full drive with some steering.
    w.input().setAxis("Vertical", 1);
    w.input().setAxis("Horizontal", 0.3f);
    for (int f = 0; f < 240; ++f) {
        // The walker moves before each frame; both runs must keep this order to be comparable.
        cc.move({0.05f, -0.2f, 0.02f});
        w.frame();
    }
    // Positions are copied out because the world and its objects end with this function.
    std::vector<Vec3> out;
    for (auto* o : tracked)
        out.push_back(o->transform.position());
    return out;
}

TEST(Determinism, TwoIdenticalRunsGiveIdenticalPositions) {
    auto a = runScene();
    auto b = runScene();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, without a tolerance: the smallest difference in rounding or order of
        // work would count as a failure.
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
        EXPECT_EQ(a[i].z, b[i].z) << i;
    }
    // The car starts at z 15. Passing 20 shows that the scene really ran, since two worlds in
    // which nothing moved would also match.
    EXPECT_GT(a.back().z, 20.0f); // the car drove off
}

} // namespace
