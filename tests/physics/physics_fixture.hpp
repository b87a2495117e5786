#pragma once
// A world with physics and small builders for the physics tests.
#include "platform/physics/physics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace apetest {

inline std::vector<std::string>& contacts() {
    static std::vector<std::string> c;
    return c;
}

// Writes every trigger hook it gets as "<label> enter <other object>" / "<label> exit <other>".
class ContactLog : public ape::Behaviour {
    APE_TYPE(ContactLog)
  public:
    std::string label;
    void onTriggerEnter(ape::Collider& other) override {
        contacts().push_back(label + " enter " + other.gameObject().name);
    }
    void onTriggerExit(ape::Collider& other) override {
        contacts().push_back(label + " exit " + other.gameObject().name);
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    static constexpr float kStep = 1.0f / 50.0f;

    void SetUp() override {
        contacts().clear();
        world.setHeadlessFrameTime(kStep);
    }

    ape::World world;
    ape::PhysicsWorld& physics = ape::PhysicsWorld::of(world);

    // One frame of one fixed step.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.frame(kStep);
    }

    ape::GameObject& object(const std::string& name, ape::Vec3 pos, bool log = false) {
        ape::GameObject& o = world.createObject(name);
        o.transform.setPosition(pos);
        if (log) o.add<ContactLog>().label = name;
        return o;
    }
    ape::GameObject& box(const std::string& name, ape::Vec3 pos, ape::Vec3 size, bool trigger = false,
                         bool log = false) {
        ape::GameObject& o = object(name, pos, log);
        auto& c = o.add<ape::BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    ape::GameObject& sphere(const std::string& name, ape::Vec3 pos, float radius, bool trigger = false,
                            bool log = false) {
        ape::GameObject& o = object(name, pos, log);
        auto& c = o.add<ape::SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        return o;
    }
    ape::GameObject& ground(float size = 100.0f) { return box("Ground", {0, -0.5f, 0}, {size, 1, size}); }
    // A character whose capsule (height 2, radius 0.5) stands with its feet at the object's origin.
    ape::CharacterController& character(const std::string& name, ape::Vec3 feet, bool log = false) {
        ape::GameObject& o = object(name, feet, log);
        auto& cc = o.add<ape::CharacterController>();
        cc.center = {0, 1, 0};
        return cc;
    }
    // A thin slab tilted by `degrees` about x, rising towards +z, its top surface through the origin
    // line z = zStart at height 0.
    ape::GameObject& ramp(const std::string& name, float degrees, float zStart, float length = 20.0f) {
        ape::GameObject& o = box(name, {0, 0, 0}, {10, 0.2f, length});
        float r = glm::radians(degrees);
        // The slab's top centre sits half a length up the slope from its foot.
        ape::Vec3 up(0, std::cos(r), -std::sin(r));
        ape::Vec3 along(0, std::sin(r), std::cos(r));
        o.transform.setPosition(ape::Vec3(0, 0, zStart) + along * (length / 2) - up * 0.1f);
        o.transform.setEulerAngles({-degrees, 0, 0});
        return o;
    }
};

} // namespace apetest
