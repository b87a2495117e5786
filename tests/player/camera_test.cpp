// The on-foot swipe orbits, the car chase camera, the fly-to camera and the pointer.
#include "fixture.hpp"

#include "game/vehicles/tps_camera_c.hpp"
#include "game/vehicles/vehicle_camera.hpp"
#include "platform/physics/physics.hpp"

#include <cmath>

using namespace ape;

namespace {

// Checks the cameras by building a small scene, feeding it axes or keys, running whole frames and
// reading transforms and public fields back. Orbit hangs the camera under a pivot, so turning the
// pivot swings the camera round while the camera's own local rotation carries the pitch. Chase
// lets a free-standing camera follow a car, and FlyTo starts from a bare world. Swipes and moved
// objects show in the results only after a frame has run. Headings are compared as signed angles,
// so a slight left turn reads as a small negative number and not as nearly 360.
float yawOf(const GameObject& o) {
    return game::signedAngle(o.transform.eulerAngles().y);
}

class Orbit : public playertest::World {
  protected:
    // The order of these members matters: cam is created under pivot and orbit is added to cam,
    // and C++ initialises members in the order they are declared.
    GameObject& pivot = world.createObject("Pivot");
    GameObject& cam = world.createObject("Camera", &pivot);
    game::TPSCameraC& orbit = cam.add<game::TPSCameraC>();
    // Both deltas are queued before the single frame, so one update sees the whole swipe. They
    // last for that frame only: a following swipe(0, 0) adds no further turn.
    void swipe(float x, float y) {
        world.input().addAxisDelta("Mouse X", x);
        world.input().addAxisDelta("Mouse Y", y);
        frames(1);
    }
};

TEST_F(Orbit, NoTargetMeansNoTurnAtAllEvenInShootMode) {
    orbit.lockOn = true;
    // A pitch is already waiting here, so a camera that applied it without a target would show 10
    // degrees. The exact comparisons below hold because nothing may write to either rotation.
    orbit.euler = {10, 0, 0};
    swipe(1, 1);
    EXPECT_EQ(pivot.transform.localRotation, Quat(1, 0, 0, 0));
    EXPECT_EQ(cam.transform.localRotation, Quat(1, 0, 0, 0));
    EXPECT_EQ(orbit.euler, Vec3(10, 0, 0));
}

TEST_F(Orbit, TheHorizontalLookAxisTurnsTheTargetOnly) {
    orbit.target = &pivot;
    // The vertical half is there to be ignored outside shoot mode. At the same factor, 0.5 would
    // have pitched the camera by about 4 degrees.
    swipe(0.12f, 0.5f);
    // 0.12 × 50 × 10 × 1/60 s = 1 degree.
    EXPECT_NEAR(yawOf(pivot), 1.0f, 1e-3f);
    EXPECT_EQ(cam.transform.localRotation, Quat(1, 0, 0, 0));
}

// The on-foot camera behind a wall or a guard: pulled in along its line of sight to just in front
// of what blocks it, never stopped by the ape's own body, and back at its rig's place once clear.
TEST_F(Orbit, ASolidObjectOrACharacterInTheLineOfSightPullsTheCameraIn) {
    pivot.add<CapsuleCollider>().height = 4; // the ape's own body around the look point
    cam.transform.localPosition = {0, 2.6f, -5};
    orbit.target = &pivot;
    frames(1);
    EXPECT_EQ(cam.transform.localPosition, Vec3(0, 2.6f, -5)); // nothing in the way
    struct Blocker {
        const char* what;
        bool character;
    };
    for (Blocker b : {Blocker{"wall", false}, Blocker{"guard", true}}) {
        SCOPED_TRACE(b.what);
        GameObject& o = world.createObject(b.what);
        // The sight line climbs from y 1.6 at z 0 to y 2.6 at z -5, so it passes z -3 at y 2.2 and
        // meets either blocker.
        o.transform.setPosition({0, 2, -3});
        if (b.character)
            o.add<CharacterController>();
        else
            o.add<BoxCollider>().size = {4, 4, 0.4f};
        frames(1);
        Vec3 p = cam.transform.position();
        float front = b.character ? -3 + 0.5f : -3 + 0.2f; // the near face of the blocker
        EXPECT_GT(p.z, front - 0.01f);                     // not behind it
        // The camera must not collapse onto the ape either. A hit on the ape's own capsule would
        // bring it closer than this.
        EXPECT_LT(p.z, -1.0f);
        // Still on the line from the look point (1.6 above the target) to the rig's place.
        Vec3 look(0, 1.6f, 0), dir = glm::normalize(Vec3(0, 2.6f, -5) - look);
        // With dir of length 1, the length of the cross product is the camera's distance from the
        // line, so this allows a slide along the line but no sideways shift.
        EXPECT_NEAR(glm::length(glm::cross(p - look, dir)), 0, 1e-3f);
        world.destroy(&o);
        // The rig's place has to survive the pull-in. If the camera took its shortened position as
        // the new place, it would stay there once the blocker is gone.
        frames(2);
        EXPECT_EQ(cam.transform.localPosition, Vec3(0, 2.6f, -5));
    }
    // The aim toggle moves the camera to another point of the rig: that is its place from then on.
    cam.transform.localPosition = {0.6f, 1.7f, -1.6f};
    // Two frames, so that a camera that still remembered the old place would have time to jump
    // back to it.
    frames(2);
    EXPECT_EQ(cam.transform.localPosition, Vec3(0.6f, 1.7f, -1.6f));
}

TEST_F(Orbit, ShootModePitchesWithinTheLimitsOneFrameLate) {
    orbit.target = &pivot;
    orbit.shoot();
    EXPECT_TRUE(orbit.lockOn);
    swipe(0, -1.2f); // p = -10 degrees: pitch goes to +10
    EXPECT_NEAR(orbit.euler.x, 10.0f, 1e-3f);
    EXPECT_NEAR(orbit.RotUpDown, 10.0f, 1e-3f);
    EXPECT_NEAR(game::signedAngle(cam.transform.localEulerAngles().x), 0.0f, 1e-3f); // applied next frame
    swipe(0, 0);
    EXPECT_NEAR(game::signedAngle(cam.transform.localEulerAngles().x), 10.0f, 1e-3f);
    // A raw step of over 800 degrees. The clamp stores the limit itself, so exact equality is
    // right here and in the opposite swipe.
    swipe(0, -100);
    EXPECT_EQ(orbit.euler.x, 30.0f); // exactly the limit
    swipe(0, 100);
    EXPECT_EQ(orbit.euler.x, -30.0f);
}

TEST_F(Orbit, TheYawStepAccumulatesUpToItsLimits) {
    orbit.target = &pivot;
    orbit.lockOn = true;
    // The step is added once a frame and is not scaled by time: 12, 24, then 36 cut to 30. From
    // 30, a step of -100 gives -70, cut to -30.
    orbit.RotLeftRight = 12;
    frames(2);
    EXPECT_EQ(orbit.euler.y, 24.0f);
    frames(1);
    EXPECT_EQ(orbit.euler.y, 30.0f);
    orbit.RotLeftRight = -100;
    frames(1);
    EXPECT_EQ(orbit.euler.y, -30.0f);
}

TEST_F(Orbit, MeleeKeepsTheLastPoseAndShootResumesFromThePoseThen) {
    orbit.target = &pivot;
    cam.transform.setLocalEulerAngles({-10, 0, 0}); // looking slightly up reads as -10, not 350
    // Entering shoot mode reads the pitch from the camera into euler. Without that the view would
    // jump to whatever euler held before.
    orbit.shoot();
    EXPECT_NEAR(orbit.euler.x, -10.0f, 1e-3f);
    swipe(0, -0.6f); // +5
    // The pitch reaches the camera a frame after it is computed, so this empty swipe lets -10 + 5
    // = -5 arrive before melee is entered.
    swipe(0, 0);
    orbit.melee();
    EXPECT_FALSE(orbit.lockOn);
    EXPECT_NEAR(orbit.euler.x, -5.0f, 1e-3f);
    swipe(0, -5); // free mode: the camera's pitch is left alone
    EXPECT_NEAR(game::signedAngle(cam.transform.localEulerAngles().x), -5.0f, 1e-3f);
    // The pose changes while in melee, so shoot must pick up 3 here and not the -5 it was left
    // with.
    cam.transform.setLocalEulerAngles({3, 0, 0});
    orbit.shoot();
    EXPECT_NEAR(orbit.euler.x, 3.0f, 1e-3f);
    orbit.shootMode(); // does nothing
    EXPECT_TRUE(orbit.lockOn);
}

TEST_F(Orbit, TheSimpleOrbitTurnsTheTargetAndPitchesOnlyWhenAsked) {
    auto& simple = cam.add<game::TPSCamera>();
    // Both components turn the same pivot and camera, so the other one is switched off to keep its
    // turn out of the result.
    orbit.setEnabled(false);
    simple.target = &pivot;
    swipe(0.06f, 0.06f); // 0.06 × 100 × 1/60 = 0.1 degree
    EXPECT_NEAR(yawOf(pivot), 0.1f, 1e-3f);
    EXPECT_EQ(cam.transform.localRotation, Quat(1, 0, 0, 0));
    // Here shootMode is a toggle, while on the other camera it does nothing. The sign differs too:
    // a positive vertical swipe raises the pitch angle.
    simple.shootMode();
    EXPECT_TRUE(simple.enableYAxis);
    for (int i = 0; i < 5; ++i)
        swipe(0, 6); // 10 degrees a frame, with no limit
    EXPECT_NEAR(cam.transform.localEulerAngles().x, 50.0f, 1e-2f);
    simple.shootMode();
    EXPECT_FALSE(simple.enableYAxis);
}

class Chase : public playertest::World {
  protected:
    GameObject& car = world.createObject("Car");
    GameObject& camObj = inactive("CarCamera");
    game::VehicleCamera* cam = nullptr;
    // The camera object stays inactive until distance is set, because its creation code copies
    // that value into the other distances.
    void SetUp() override {
        cam = &camObj.add<game::VehicleCamera>();
        cam->distance = 6;
        camObj.setActive(true);
    }
    GameObject& view(const std::string& name, Vec3 at, Vec3 euler) {
        GameObject& v = world.createObject(name);
        v.transform.setPosition(at);
        v.transform.setEulerAngles(euler);
        return v;
    }
};

TEST_F(Chase, CreationSetsTheDistances) {
    EXPECT_EQ(cam->minDistance, 2.0f);
    EXPECT_EQ(cam->maxDistance, 6.0f);
    EXPECT_EQ(cam->tempDistance, 6.0f);
}

TEST_F(Chase, FollowsBehindAtTheFixedPitchAndTurnsWithTheCar) {
    cam->target = &car;
    car.transform.setPosition({10, 0, 0});
    frames(1);
    // The camera orbits a point one unit above the car, not the car's origin.
    Vec3 look(10, 1, 0);
    Vec3 back = camObj.transform.rotation() * Vec3(0, 0, -1);
    EXPECT_NEAR(glm::length(camObj.transform.position() - (look + back * 6.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(camObj.transform.eulerAngles().x, 20.0f, 1e-3f);
    // The car drives on, heading +x; the camera's heading eases after it.
    car.transform.setEulerAngles({0, 90, 0});
    // A tenth of a second: long enough for the heading to have moved, too short for it to have
    // arrived, which rules out a snap.
    frames(6);
    float partway = yawOf(camObj);
    EXPECT_GT(partway, 5.0f);
    EXPECT_LT(partway, 85.0f);
    for (int i = 0; i < 120; ++i) {
        car.transform.translate({6.0f / 60, 0, 0});
        frames(1);
    }
    EXPECT_NEAR(yawOf(camObj), 90.0f, 0.5f);
    Vec3 p = camObj.transform.position(), c = car.transform.position();
    EXPECT_NEAR(p.z, c.z, 0.1f);
    // At a pitch of 20 degrees the 6 units leave about 5.6 on the ground, so 5 allows for a little
    // lag.
    EXPECT_LT(p.x, c.x - 5.0f); // behind the moving car
}

TEST_F(Chase, CPressesCycleThroughTheViewsAndBackToFollow) {
    GameObject& v1 = view("View1", {0, 5, 0}, {0, 45, 0});
    GameObject& v2 = view("View2", {3, 5, 0}, {0, 0, 0});
    cam->cameraSwitchView = {&v1, &v2};
    cam->target = &car;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // The key goes down for one frame and up for the next, so each round of the loop is one
        // new press.
        world.input().setKey("C", true);
        frames(1);
        world.input().setKey("C", false);
        frames(1);
        seen.push_back(cam->Switch);
    }
    // 0 means follow and 1 or 2 picks a view, so with two views the third press wraps round. The
    // fourth leaves the camera on View1 for the checks below.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(camObj.transform.position(), v1.transform.position()); // placed at once
    float before = yawOf(camObj);
    frames(60);
    EXPECT_NEAR(yawOf(camObj), 45.0f, 1.0f); // turned toward the view's rotation over time
    EXPECT_NE(before, yawOf(camObj));
    cam->CamSwitch();
    cam->CamSwitch();
    EXPECT_EQ(cam->Switch, 0);
}

TEST_F(Chase, AnEmptyMaskNeverPullsInButABlockingLayerDoes) {
    GameObject& wall = inactive("Wall");
    wall.layer = 3;
    wall.transform.setPosition({0, 1, -3});
    wall.add<BoxCollider>().size = {10, 10, 0.5f};
    wall.setActive(true);
    cam->target = &car;
    frames(2);
    // The wall stands between car and camera, yet the full distance is kept because its layer is
    // not in the mask.
    EXPECT_NEAR(glm::length(camObj.transform.position() - Vec3(0, 1, 0)), 6.0f, 1e-3f);
    cam->lineOfSightMask = static_cast<int>(layerBit(3));
    frames(2);
    float d = glm::length(camObj.transform.position() - Vec3(0, 1, 0));
    // The wall's near face is at z -2.75. Along a line pitched 20 degrees that is about 2.9 units
    // from the look point.
    EXPECT_LT(d, 3.2f);
    EXPECT_GT(d, 2.0f);
}

TEST_F(Chase, ItsTriggerVolumePullsTheCameraInAndLetsItOutSlower) {
    GameObject& rock = inactive("Rock");
    auto& box = rock.add<BoxCollider>();
    cam->target = &car;
    // The trigger handlers are called by hand with a collider on an inactive object, so physics
    // cannot add calls of its own.
    cam->onTriggerEnter(box);
    EXPECT_EQ(cam->tempDistance, 6.0f); // only with cameraCollision
    cam->cameraCollision = true;
    cam->onTriggerEnter(box);
    EXPECT_EQ(cam->tempDistance, 2.0f);
    EXPECT_EQ(cam->lerpSpeed, 3.0f);
    frames(60);
    // A second at rate 3 leaves about a twentieth of the 4-unit gap, so the distance is near 2.2.
    EXPECT_NEAR(cam->distance, 2.0f, 0.3f);
    cam->onTriggerExit(box);
    EXPECT_EQ(cam->tempDistance, 6.0f);
    EXPECT_EQ(cam->lerpSpeed, 1.0f);
    frames(60);
    float halfway = cam->distance;
    EXPECT_GT(halfway, 4.0f);
    EXPECT_LT(halfway, 5.8f); // rate 1 out against rate 3 in
}

TEST_F(Chase, SmoothAngleTakesTheShortWayRound) {
    // The smoothing speed is kept by the caller and carried from step to step. It is reset below
    // so the single step starts from rest.
    float v = 0;
    float a = 170;
    for (int i = 0; i < 200; ++i)
        a = game::smoothDampAngle(a, -170, v, 0.3f, 1.0f / 60);
    EXPECT_NEAR(game::signedAngle(a), -170.0f, 0.01f);
    v = 0;
    float first = game::smoothDampAngle(170, -170, v, 0.3f, 1.0f / 60);
    EXPECT_GT(first, 170.0f); // through 180, not back through 0
}

class FlyTo : public playertest::World {};

TEST_F(FlyTo, TheFlyToCameraMovesAtItsSpeedFacingTheTargetAndStopsThere) {
    GameObject& goal = world.createObject("Goal");
    goal.transform.setPosition({0, 0, 5});
    GameObject& camObj = world.createObject("Cam");
    auto& fly = camObj.add<game::CameraCode>();
    fly.Target = &goal;
    frames(10);
    EXPECT_EQ(camObj.transform.position(), Vec3(0.0f)); // only while MoveForward
    fly.MoveForward = true;
    // A quarter of a second covers 2.5 units, so the speed is 10 a second.
    frames(15);
    EXPECT_NEAR(camObj.transform.position().z, 2.5f, 1e-3f);
    EXPECT_NEAR(camObj.transform.forward().z, 1.0f, 1e-4f);
    // Enough time for 5 more units with only 2.5 left. Ending exactly on the goal shows that the
    // last step is cut short.
    frames(30);
    EXPECT_EQ(camObj.transform.position(), Vec3(0, 0, 5));
}

TEST_F(FlyTo, ThePointerKeepsFacingItsTarget) {
    GameObject& goal = world.createObject("Goal");
    GameObject& pointer = world.createObject("Pointer");
    auto& look = pointer.add<game::lookAt>();
    // The first frame runs with no enemy set, which the pointer has to put up with.
    frames(1);
    look.enemy = &goal;
    goal.transform.setPosition({-3, 0, 0});
    frames(1);
    EXPECT_NEAR(pointer.transform.forward().x, -1.0f, 1e-4f);
    // A second position shows that the pointer aims afresh and does not keep its first direction.
    goal.transform.setPosition({0, 0, 7});
    frames(1);
    EXPECT_NEAR(pointer.transform.forward().z, 1.0f, 1e-4f);
}

} // namespace
