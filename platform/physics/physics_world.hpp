#pragma once
// The physics facility: the Bullet world behind our own components. Game code talks to colliders,
// character controllers, rigid bodies, car controllers and the queries here; no Bullet type shows.
//
// Layers: a collider's layer is its object's layer (GameObject::layer, 0..31), read at query time;
// masks have bit `1 << layer` set for every layer they take.
//
// Timing: the core's frame loop calls fixedStep with the fixed step in scaled time, so at time
// scale 0 nothing moves and no contact is reported. Each step syncs the poses of colliders that
// code moved, steps Bullet once, writes the poses of dynamic rigid bodies back to their objects,
// and then calls the trigger hooks for the pairs that started or stopped touching.
//
// Queries see colliders where the last step (or syncTransforms) left them; colliders created since
// are built at their current pose by the query itself.
#include "platform/core/world.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace ape {

class Collider;

using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask layerBit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
    GameObject* object = nullptr;
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;
};

// One collider shape for the debug view. `transform` is the shape's world pose without scale;
// `size` is its full extent on its own axes (box: edges; sphere: the diameter on every axis;
// capsule: diameter, total height, diameter, with the long axis along the pose's y). Meshes carry
// their triangles in world space instead.
struct ColliderDebugShape {
    enum class Type { Box, Sphere, Capsule, Mesh };
    Type type = Type::Box;
    const Collider* collider = nullptr;
    bool isTrigger = false;
    bool isCharacter = false;
    bool isDynamic = false; // part of a non-kinematic rigid body
    bool sleeping = false;
    Mat4 transform{1.0f};
    Vec3 size{0.0f};
    std::vector<Vec3> triangles; // Mesh only: three corners per triangle
};

class PhysicsWorld : public System {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& of(World& world) { return world.systemOrAdd<PhysicsWorld>(); }

    void fixedStep(World& world, float dt) override;

    Vec3 gravity() const;
    void setGravity(Vec3 g);
    // Pushes every collider's object pose into the physics world now, instead of at the next step.
    void syncTransforms();

    // Nearest hit along a ray; dir need not be unit length. Triggers are skipped unless asked for.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 dir, float maxDistance = kInfinity,
                                      LayerMask mask = kAllLayers, bool includeTriggers = false);
    // Every hit along a ray, nearest first.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 dir, float maxDistance = kInfinity,
                                       LayerMask mask = kAllLayers, bool includeTriggers = false);
    // Colliders touching or inside the sphere, in registration order.
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                         bool includeTriggers = false);
    // A sphere swept along a ray; the first collider it would touch. Colliders already inside the
    // sphere at the start are not reported.
    std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance = kInfinity,
                                         LayerMask mask = kAllLayers, bool includeTriggers = false);

    // The same queries on a world's physics (created on first use).
    static std::optional<RaycastHit> raycast(World& w, Vec3 origin, Vec3 dir, float maxDistance = kInfinity,
                                             LayerMask mask = kAllLayers, bool includeTriggers = false) {
        return of(w).raycast(origin, dir, maxDistance, mask, includeTriggers);
    }
    static std::vector<RaycastHit> raycastAll(World& w, Vec3 origin, Vec3 dir, float maxDistance = kInfinity,
                                              LayerMask mask = kAllLayers, bool includeTriggers = false) {
        return of(w).raycastAll(origin, dir, maxDistance, mask, includeTriggers);
    }
    static std::vector<Collider*> overlapSphere(World& w, Vec3 center, float radius,
                                                LayerMask mask = kAllLayers, bool includeTriggers = false) {
        return of(w).overlapSphere(center, radius, mask, includeTriggers);
    }
    static std::optional<RaycastHit> sphereCast(World& w, Vec3 origin, float radius, Vec3 dir,
                                                float maxDistance = kInfinity, LayerMask mask = kAllLayers,
                                                bool includeTriggers = false) {
        return of(w).sphereCast(origin, radius, dir, maxDistance, mask, includeTriggers);
    }

    // Every collider shape, for the debug view.
    std::vector<ColliderDebugShape> debugShapes();

    // Counts, for tests and the debug view.
    std::size_t colliderCount() const;
    std::size_t triggerPairCount() const;
    std::uint64_t stepCount() const;

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace ape
