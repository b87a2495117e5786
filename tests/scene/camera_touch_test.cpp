// Cameras (projection both ways, the active camera), touch picking and gestures, the joystick,
// the touch controls and the minimap.
#include "platform/camera/camera.hpp"
#include "platform/touch/touch.hpp"
#include "tests/scene/build_scene.hpp"

#include <gtest/gtest.h>

using namespace ape;

namespace {
// Off Camera has the highest depth, 9, but is inactive, so Top Camera with 5 wins over Main Camera
// with 0. The ball lies straight ahead of Main Camera, 10 units away, and the crate 3 units to the
// ball's right. Moving these objects changes the numbers in the projection and picking tests.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "behaviours": [{"type": "Camera", "fields": {"depth": 0}}]},
  {"name": "Top Camera", "position": [0, 50, 0], "rotation": [90, 0, 0], "behaviours": [{"type": "Camera", "fields": {"depth": 5}}]},
  {"name": "Off Camera", "active": false, "behaviours": [{"type": "Camera", "fields": {"depth": 9}}]},
  {"name": "Ball", "position": [0, 0, 0], "behaviours": [{"type": "PickBounds", "fields": {"radius": 1}}]},
  {"name": "Crate", "position": [3, 0, 0], "behaviours": [{"type": "PickBounds", "fields": {"radius": 0, "size": [1, 1, 1]}}]}]})";
} // namespace

TEST(CameraTest, ProjectsBothWaysAndTheHighestDepthIsActive) {
    World world;
    scenetest::buildScene(world, kScene);
    auto* cam = world.findPath("/Main Camera")->get<Camera>();
    Vec2 screen(1280, 720);
    Vec3 centre = cam->worldToScreenPoint({0, 0, 0}, screen);
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);
    // z is the distance from the camera, which stands at z = -10, and not a depth scaled to 0..1.
    EXPECT_NEAR(centre.z, 10, 1e-4);
    // +x is right and +y is up, so a point up and right lands right of and above the centre.
    Vec3 p = cam->worldToScreenPoint({1, 1, 0}, screen);
    EXPECT_GT(p.x, 640);
    // Screen y grows downwards, so a point above the centre has a y below 360.
    EXPECT_LT(p.y, 360);
    Ray r = cam->screenPointToRay({p.x, p.y}, screen);
    // The camera is at (0, 0, -10), so the point (1, 1, 0) lies (1, 1, 10) away, about 10.1 units.
    // Going that far along the ray has to lead back to it.
    Vec3 back = r.at(glm::length(Vec3(1, 1, 10)));
    EXPECT_NEAR(back.x, 1, 1e-3);
    EXPECT_NEAR(back.y, 1, 1e-3);

    EXPECT_EQ(Camera::active(world), world.findPath("/Top Camera")->get<Camera>());
    // The main camera is the one tagged MainCamera, even while another camera of greater depth is
    // the active one.
    EXPECT_EQ(Camera::main(world), cam);
    world.findPath("/Top Camera")->setActive(false);
    EXPECT_EQ(Camera::active(world), cam);
}

TEST(Touch, GesturesReportPhasesCountAndThePickedObject) {
    World world;
    scenetest::buildScene(world, kScene);
    // With Top Camera off, Main Camera is the active one, so screen points worked out from it
    // below match the view that is picked in.
    world.findPath("/Top Camera")->setActive(false);
    auto& gestures = TouchGestures::of(world);
    auto& listener = world.createObject("Listener").add<PickBounds>(); // any behaviour owns handlers
    std::vector<std::pair<GesturePhase, GameObject*>> seen;
    int count = 0;
    gestures.onTouchStart(listener, [&](const Gesture& g) { seen.push_back({g.phase, g.pickedObject}); });
    gestures.onTouchUp(listener, [&](const Gesture& g) {
        seen.push_back({g.phase, g.pickedObject});
        count = g.touchCount;
    });
    Camera* cam = Camera::main(world);
    Vec3 crate = cam->worldToScreenPoint({3, 0, 0});
    world.input().setTouches({Touch{1, {640, 360}, {0, 0}, Touch::Phase::Began},
                              Touch{2, {crate.x, crate.y}, {0, 0}, Touch::Phase::Began}});
    world.frame();
    // Finger 1 ends while finger 2 just drops out of the list without an Ended phase. Exactly
    // three entries are expected, so only finger 1 may report an Up, with a touch count of 1.
    world.input().setTouches({Touch{1, {640, 360}, {0, 0}, Touch::Phase::Ended}});
    world.frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, world.findPath("/Ball"));
    EXPECT_EQ(seen[1].second, world.findPath("/Crate"));
    EXPECT_EQ(seen[2].first, GesturePhase::Up);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(gestures.pick(world, {10, 10}), nullptr);

    // A picker installed by the physics takes over.
    gestures.setPicker([&](const Ray&, float, std::uint32_t) { return world.findPath("/Crate"); });
    // The ball was under the centre of the screen before, so getting the crate shows that the
    // installed picker answered.
    EXPECT_EQ(gestures.pick(world, {640, 360}), world.findPath("/Crate"));
}

