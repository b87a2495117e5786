// walkto on small scenes with the game's own player and a driven car: it gets there with the
// movement and look axes, stops within the distance asked for, takes no detour (no orbiting), and
// goes no further than a wall lets it.
#include "platform/physics/car_controller.hpp"
#include "platform/runner/runner.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/touch/fingers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace ape;

namespace {

float flatDistance(Vec3 a, Vec3 b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

class Walk : public ::testing::Test {
  protected:
    World world;
    std::ostringstream out;
    std::vector<Vec3> path; // where the mover was after each frame
    GameObject* mover = nullptr;

    void load(const std::string& scene, const std::string& moverPath) {
        auto& scenes = SceneManager::of(world);
        ASSERT_TRUE(scenes.openContent(world, APE_SOURCE_DIR "/tests/runner/content"));
        ASSERT_TRUE(scenes.loadScene(world, scene));
        mover = world.findPath(moverPath);
        ASSERT_NE(mover, nullptr);
        for (int k = 0; k < 60; ++k) // settle: the car on its springs, the player on the ground
            world.frame(1.0f / 60.0f);
        path.clear();
    }
    // Runs a script with a front end's frame hook that records the mover's path.
    int run(const std::string& script) {
        out.str({});
        ScriptRunner r(world);
        r.out = &out;
        r.frame = [this](World& w, float dt) {
            Fingers::of(w).feed();
            w.frame(dt);
            path.push_back(mover->transform.position());
        };
        return r.run(script);
    }
    float pathLength(Vec3 from) const {
        float len = 0;
        for (Vec3 p : path) {
            len += flatDistance(from, p);
            from = p;
        }
        return len;
    }
    Vec3 at(const std::string& p) { return world.findPath(p)->transform.position(); }
    float headingErrorTo(Vec3 goal) const {
        Vec3 f = mover->transform.forward(), d = goal - mover->transform.position();
        float a = glm::degrees(std::atan2(d.x, d.z) - std::atan2(f.x, f.z));
        a = std::fmod(a + 540.0f, 360.0f) - 180.0f;
        return std::abs(a);
    }
    // Distance the mover drifts in half a second with the controls let go.
    float drift() {
        Vec3 before = mover->transform.position();
        for (int k = 0; k < 30; ++k)
            world.frame(1.0f / 60.0f);
        return flatDistance(before, mover->transform.position());
    }
};

struct Goal {
    const char* name;
    float within;
};

} // namespace

TEST_F(Walk, OnFootItTurnsWalksAndStopsWithinTheDistanceWithoutADetour) {
    // Ahead, to the side, behind the player's back, and close by; each from the start.
    const Goal goals[] = {{"/Ahead", 1}, {"/Right", 0.5f}, {"/Behind", 1.5f}, {"/Near", 0.5f}};
    for (const Goal& g : goals) {
        SCOPED_TRACE(g.name);
        load("Flat", "/Player");
        Vec3 start = mover->transform.position(), goal = at(g.name);
        std::ostringstream script;
        script << "walkto " << g.name << " within " << g.within << " timeout 15\n";
        ASSERT_EQ(run(script.str()), 0) << out.str();
        EXPECT_LE(flatDistance(mover->transform.position(), goal), g.within);
        float straight = flatDistance(start, goal) - g.within;
        EXPECT_LE(pathLength(start), straight * 1.15f + 0.5f);
        EXPECT_LT(drift(), 0.1f);
        // It turned to face where it went (the look axis works): more than a metre's walk away.
        if (straight > 1) {
            EXPECT_LT(headingErrorTo(goal), 20);
        }
    }
}

TEST_F(Walk, AlreadyWithinTheDistanceItDoesNotMove) {
    load("Flat", "/Player");
    ASSERT_EQ(run("walkto /Near timeout 5\n"), 0) << out.str();
    EXPECT_TRUE(path.empty());
}

TEST_F(Walk, WithoutTheLookAxisItStillGetsThereSideways) {
    load("Flat", "/Player");
    world.findPath("/Player/CameraRig/Camera")->getByType(*TypeInfo::find("TPSCameraC"))->setEnabled(false);
    Vec3 start = mover->transform.position();
    ASSERT_EQ(run("walkto /Right within 1 timeout 15\n"), 0) << out.str();
    EXPECT_LE(flatDistance(mover->transform.position(), at("/Right")), 1);
    EXPECT_LE(pathLength(start), flatDistance(start, at("/Right")) * 1.15f);
}

TEST_F(Walk, AWallStopsItAndWaypointsLeadRound) {
    load("Corner", "/Player");
    ASSERT_EQ(run("walkto /Target timeout 4\n"), 1) << out.str();
    EXPECT_EQ(out.str().rfind("FAIL line 1: walkto /Target timeout 4: ", 0), 0u) << out.str();
    EXPECT_NE(out.str().find(" m left after 4 s (the player at ("), std::string::npos) << out.str();
    EXPECT_LT(mover->transform.position().z, 5.5f); // on this side of the wall
    EXPECT_GT(flatDistance(mover->transform.position(), at("/Target")), 4.5f);

    load("Corner", "/Player");
    ASSERT_EQ(run("walkto /Gap timeout 10\nwalkto /Round timeout 10\nwalkto /Target timeout 10\n"), 0)
        << out.str();
    EXPECT_LE(flatDistance(mover->transform.position(), at("/Target")), 1.5f);

    // The same route by ground points, as a script lays a route where no object stands.
    load("Corner", "/Player");
    ASSERT_EQ(run("walkto 10 3 timeout 10\nwalkto 10 9 timeout 10\nwalkto 2 10 within 1 timeout 10\n"), 0)
        << out.str();
    EXPECT_LE(flatDistance(mover->transform.position(), at("/Target")), 1);
}

TEST_F(Walk, InACarItSteersThrottlesBacksUpAndBrakesToAStop) {
    // Ahead; close beside it, inside its turning circle (it must back up); straight behind it.
    const Goal goals[] = {{"/Ahead", 2}, {"/Beside", 2}, {"/Behind", 2}};
    for (const Goal& g : goals) {
        SCOPED_TRACE(g.name);
        load("Car", "/Car");
        Vec3 start = mover->transform.position(), goal = at(g.name);
        ASSERT_EQ(run(std::string("walkto ") + g.name + " within 2 timeout 30\n"), 0) << out.str();
        EXPECT_LE(flatDistance(mover->transform.position(), goal), 2);
        EXPECT_LT(std::abs(mover->get<CarController>()->forwardSpeed()), 1.5f); // km/h
        // A car that circled its goal would have driven far more than this.
        EXPECT_LE(pathLength(start), flatDistance(start, goal) * 1.3f + 25) << pathLength(start);
        EXPECT_EQ(world.input().getAxis("Vertical"), 0); // the controls are let go
    }
}

TEST_F(Walk, WithNobodyToSteerItFails) {
    load("Flat", "/Player");
    mover->setActive(false);
    ASSERT_EQ(run("walkto /Ahead timeout 5\n"), 1);
    EXPECT_EQ(out.str(),
              "FAIL line 1: walkto /Ahead timeout 5: no object tagged \"Player\" and no driven car to "
              "steer\n");
}
