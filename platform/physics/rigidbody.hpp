#pragma once
// Rigid bodies. The object's solid colliders are the body's shape and the object's origin is its
// centre of mass; each step writes the body's pose back to the object. Setting the object's pose
// from code moves the body there at the next step (its velocity is kept).
#include "platform/core/world.hpp"
#include "platform/physics/physics_world.hpp"

namespace ape {

namespace physics_detail {
struct Entry;
}

enum class ForceMode {
    Force,         // newtons, over the next step
    Acceleration,  // metres per second squared, over the next step, whatever the mass
    Impulse,       // newton seconds, at once
    VelocityChange // metres per second, at once, whatever the mass
};

// Bits of Rigidbody::constraints; axes are world axes.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
} // namespace RigidbodyConstraints

class Rigidbody : public Behaviour {
    APE_TYPE(Rigidbody)
  public:
    // Fields; changes take effect at the next step.
    float mass = 1.0f;
    float drag = 0.0f; // linear damping per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false; // moved only by code, pushes dynamic bodies, is not pushed
    int constraints = RigidbodyConstraints::None;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const; // radians per second, world axes
    void setAngularVelocity(Vec3 w);

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // A force at a world point, which also turns the body.
    void addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct PhysicsWorld::Impl;
    Vec3 pendingVelocity_{0.0f}; // until the body is built
    Vec3 pendingAngular_{0.0f};
    physics_detail::Entry* entry_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
};

} // namespace ape