TEST(Touch, JoystickTurnsAndMovesItsTargetsAtTheirSpeeds) {
    World world;
    // Both axes act on the same object: horizontal turns it, in degrees per second, and vertical
    // moves it along its forward direction.
    scenetest::buildScene(world, R"({"objects": [
      {"name": "Player"},
      {"name": "Stick", "behaviours": [{"type": "VirtualJoystick", "fields": {
         "horizontalTarget": "/Player", "verticalTarget": "/Player", "horizontalSpeed": 90, "verticalSpeed": 4}}]}]})");
    GameObject* player = world.findPath("/Player");
    auto* stick = world.findPath("/Stick")->get<VirtualJoystick>();
    stick->setStick({0, 1});
    for (int i = 0; i < 50; ++i)
        world.frame(0.02f); // 1 s forward at 4 units per second
    EXPECT_NEAR(player->transform.position().z, 4, 1e-3);
    stick->setStick({1, 0});
    for (int i = 0; i < 50; ++i)
        world.frame(0.02f); // 1 s of turning at 90 degrees per second
    // A quarter turn takes forward from +z to +x. The player has turned on the spot, so its x is
    // still 0.
    EXPECT_NEAR(player->transform.forward().x, 1, 1e-3);
    // The player now faces +x, so a stick that still worked would show up as 4 * 0.02 = 0.08 in x.
    stick->enableJoystick = false;
    stick->setStick({0, 1});
    world.frame(0.02f);
    EXPECT_NEAR(player->transform.position().x, 0, 1e-3);
    // Moves go through the physics' mover when there is one.
    int moved = 0;
    VirtualJoystick::setMover([&](GameObject&, Vec3) { ++moved; });
    // The stick is still pushed forward from before, so one frame gives one call of the mover.
    stick->enableJoystick = true;
    world.frame(0.02f);
    EXPECT_EQ(moved, 1);
    // The mover is static, shared by every joystick, and this one refers to the local counter. It
    // has to be taken out before the test returns, or a later joystick would call into a dead
    // variable.
    VirtualJoystick::setMover(nullptr);
}

TEST(Touch, ControlZonesHoldVirtualButtonsAndFeedLookAxes) {
    World world;
    // Zone corners are fractions of the screen. At 1280 by 720, JumpZone covers x from 1024 and y
    // from 504, which holds the touch at (1200, 650); Look is the right half above it and holds
    // (900, 200).
    scenetest::buildScene(world, R"({"objects": [
      {"name": "Controls", "behaviours": [{"type": "TouchControls", "fields": {"controlPanel": "Panel", "zones": [
         {"name": "JumpZone", "min": [0.8, 0.7, 0], "max": [1, 1, 0], "button": "Jump"},
         {"name": "Look", "min": [0.5, 0, 0], "max": [1, 0.7, 0], "look": true}]}}],
       "children": [{"name": "Panel"}]}]})");
    Input& in = world.input();
    in.setTouches({Touch{1, {1200, 650}, {0, 0}, Touch::Phase::Began}});
    world.frame();
    world.frame();
    EXPECT_TRUE(in.getButton("Jump"));
    in.setTouches({Touch{1, {1200, 650}, {0, 0}, Touch::Phase::Ended},
                   Touch{2, {900, 200}, {0, 0}, Touch::Phase::Began}});
    world.frame();
    in.setTouches({Touch{2, {950, 200}, {50, 0}, Touch::Phase::Moved}});
    world.frame();
    world.frame();
    EXPECT_FALSE(in.getButton("Jump"));
    // 50 pixels of finger movement read as 5 on the axis, a tenth for each pixel.
    EXPECT_NEAR(in.getAxis("Mouse X"), 5, 1e-4);
    auto* tc = world.findPath("/Controls")->get<TouchControls>();
    tc->setZoneEnabled("JumpZone", false);
    EXPECT_FALSE(in.touchZoneEnabled("JumpZone"));
    // The same spot that held Jump before, now with a new finger, so only the disabled zone can
    // explain the missing button.
    in.setTouches({Touch{3, {1200, 650}, {0, 0}, Touch::Phase::Began}});
    world.frame();
    world.frame();
    EXPECT_FALSE(in.getButton("Jump"));
    tc->showControls(false);
    EXPECT_FALSE(world.findPath("/Controls/Panel")->activeSelf());
}

TEST(Touch, MinimapFollowsItsNodeAndKeepsRegisteredMarkers) {
    World world;
    scenetest::buildScene(world, R"({"objects": [
      {"name": "Map", "behaviours": [{"type": "Minimap", "fields": {"target": "/Ape", "height": 30, "size": 10}}]},
      {"name": "Ape", "position": [5, 0, 5], "behaviours": [{"type": "MinimapMarker"}]},
      {"name": "Car", "position": [10, 0, 5], "behaviours": [{"type": "MinimapMarker"}]}]})");
    auto* map = world.findPath("/Map")->get<Minimap>();
    world.frame();
    // The map's node takes x and z from its target and y from the height field.
    EXPECT_EQ(world.findPath("/Map")->transform.position(), Vec3(5, 30, 5));
    EXPECT_EQ(map->markers().size(), 2u);
    Vec2 car = map->mapPoint({10, 0, 5});
    // The car is 5 units to the right of the ape, and 5 divided by the map's size of 10 is 0.5.
    EXPECT_NEAR(car.x, 0.5f, 1e-4);
    world.findPath("/Car")->setActive(false);
    EXPECT_EQ(map->markers().size(), 1u);
    // The car is still inactive here: that hides its marker but does not keep the map from
    // following it.
    map->setTarget(world.findPath("/Car"));
    world.frame();
    EXPECT_EQ(world.findPath("/Map")->transform.position(), Vec3(10, 30, 5));
}
