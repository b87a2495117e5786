#pragma once
// Collider components. A collider's shape follows its object: position, rotation and scale (the
// absolute value of the object's world scale). Enabling a collider (or activating its object) adds
// it to the physics world; disabling or destroying it removes it, calling the trigger exit hooks of
// any trigger pair it was in at that moment.
//
// On an object with a Rigidbody, the object's solid colliders form the body's shape; trigger
// colliders always stand on their own and follow the object.
#include "platform/core/world.hpp"
#include "platform/physics/physics_world.hpp"

#include <cstdint>
#include <vector>

namespace ape {

class Rigidbody;
namespace physics_detail {
struct Entry;
}

class Collider : public Behaviour {
    APE_TYPE(Collider)
  public:
    // Offset of the shape from the object's origin, in the object's own (scaled) frame.
    Vec3 center{0.0f};
    // A trigger is not solid: it reports what enters and leaves it through the trigger hooks.
    bool isTrigger = false;

    int layer() const { return gameObject().layer; }
    // The Rigidbody whose shape this collider is part of (on the same object), if any.
    Rigidbody* attachedRigidbody() const;
    // Assigned when first added to the physics world; trigger hooks run in this order.
    std::uint64_t serial() const { return serial_; }
    bool inPhysicsWorld() const { return entry_ != nullptr; }

    virtual ColliderDebugShape::Type shapeType() const = 0;

    void onEnable() override;
    void onDisable() override;

  protected:
    // Tells the physics world that a field the shape is built from changed outside the scene file
    // (sizes are noticed at the next step anyway; mesh data only through this).
    void shapeChanged();
    // The numbers the shape is built from, so the physics world notices when they change.
    virtual void describeShape(Vec3& size, std::uint32_t& version) const = 0;
    virtual bool isCharacter() const { return false; }
    physics_detail::Entry* entry_ = nullptr; // set while in the physics world
    PhysicsWorld* physics_ = nullptr;

  private:
    friend struct PhysicsWorld::Impl;
    std::uint64_t serial_ = 0;
};

class BoxCollider : public Collider {
    APE_TYPE(BoxCollider)
  public:
    Vec3 size{1.0f}; // full edge lengths
    ColliderDebugShape::Type shapeType() const override { return ColliderDebugShape::Type::Box; }

  protected:
    void describeShape(Vec3& s, std::uint32_t&) const override { s = size; }
};

class SphereCollider : public Collider {
    APE_TYPE(SphereCollider)
  public:
    float radius = 0.5f;
    ColliderDebugShape::Type shapeType() const override { return ColliderDebugShape::Type::Sphere; }

  protected:
    void describeShape(Vec3& s, std::uint32_t&) const override { s = Vec3(radius, 0, 0); }
};

class CapsuleCollider : public Collider {
    APE_TYPE(CapsuleCollider)
  public:
    float radius = 0.5f;
    float height = 2.0f; // total, end caps included
    int direction = 1;   // long axis: 0 x, 1 y, 2 z
    ColliderDebugShape::Type shapeType() const override { return ColliderDebugShape::Type::Capsule; }

  protected:
    void describeShape(Vec3& s, std::uint32_t&) const override {
        s = Vec3(radius, height, static_cast<float>(direction));
    }
};

// Static triangle geometry for level parts: three indices per triangle into `vertices`, in the
// object's own frame. It is solid or a trigger, but never part of a dynamic rigid body.
class MeshCollider : public Collider {
    APE_TYPE(MeshCollider)
  public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    void setMesh(std::vector<Vec3> v, std::vector<int> i);
    std::uint32_t meshVersion() const { return meshVersion_; }
    ColliderDebugShape::Type shapeType() const override { return ColliderDebugShape::Type::Mesh; }

  protected:
    void describeShape(Vec3& s, std::uint32_t& version) const override {
        s = Vec3(0.0f);
        version = meshVersion_;
    }

  private:
    std::uint32_t meshVersion_ = 0;
};

} // namespace ape
