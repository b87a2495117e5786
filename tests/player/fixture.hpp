#pragma once
// A small world for the player tests: a ground for the motor to stand on, a player object built
// the way the scene builds it, and frames at 60 a second.
#include "game/player/motor_body.hpp"
#include "platform/core/world.hpp"
#include "tests/support/named.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace playertest {

// An endless plane through `origin` with normal `normal` (and an optional flat ceiling). The
// capsule's foot is the object's position; anything that would sink under the plane is put back
// onto it (straight up on walkable ground, out along the normal on steep ground) and reported as
// ground below.
class PlaneBody : public game::MotorBody {
  public:
    explicit PlaneBody(ape::GameObject& o) : object_(o) {}
    ape::Vec3 normal{0, 1, 0};
    ape::Vec3 origin{0.0f};
    std::optional<float> ceiling;
    bool hasGround = true;
    float slope = 45;
    int moves = 0;

    // Tilts the plane about the x axis so that it falls away toward +z by `degrees`.
    void tilt(float degrees) {
        float r = glm::radians(degrees);
        normal = {0, std::cos(r), std::sin(r)};
    }
    float groundHeightAt(ape::Vec3 p) const { // plane height under p
        return origin.y - (normal.x * (p.x - origin.x) + normal.z * (p.z - origin.z)) / normal.y;
    }

    ape::Vec3 position() const override { return object_.transform.position(); }
    MoveResult move(ape::Vec3 motion) override {
        ++moves;
        MoveResult r;
        ape::Vec3 p = position() + motion;
        if (hasGround) {
            float depth = glm::dot(normal, p - origin);
            if (depth < 0) {
                // Walkable ground holds the capsule where it stands; steep ground pushes it off.
                if (normal.y >= std::cos(glm::radians(slope)))
                    p.y = groundHeightAt(p);
                else
                    p -= normal * depth;
                r.flags |= Below;
                r.touchedGround = true;
                r.groundNormal = normal;
            }
        }
        if (ceiling && p.y > *ceiling) {
            p.y = *ceiling;
            r.flags |= Above;
        }
        object_.transform.setPosition(p);
        flags_ = r.flags;
        return r;
    }
    unsigned collisionFlags() const override { return flags_; }
    float slopeLimit() const override { return slope; }

  private:
    ape::GameObject& object_;
    unsigned flags_ = None;
};

class World : public ::testing::Test {
  protected:
    ape::World world;
    static constexpr float kDt = 1.0f / 60.0f;

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i)
            world.frame(dt);
    }
    // Runs frames until the scaled clock has reached t seconds.
    void runUntil(double t) {
        while (world.time().time + 1e-6 < t)
            world.frame(kDt);
    }
    void runFor(double seconds) { runUntil(world.time().time + seconds); }

    // An inactive object: add behaviours and set fields, then activate it to bring them live together.
    ape::GameObject& inactive(const std::string& name, ape::GameObject* parent = nullptr) {
        ape::GameObject& o = world.createObject(name, parent);
        o.setActive(false);
        return o;
    }
    ape::TemplateRef addTemplate(const std::string& name, ape::ObjectDesc root = {}) {
        auto t = std::make_shared<ape::Template>();
        t->name = name;
        t->root = std::move(root);
        t->root.name = name;
        world.addTemplate(t);
        return ape::TemplateRef{world.findTemplate(name), name};
    }
    std::vector<ape::GameObject*> named(const std::string& name) { return apetest::named(world, name); }
};

} // namespace playertest
