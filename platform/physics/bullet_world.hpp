#pragma once
// Inside the physics facility: the Bullet objects behind the components. Only the physics sources
// include this header.
#include "platform/physics/physics.hpp"

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ape::physics_detail {

enum class BodyKind { Static, Trigger, Character, Rigid };

// Collision groups: statics never pair with statics or characters in the broadphase (characters
// find statics by their own sweeps); triggers pair with everything.
inline constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
inline constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
inline constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
inline constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
inline constexpr int kGroupCharacter = btBroadphaseProxy::CharacterFilter;
inline constexpr int kAll = btBroadphaseProxy::AllFilter;

// What a collider's Bullet shape was built from; a change rebuilds it.
struct ShapeKey {
    int type = -1;
    Vec3 a{0.0f};
    Vec3 b{0.0f};
    Vec3 scale{1.0f};
    bool trigger = false;
    std::uint32_t version = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct Entry;

struct Body {
    BodyKind kind = BodyKind::Static;
    Entry* entry = nullptr;
    Collider* collider = nullptr;                          // every kind but Rigid
    std::vector<Collider*> parts;                          // Rigid: the collider of each compound child
    std::vector<std::unique_ptr<btCollisionShape>> shapes; // owned, children first
    btCollisionShape* shape = nullptr;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionObject> object;
    Vec3 offset{0.0f}; // centre offset in the object's rotated frame, scaled
    // The object pose last pushed into or written from this body.
    Vec3 pos{0.0f};
    Quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    bool kinematic = false;
    std::uint64_t id = 0;    // unique for the world's life
    std::uint32_t moves = 0; // counts pose changes, so unmoved pairs keep their last test

    btRigidBody* rigid() const {
        return kind == BodyKind::Rigid ? static_cast<btRigidBody*>(object.get()) : nullptr;
    }
    // The collider behind a hit on this body (child index from Bullet for compounds).
    Collider* colliderAt(int childIndex) const;
};

struct RigidSettings {
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, isKinematic = false;
    int constraints = -1;
    bool operator==(const RigidSettings&) const = default;
};

class VehicleRaycaster;

// Everything the physics world knows about one scene object.
struct Entry {
    GameObject* object = nullptr;
    std::vector<Collider*> colliders; // in the order they were added
    std::vector<ShapeKey> keys;       // per collider, as built
    Rigidbody* rigidbody = nullptr;
    CarController* car = nullptr;
    RigidSettings applied;
    std::vector<std::unique_ptr<Body>> bodies;
    Body* rigid = nullptr;
    Rigidbody* ownerRigid = nullptr; // the rigid body this object rides on (own or a parent's)
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::size_t index = 0;
    std::uint64_t writtenStep = 0; // the step whose pose this entry's rigid body last wrote back
    bool dirty = true;
    bool empty() const { return colliders.empty() && !rigidbody && !car; }
};

inline btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform bt(Vec3 p, Quat q) {
    return btTransform(bt(q), bt(p));
}

inline Body* bodyOf(const btCollisionObject* o) {
    return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

} // namespace ape::physics_detail

namespace ape {

struct PhysicsWorld::Impl {
    using Body = physics_detail::Body;
    using Entry = physics_detail::Entry;
    using TriggerKey = std::pair<std::uint64_t, std::uint64_t>; // lower serial first

    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btRigidBody fixedGround{0, nullptr, nullptr};

    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<const GameObject*, Entry*> byObject;
    std::map<std::uint64_t, Collider*> colliders; // registered, by serial
    std::set<TriggerKey> pairs;                   // trigger pairs touching now
    // The last exact test of each body pair the broadphase offers, reused while neither moves.
    struct Tested {
        std::uint32_t movesA, movesB;
        std::vector<std::pair<int, int>> touches;
    };
    struct PairHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
            return std::hash<std::uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
        }
    };
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, Tested, PairHash> tested;
    std::uint64_t nextBodyId = 1;
    std::uint64_t nextSerial = 1;
    std::uint64_t steps = 0;
    bool anyDirty = false;

    // Registration, from the components' hooks.
    Entry& entryFor(GameObject& o);
    void releaseEntry(Entry& e);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addRigidbody(Rigidbody& r);
    void removeRigidbody(Rigidbody& r);
    void addCar(CarController& c);
    void removeCar(CarController& c);
    void markDirty(Entry& e);

    // Building.
    void flush();
    void rebuild(Entry& e);
    void destroyBodies(Entry& e);
    std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 scale, Body& body, Vec3& offset);
    void addBody(Entry& e, std::unique_ptr<Body> b, int group, int mask);
    void applyRigidSettings(Entry& e, bool force);
    void buildVehicle(Entry& e);
    bool shapeChanged(const Entry& e) const;
    static physics_detail::ShapeKey keyOf(const Collider& c);
    static bool characterOf(const Collider& c);

    // Stepping.
    void syncPoses();
    void syncRiders();
    void syncEntry(Entry& e);
    void writeBack();
    void driveCars(float dt);
    void updateTriggers();
    void dispatchPair(const TriggerKey& key, bool enter);
    static void callHooks(Collider& self, Collider& other, bool enter);

    // Queries.
    bool accepts(const Body* b, LayerMask mask, bool includeTriggers) const;

    // Character controller.
    CollisionFlags moveCharacter(CharacterController& cc, Vec3 motion);
    Body* characterBody(CharacterController& cc);
};

} // namespace ape
