/*
 * Mirrors the colliders, rigid bodies and cars of game objects into a Bullet world, with one Entry
 * per object, and answers spatial queries against it. Registering or removing a component destroys
 * the entry's Bullet bodies at once and marks it dirty; flush or syncPoses builds them again
 * later. A fixed step pushes object poses into Bullet, drives the cars, simulates, writes dynamic
 * poses back, moves the riders and then compares trigger pairs to call hooks. Queries rebuild
 * dirty entries first, but clean entries moved by code are seen only after syncTransforms or a
 * step.
 */
#include "platform/log/log.hpp"
#include "platform/physics/bullet_world.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

#include <algorithm>
#include <cmath>

namespace ape {

using namespace physics_detail;

namespace physics_detail {

// Maps a Bullet child index to the collider it came from. Bodies that are not rigid have a single
// collider, so the index is ignored. For a rigid body an index such as -1 falls back to the first
// real part, and null comes back only when the body has nothing but its placeholder sphere; other
// code tests colliderAt(0) for exactly that.
Collider* Body::colliderAt(int childIndex) const {
    if (kind != BodyKind::Rigid) return collider;
    if (childIndex >= 0 && childIndex < static_cast<int>(parts.size()) && parts[childIndex])
        return parts[childIndex];
    for (Collider* c : parts)
        if (c) return c;
    return nullptr;
}

// Finds the ground under the wheels of one car. It keeps references to the world and the entry, so
// it lives in the entry and goes away together with the vehicle.
class VehicleRaycaster : public btVehicleRaycaster {
  public:
    VehicleRaycaster(PhysicsWorld::Impl& impl, Entry& car) : impl_(impl), car_(car) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

  private:
    PhysicsWorld::Impl& impl_;
    Entry& car_;
};

} // namespace physics_detail

namespace {

// Bullet's narrow phase skips every pair with a trigger: triggers get their own exact test after the
// step. Characters are kinematic objects here, so bodies bump off them and never move them.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Body* ba = bodyOf(a);
    const Body* bb = bodyOf(b);
    // Returning early leaves the pair in the broadphase cache without contacts, and updateTriggers
    // reads it from that cache after the step.
    if ((ba && ba->kind == BodyKind::Trigger) || (bb && bb->kind == BodyKind::Trigger)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Mirrored objects have negative scale; a scale of -2 gives 2 here, so extents and radii stay
// positive.
Vec3 absScale(const GameObject& o) {
    return glm::abs(o.transform.lossyScale());
}

// Shapes must overlap by this much to touch: faces that merely meet (a trigger standing on the
// floor) do not count.
constexpr float kTouchDepth = 1e-3f;

// Collider::isCharacter is protected and only Impl is a friend, hence the detour through
// characterOf.
bool isCharacter(const Collider& c) {
    return PhysicsWorld::Impl::characterOf(c);
}

// Records which colliders of two bodies really touch (Bullet pairs bodies by bounding box only).
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* a;
    std::vector<std::pair<int, int>> touches; // child index on a, on b
    explicit TouchCallback(const btCollisionObject* first) : a(first) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper*, int, int i1) override {
        // Distance is negative when shapes overlap: -0.002 counts as a touch, while -0.0005 and
        // positive gaps do not.
        if (cp.getDistance() > -kTouchDepth) return 0;
        // Bullet may hand over the two objects in either order, so the indices are swapped back to
        // match a.
        if (w0->getCollisionObject() == a)
            touches.emplace_back(i0, i1);
        else
            touches.emplace_back(i1, i0);
        return 0;
    }
};

} // namespace

// Returns null when nothing is hit, which the vehicle takes as a wheel hanging in the air, and
// otherwise a rigid body to stand on. Static colliders and characters are plain collision objects,
// so the upcast yields null for them and fixedGround is returned in their place.
void* physics_detail::VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                                btVehicleRaycasterResult& result) {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Entry& car;
        Callback(const btVector3& f, const btVector3& t, Entry& c) : ClosestRayResultCallback(f, t), car(c) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Body* b = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            // The rays start at the car, so they must ignore its own bodies, and triggers are not
            // ground.
            if (!b || b->kind == BodyKind::Trigger || b->entry == &car) return false;
            // Objects parented to the car move with it and would otherwise carry it on themselves.
            if (b->entry->object->isChildOf(*car.object)) return false;
            // A rigid body with only the placeholder sphere touches nothing, wheels included.
            return b->kind != BodyKind::Rigid || b->colliderAt(0) != nullptr;
        }
    } cb(from, to, car_);
    impl_.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    // Normalizing a zero-length normal would divide by zero, so straight up is used instead.
    result.m_hitNormalInWorld =
        cb.m_hitNormalWorld.fuzzyZero() ? btVector3(0, 1, 0) : cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    if (auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject))) return rb;
    return &impl_.fixedGround;
}

// ---- The world

physics_detail::ShapeKey PhysicsWorld::Impl::keyOf(const Collider& c) {
    // Builds the fingerprint that tells whether a collider's shape must be built again. Position
    // and rotation are left out on purpose: moving an object only shifts its bodies, while a
    // change of centre, scale, sizes, trigger flag or mesh version leads to a rebuild.
    physics_detail::ShapeKey k;
    // The added 100 keeps a character apart from a plain collider with the same shape type.
    k.type = static_cast<int>(c.shapeType()) + (c.isCharacter() ? 100 : 0);
    k.a = c.center;
    k.scale = absScale(c.gameObject());
    k.trigger = c.isTrigger && !c.isCharacter();
    // Box, sphere and capsule colliders write only the sizes and leave the version as the key had
    // it.
    c.describeShape(k.b, k.version);
    return k;
}

bool PhysicsWorld::Impl::characterOf(const Collider& c) {
    return c.isCharacter();
}

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    dispatcher.setNearCallback(&nearCallback);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Statics are sleeping objects whose bounds we refresh ourselves when code moves them.
    world.setForceUpdateAllAabbs(false);
}

// Components may outlive the world, so their back pointers are cleared and a later onDisable finds
// nothing to do. Bodies are destroyed first because that step still writes velocities into the
// Rigidbody.
PhysicsWorld::Impl::~Impl() {
    for (auto& e : entries) {
        destroyBodies(*e);
        for (Collider* c : e->colliders) {
            c->entry_ = nullptr;
            c->physics_ = nullptr;
        }
        if (e->rigidbody) {
            e->rigidbody->entry_ = nullptr;
            e->rigidbody->physics_ = nullptr;
        }
        if (e->car) {
            e->car->entry_ = nullptr;
            e->car->physics_ = nullptr;
        }
    }
    entries.clear();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return vec(impl_->world.getGravity());
}

// Bullet passes new world gravity only to bodies that are awake. The loop reaches the sleeping
// ones as well and wakes them, or a resting body would stay put after gravity changed direction.
void PhysicsWorld::setGravity(Vec3 g) {
    impl_->world.setGravity(bt(g));
    for (auto& e : impl_->entries)
        if (e->rigid && e->rigidbody && e->rigidbody->useGravity) {
            e->rigid->rigid()->setGravity(bt(g));
            e->rigid->rigid()->activate();
        }
}

std::size_t PhysicsWorld::colliderCount() const {
    return impl_->colliders.size();
}
std::size_t PhysicsWorld::triggerPairCount() const {
    return impl_->pairs.size();
}
std::uint64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

// Makes moves done by code since the last step visible to the queries, which on their own only
// rebuild dirty entries.
void PhysicsWorld::syncTransforms() {
    impl_->flush();
    impl_->syncPoses();
}

// The order matters: poses set by code must reach Bullet before it simulates, and riders must
// follow the simulated bodies before triggers are measured. Trigger hooks come last because they
// run game code that may add or remove components.
void PhysicsWorld::fixedStep(World&, float dt) {
    Impl& m = *impl_;
    m.flush();
    m.syncPoses();
    m.driveCars(dt);
    // With zero substeps Bullet advances by exactly dt in one go, with no accumulated remainder
    // and no interpolation.
    m.world.stepSimulation(dt, 0);
    // Counted before writeBack, which stamps moved entries with this number, and syncRiders
    // compares against the same one.
    ++m.steps;
    m.writeBack();
    m.syncRiders();
    // Bullet collected its overlapping pairs before bodies moved in this step, so bounds and pairs
    // are refreshed for the final poses.
    m.world.updateAabbs();
    m.world.computeOverlappingPairs();
    m.updateTriggers();
}

// ---- Registration

PhysicsWorld::Impl::Entry& PhysicsWorld::Impl::entryFor(GameObject& o) {
    // Returns the object's entry, creating it on first use, so all components on one object share
    // it.
    auto it = byObject.find(&o);
    if (it != byObject.end()) return *it->second;
    // Entries live on the heap, so raw pointers to them in byObject and in the components survive
    // growth of the vector.
    auto e = std::make_unique<Entry>();
    e->object = &o;
    // The index must equal the position in entries, since releaseEntry erases by it.
    e->index = entries.size();
    Entry& ref = *e;
    entries.push_back(std::move(e));
    byObject[&o] = &ref;
    return ref;
}

// Drops the entry once no component uses it. Callers must not touch the entry after this call,
// because it may be gone.
void PhysicsWorld::Impl::releaseEntry(Entry& e) {
    if (!e.empty()) return;
    destroyBodies(e);
    byObject.erase(e.object);
    std::size_t i = e.index;
    // Removal keeps the order of the others, so stepping stays the same run after run.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing index 2 of five entries moves the old 3 and 4 down, so they are renumbered 2 and 3.
    for (std::size_t k = i; k < entries.size(); ++k)
        entries[k]->index = k;
}

// Both flags go together: flush returns early unless anyDirty is set, and then rebuilds only
// entries whose own flag is set.
void PhysicsWorld::Impl::markDirty(Entry& e) {
    e.dirty = true;
    anyDirty = true;
}

void PhysicsWorld::Impl::addCollider(Collider& c) {
    if (c.entry_) return;
    // The serial is given once and kept through later disabling and enabling, so hook order and
    // pair keys stay stable for a collider.
    if (c.serial_ == 0) c.serial_ = nextSerial++;
    Entry& e = entryFor(c.gameObject());
    e.colliders.push_back(&c);
    c.entry_ = &e;
    c.physics_ = &owner;
    colliders[c.serial_] = &c;
    // The set of shapes has changed, so the old bodies go now and the next flush builds new ones.
    destroyBodies(e);
    markDirty(e);
}

// Takes the collider out of all bookkeeping first and calls the exit hooks last, because hooks run
// game code that can come back into the physics world and must find it consistent.
void PhysicsWorld::Impl::removeCollider(Collider& c) {
    if (!c.entry_) return;
    Entry& e = *c.entry_;
    // Bodies hold raw pointers to their colliders, and this one may be about to be destroyed, so
    // they can't wait for the next rebuild.
    destroyBodies(e);
    markDirty(e);
    std::erase(e.colliders, &c);
    c.entry_ = nullptr;
    colliders.erase(c.serial_);
    // Its trigger pairs end now.
    std::vector<TriggerKey> ended;
    // The ended pairs are copied out before any hook runs, since a hook may change the pair set.
    // Erasing them here also keeps updateTriggers from reporting the same exit again.
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first == c.serial_ || it->second == c.serial_) {
            ended.push_back(*it);
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    releaseEntry(e);
    // The liveness record is shared, so it can still be asked after a hook has destroyed the
    // collider itself.
    auto life = c.liveness();
    for (const TriggerKey& k : ended) {
        if (!life->alive) break;
        std::uint64_t otherSerial = k.first == c.serial_ ? k.second : k.first;
        // The other side is looked up by serial each time because an earlier hook may have removed
        // it.
        auto it = colliders.find(otherSerial);
        if (it == colliders.end()) continue;
        Collider* other = it->second;
        // The lower serial hears of it first, as in dispatchPair. For the pair (3, 7), removing 7
        // still runs the hooks of 3 before those of 7.
        if (k.first == c.serial_) {
            callHooks(c, *other, false);
            // The first call may have taken the other collider out of the world.
            if (colliders.count(otherSerial)) callHooks(*other, c, false);
        } else {
            callHooks(*other, c, false);
            callHooks(c, *other, false);
        }
    }
}

void PhysicsWorld::Impl::addRigidbody(Rigidbody& r) {
    if (r.entry_) return;
    Entry& e = entryFor(r.gameObject());
    // The second Rigidbody keeps a null entry_, so removing it later returns at once and leaves
    // the first one in place.
    if (e.rigidbody && e.rigidbody != &r) {
        log("Rigidbody: '", r.gameObject().path(), "' already has a rigid body; the second one is ignored");
        return;
    }
    e.rigidbody = &r;
    r.entry_ = &e;
    r.physics_ = &owner;
    // Solid colliders that stood as static bodies of their own must now become parts of one rigid
    // body.
    destroyBodies(e);
    markDirty(e);
}

void PhysicsWorld::Impl::removeRigidbody(Rigidbody& r) {
    if (!r.entry_) return;
    Entry& e = *r.entry_;
    // Must run while e.rigidbody is still set, because the current velocities are saved into that
    // component and used again if it is enabled later.
    destroyBodies(e);
    e.rigidbody = nullptr;
    r.entry_ = nullptr;
    markDirty(e);
    releaseEntry(e);
}

// Only notes the car on the entry; rebuild creates the vehicle once there is a rigid body that is
// not kinematic.
void PhysicsWorld::Impl::addCar(CarController& c) {
    if (c.entry_) return;
    Entry& e = entryFor(c.gameObject());
    e.car = &c;
    c.entry_ = &e;
    c.physics_ = &owner;
    destroyBodies(e);
    markDirty(e);
}

void PhysicsWorld::Impl::removeCar(CarController& c) {
    if (!c.entry_) return;
    Entry& e = *c.entry_;
    // Dropping the whole body, not just the vehicle, also drops the ban on sleeping that
    // buildVehicle put on the chassis.
    destroyBodies(e);
    e.car = nullptr;
    c.entry_ = nullptr;
    markDirty(e);
    releaseEntry(e);
}

// ---- Building

void PhysicsWorld::Impl::destroyBodies(Entry& e) {
    // The vehicle points at both the chassis and the raycaster, so it leaves the world and is
    // freed before either of them.
    if (e.vehicle) {
        world.removeVehicle(e.vehicle.get());
        e.vehicle.reset();
        e.raycaster.reset();
    }
    if (e.rigid && e.rigidbody && !e.rigid->kinematic) {
        // Velocities survive a rebuild.
        e.rigidbody->pendingVelocity_ = vec(e.rigid->rigid()->getLinearVelocity());
        e.rigidbody->pendingAngular_ = vec(e.rigid->rigid()->getAngularVelocity());
    }
    // Bullet keeps raw pointers to the objects, so each one is removed from the world before the
    // vector frees it.
    for (auto& b : e.bodies) {
        if (b->kind == BodyKind::Rigid)
            world.removeRigidBody(b->rigid());
        else
            world.removeCollisionObject(b->object.get());
    }
    e.bodies.clear();
    e.rigid = nullptr;
}

void PhysicsWorld::Impl::flush() {
    if (!anyDirty) return;
    // Cleared before the loop, so a mark set while rebuilding is kept for the next flush.
    anyDirty = false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->dirty) rebuild(*entries[i]);
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(const Collider& c, Vec3 s, Body& body,
                                                                Vec3& offset) {
    // Builds the Bullet shape for one collider, with s as the absolute world scale. The scaled
    // centre goes out through offset, and mesh data is stored in the body. A null result means
    // that the collider has no usable shape, and the caller leaves it out.
    offset = c.center * s;
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        // Bullet wants half extents, and a flat box still needs some thickness: size (2, 0, 1) at
        // scale 1 gives (1, 0.001, 0.5).
        Vec3 half = glm::max(glm::abs(box->size * s) * 0.5f, Vec3(1e-3f));
        auto shape = std::make_unique<btBoxShape>(bt(half));
        float minHalf = std::min({half.x, half.y, half.z});
        // Bullet takes the margin out of the half extents, so a thin box needs a smaller one. A
        // half extent of 0.5 keeps 0.04, while 0.001 gets 0.0005.
        shape->setMargin(std::min(0.04f, minHalf * 0.5f));
        return shape;
    }
    if (auto* sph = dynamic_cast<const SphereCollider*>(&c)) {
        // A sphere can't be stretched, so the largest axis wins: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        float r = std::max(std::abs(sph->radius) * std::max({s.x, s.y, s.z}), 1e-3f);
        return std::make_unique<btSphereShape>(r);
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        int axis = std::clamp(cap->direction, 0, 2);
        // The radius follows the larger of the two scales across the long axis; the height below
        // follows the scale along it.
        float side = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(std::abs(cap->radius) * side, 1e-3f);
        float h = std::abs(cap->height) * s[axis];
        // Bullet counts only the cylinder between the caps. Radius 0.5 and height 2 leave 1; with
        // height 0.8 nothing is left and the capsule becomes a sphere.
        float cyl = std::max(h - 2 * r, 0.0f);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    // Characters stand upright, so the height always goes along y.
    if (auto* cc = dynamic_cast<const CharacterController*>(&c)) {
        float r = std::max(std::abs(cc->radius) * std::max(s.x, s.z), 1e-3f);
        float h = std::abs(cc->height) * s.y;
        return std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
    }
    if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        const std::string where = "MeshCollider on '" + c.gameObject().path() + "'";
        if (mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0) {
            log(where, ": field \"indices\" must hold three indices per triangle (has ", mesh->indices.size(),
                ")");
            return nullptr;
        }
        // The indices are checked here because Bullet reads the vertex memory through them
        // directly.
        for (std::size_t i = 0; i < mesh->indices.size(); ++i)
            if (mesh->indices[i] < 0 || mesh->indices[i] >= static_cast<int>(mesh->vertices.size())) {
                log(where, ": field \"indices\" element ", i, " (", mesh->indices[i], ") is outside the ",
                    mesh->vertices.size(), " vertices");
                return nullptr;
            }
        body.meshVertices.clear();
        for (const Vec3& v : mesh->vertices) {
            // The centre is worked into the vertices before scaling, which is why offset is set to
            // zero below.
            Vec3 p = (v + c.center) * s;
            body.meshVertices.insert(body.meshVertices.end(), {p.x, p.y, p.z});
        }
        offset = Vec3(0.0f);
        // Bullet's index array points at the memory it is given and does not copy it, so the data
        // is kept in the body and not read from the component, whose vectors setMesh replaces.
        body.meshIndices = mesh->indices;
        // The strides are in bytes: three ints from one triangle to the next and three scalars
        // from one vertex to the next.
        body.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(body.meshIndices.size() / 3), body.meshIndices.data(),
            3 * static_cast<int>(sizeof(int)), static_cast<int>(mesh->vertices.size()),
            body.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        return std::make_unique<btBvhTriangleMeshShape>(body.meshArray.get(), true);
    }
    return nullptr;
}

// Takes ownership of the body and puts it into the Bullet world. Ids are not handed out twice, so
// trigger results cached for a destroyed body never match its replacement.
void PhysicsWorld::Impl::addBody(Entry& e, std::unique_ptr<Body> b, int group, int mask) {
    b->entry = &e;
    b->id = nextBodyId++;
    // This pointer leads from a Bullet object back to its Body. The Body is on the heap, so the
    // address holds when the pointer moves into e.bodies.
    b->object->setUserPointer(b.get());
    if (b->kind == BodyKind::Rigid)
        world.addRigidBody(b->rigid(), group, mask);
    else
        world.addCollisionObject(b->object.get(), group, mask);
    e.bodies.push_back(std::move(b));
}

// Throws away the entry's bodies and builds them from the components as they are now. Triggers and
// characters each get a body of their own, as do solid colliders on an object without a Rigidbody;
// with one, the solid colliders are joined into a single compound.
void PhysicsWorld::Impl::rebuild(Entry& e) {
    destroyBodies(e);
    e.dirty = false;
    GameObject& o = *e.object;
    const Vec3 scale = absScale(o);
    const Vec3 pos = o.transform.position();
    const Quat rot = o.transform.rotation();
    // A key is kept even for a collider whose shape can't be built, so a bad mesh is logged once
    // per rebuild and not at every step.
    e.keys.clear();
    for (Collider* c : e.colliders)
        e.keys.push_back(Impl::keyOf(*c));
    // An object without its own Rigidbody belongs to one found through its parent. updateTriggers
    // uses this to ignore triggers touching other parts of the same body.
    e.ownerRigid = e.rigidbody ? e.rigidbody : (o.parent() ? o.parent()->getInParent<Rigidbody>() : nullptr);

    Rigidbody* rb = e.rigidbody;
    // warned_ makes this message appear once per component, however often the entry is rebuilt.
    if (e.car && !o.get<Rigidbody>() && !e.car->warned_) {
        e.car->warned_ = true;
        log("CarController on '", o.path(), "' needs a Rigidbody on the same object to drive");
    }
    for (Collider* c : e.colliders) {
        const bool character = isCharacter(*c);
        if (!character && !c->isTrigger && rb) continue; // part of the rigid body below
        auto body = std::make_unique<Body>();
        body->collider = c;
        Vec3 offset;
        auto shape = makeShape(*c, scale, *body, offset);
        // makeShape has logged the reason where there is one; the other colliders on the object
        // are still built.
        if (!shape) continue;
        body->offset = offset;
        body->shape = shape.get();
        body->shapes.push_back(std::move(shape));
        body->object = std::make_unique<btCollisionObject>();
        body->object->setCollisionShape(body->shape);
        body->pos = pos;
        body->rot = rot;
        // The XOR takes the static bit out of the mask, so level parts are never paired with one
        // another.
        int group = kGroupStatic, mask = kAll ^ kGroupStatic;
        if (character) {
            body->kind = BodyKind::Character;
            // The offset turns with the object, but the capsule itself keeps an identity rotation
            // and stays upright.
            body->object->setWorldTransform(bt(pos + rot * offset, Quat(1, 0, 0, 0)));
            body->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            body->object->setActivationState(DISABLE_DEACTIVATION);
            group = kGroupCharacter;
            mask = kAll ^ kGroupStatic ^ kGroupCharacter;
        } else {
            body->kind = c->isTrigger ? BodyKind::Trigger : BodyKind::Static;
            body->object->setWorldTransform(bt(pos + rot * offset, rot));
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            body->object->setCollisionFlags(flags);
            // Bullet refreshes the bounds of active objects only, so these cost nothing while they
            // rest; syncEntry updates them when they move.
            body->object->setActivationState(ISLAND_SLEEPING);
            if (c->isTrigger) {
                group = kGroupTrigger;
                // Triggers also pair with static bodies, which static bodies don't do among
                // themselves.
                mask = kAll;
            }
        }
        addBody(e, std::move(body), group, mask);
    }

    if (rb) {
        auto body = std::make_unique<Body>();
        body->kind = BodyKind::Rigid;
        body->kinematic = rb->isKinematic;
        auto compound = std::make_unique<btCompoundShape>();
        for (Collider* c : e.colliders) {
            if (c->isTrigger || isCharacter(*c)) continue;
            if (dynamic_cast<MeshCollider*>(c) && !rb->isKinematic) {
                log("MeshCollider on '", o.path(),
                    "': a dynamic Rigidbody can't use a triangle mesh; it is left out");
                continue;
            }
            Vec3 offset;
            auto shape = makeShape(*c, scale, *body, offset);
            if (!shape) continue;
            btTransform local(btQuaternion::getIdentity(), bt(offset));
            // Children and parts are added in step, so child i of the compound is parts[i]. A
            // collider that is left out must skip both, or hits would name the wrong one.
            compound->addChildShape(local, shape.get());
            body->parts.push_back(c);
            body->shapes.push_back(std::move(shape));
        }
        if (body->parts.empty()) {
            // No solid shape: the body still moves, but touches nothing.
            auto dot = std::make_unique<btSphereShape>(0.05f);
            compound->addChildShape(btTransform::getIdentity(), dot.get());
            // The null part marks the placeholder. colliderAt then returns null, which keeps the
            // body out of queries and wheel rays.
            body->parts.push_back(nullptr);
            body->shapes.push_back(std::move(dot));
        }
        // Bullet treats mass 0 as immovable, so it is used for kinematic bodies and kept away from
        // dynamic ones by the lower limit.
        const float mass = rb->isKinematic ? 0.0f : std::max(rb->mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) compound->calculateLocalInertia(mass, inertia);
        body->shape = compound.get();
        body->shapes.push_back(std::move(compound));
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body->shape, inertia);
        info.m_startWorldTransform = bt(pos, rot);
        auto rigid = std::make_unique<btRigidBody>(info);
        rigid->setSleepingThresholds(0.15f, 0.15f);
        int group = kGroupDynamic, mask = kAll;
        if (rb->isKinematic) {
            rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rigid->setActivationState(DISABLE_DEACTIVATION);
            group = kGroupKinematic;
            mask = kAll ^ kGroupStatic;
        } else {
            // These are the velocities saved by destroyBodies, so a body in flight carries on
            // after a rebuild.
            rigid->setLinearVelocity(bt(rb->pendingVelocity_));
            rigid->setAngularVelocity(bt(rb->pendingAngular_));
        }
        // Without a contact response the placeholder sphere is never pushed by anything.
        if (body->parts.front() == nullptr)
            rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        body->pos = pos;
        body->rot = rot;
        body->object = std::move(rigid);
        Body* raw = body.get();
        addBody(e, std::move(body), group, mask);
        e.rigid = raw;
        e.applied = {};
        // Has to follow addBody, because Bullet gives a dynamic body the world's gravity when it
        // is added, and that would undo a useGravity of false.
        applyRigidSettings(e, true);
        if (e.car && !rb->isKinematic) buildVehicle(e);
    }
}

// Brings the Rigidbody's fields into Bullet when they differ from those applied last. force skips
// the comparison and is used for a body just built.
void PhysicsWorld::Impl::applyRigidSettings(Entry& e, bool force) {
    if (!e.rigid || !e.rigidbody) return;
    Rigidbody& rb = *e.rigidbody;
    btRigidBody* body = e.rigid->rigid();
    RigidSettings now{rb.mass, rb.drag, rb.angularDrag, rb.useGravity, rb.isKinematic, rb.constraints};
    if (!force && now == e.applied) return;
    // Mass and the kinematic flag decide inertia, collision group and flags, so they need a new
    // body. rebuild calls back here with force set, which keeps this from going round again.
    if (!force && (now.mass != e.applied.mass || now.isKinematic != e.applied.isKinematic)) {
        rebuild(e);
        return;
    }
    // Drag as a per-second damping factor: velocity falls by exp(-drag) each second.
    body->setDamping(1.0f - std::exp(-std::max(rb.drag, 0.0f)),
                     1.0f - std::exp(-std::max(rb.angularDrag, 0.0f)));
    if (rb.useGravity) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(world.getGravity());
    } else {
        // The flag stops later changes of world gravity from reaching the body, and the zero below
        // clears what it already has.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    using namespace RigidbodyConstraints;
    const int k = rb.constraints;
    btVector3 lin((k & FreezePositionX) ? 0 : 1, (k & FreezePositionY) ? 0 : 1,
                  (k & FreezePositionZ) ? 0 : 1);
    btVector3 ang((k & FreezeRotationX) ? 0 : 1, (k & FreezeRotationY) ? 0 : 1,
                  (k & FreezeRotationZ) ? 0 : 1);
    body->setLinearFactor(lin);
    body->setAngularFactor(ang);
    // The factors only filter later changes, so speed already present along a frozen axis is
    // removed here.
    body->setLinearVelocity(body->getLinearVelocity() * lin);
    body->setAngularVelocity(body->getAngularVelocity() * ang);
    // A sleeping body would not show the new settings until something bumped it. A freshly built
    // one is awake already.
    if (!force) body->activate();
    e.applied = now;
}

// Compares keys by position, which works because rebuild writes them in the order of e.colliders;
// a different count alone means a change.
bool PhysicsWorld::Impl::shapeChanged(const Entry& e) const {
    if (e.keys.size() != e.colliders.size()) return true;
    for (std::size_t i = 0; i < e.colliders.size(); ++i)
        if (!(keyOf(*e.colliders[i]) == e.keys[i])) return true;
    return false;
}

// ---- Stepping

void PhysicsWorld::Impl::syncEntry(Entry& e) {
    // Moves the entry's bodies to where the object is now, without building anything.
    if (e.bodies.empty()) return;
    const GameObject& o = *e.object;
    const Vec3 pos = o.transform.position();
    const Quat rot = o.transform.rotation();
    for (auto& bp : e.bodies) {
        Body& b = *bp;
        // An exact comparison is enough, because each pose is stored as it was read from the
        // transform.
        if (pos == b.pos && rot == b.rot) continue;
        b.pos = pos;
        b.rot = rot;
        // The raised count makes cached trigger results for this body stale.
        ++b.moves;
        switch (b.kind) {
        case BodyKind::Static:
        case BodyKind::Trigger:
            b.object->setWorldTransform(bt(pos + rot * b.offset, rot));
            break;
        case BodyKind::Character:
            b.object->setWorldTransform(bt(pos + rot * b.offset, Quat(1, 0, 0, 0)));
            break;
        case BodyKind::Rigid: {
            btRigidBody* r = b.rigid();
            r->setWorldTransform(bt(pos, rot));
            if (!b.kinematic) {
                // Moved by code: a teleport, velocity kept.
                r->setInterpolationWorldTransform(r->getWorldTransform());
                r->activate(true);
            }
            break;
        }
        }
        // Static and trigger bodies sleep, so Bullet would leave their bounds at the old place.
        world.updateSingleAabb(b.object.get());
    }
}

void PhysicsWorld::Impl::syncPoses() {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = *entries[i];
        if (e.dirty) {
            // A rebuild reads the current pose, so nothing is left to sync for this entry.
            rebuild(e);
            continue;
        }
        if (shapeChanged(e)) {
            rebuild(e);
            continue;
        }
        // This may rebuild the entry too; syncEntry then finds the poses equal and does nothing.
        applyRigidSettings(e, false);
        syncEntry(e);
    }
}

// Colliders riding on bodies that just moved (triggers on a rigid body's object, colliders on
// its children) follow them before contacts are measured.
void PhysicsWorld::Impl::syncRiders() {
    for (auto& ep : entries) {
        Entry& e = *ep;
        // An entry counts as moved when this step wrote its own pose or that of any object above
        // it, so the walk goes up until it finds one.
        bool moved = e.writtenStep == steps;
        for (const GameObject* p = e.object->parent(); p && !moved; p = p->parent()) {
            auto it = byObject.find(p);
            moved = it != byObject.end() && it->second->writtenStep == steps;
        }
        // A dirty entry is left alone, since its rebuild will read the new pose anyway.
        if (moved && !e.dirty) syncEntry(e);
    }
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& ep : entries) {
        Entry& e = *ep;
        // Kinematic bodies follow their object, never the other way round.
        if (!e.rigid || e.rigid->kinematic) continue;
        btRigidBody* r = e.rigid->rigid();
        // A sleeping body has not moved, and skipping it keeps its riders and cached trigger
        // results untouched.
        if (!r->isActive()) continue;
        const btTransform& t = r->getWorldTransform();
        Transform& tr = e.object->transform;
        tr.setPosition(vec(t.getOrigin()));
        tr.setRotation(quat(t.getRotation()));
        // Read back from the transform and not from Bullet, so rounding in the conversion is not
        // taken for a move by code in the next syncEntry.
        e.rigid->pos = tr.position();
        e.rigid->rot = tr.rotation();
        ++e.rigid->moves;
        e.writtenStep = steps;
    }
}

// Tells the behaviours on self's object that other came in or went out.
void PhysicsWorld::Impl::callHooks(Collider& self, Collider& other, bool enter) {
    GameObject& o = self.gameObject();
    if (o.isDestroyed() || !o.activeInHierarchy()) return;
    // Hooks may add or remove behaviours; walk a snapshot and skip the ones gone meanwhile.
    std::vector<std::pair<Behaviour*, std::shared_ptr<Liveness>>> list;
    list.reserve(o.behaviours().size());
    for (auto& b : o.behaviours())
        list.emplace_back(b.get(), b->liveness());
    auto otherLife = other.liveness();
    for (auto& [b, life] : list) {
        // Checked before each call, because the previous hook may have destroyed this behaviour,
        // the other collider or the whole object.
        if (!life->alive || !otherLife->alive || o.isDestroyed()) continue;
        if (!b->isActiveAndEnabled()) continue;
        if (enter)
            b->onTriggerEnter(other);
        else
            b->onTriggerExit(other);
    }
}

// Calls the hooks of both sides, lower serial first. The colliders are looked up by serial because
// hooks run earlier in the same step may have removed them.
void PhysicsWorld::Impl::dispatchPair(const TriggerKey& key, bool enter) {
    auto a = colliders.find(key.first);
    auto b = colliders.find(key.second);
    if (a == colliders.end() || b == colliders.end()) return;
    Collider* ca = a->second;
    Collider* cb = b->second;
    callHooks(*ca, *cb, enter);
    if (colliders.count(key.first) && colliders.count(key.second)) callHooks(*cb, *ca, enter);
}

// Works out which colliders touch a trigger now and compares that with the pairs from the step
// before. Bullet's broadphase offers the candidates, an exact contact test decides, and the
// differences become exit and enter hooks.
void PhysicsWorld::Impl::updateTriggers() {
    std::vector<TriggerKey> now;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
    btBroadphasePairArray& array = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i) {
        auto* oa = static_cast<btCollisionObject*>(array[i].m_pProxy0->m_clientObject);
        auto* ob = static_cast<btCollisionObject*>(array[i].m_pProxy1->m_clientObject);
        Body* a = bodyOf(oa);
        Body* b = bodyOf(ob);
        if (!a || !b) continue;
        if (a->kind != BodyKind::Trigger && b->kind != BodyKind::Trigger) continue;
        // Colliders on one object, or under one Rigidbody, do not trigger each other.
        if (a->entry == b->entry) continue;
        if (a->entry->ownerRigid && a->entry->ownerRigid == b->entry->ownerRigid) continue;
        // Bullet pairs in a fixed order per pair; key the cache the same way.
        auto key = std::make_pair(a->id, b->id);
        auto found = tested.find(key);
        const std::vector<std::pair<int, int>>* touches = nullptr;
        // If neither body has moved since the last test, the result still holds and the exact test
        // is saved. A changed shape means a rebuilt body with a new id, so it misses the cache.
        if (found != tested.end() && found->second.movesA == a->moves && found->second.movesB == b->moves) {
            touches = &found->second.touches;
        } else {
            TouchCallback cb(oa);
            world.contactPairTest(oa, ob, cb);
            Tested& t = tested[key];
            t = Tested{a->moves, b->moves, std::move(cb.touches)};
            touches = &t.touches;
        }
        seen.push_back(key);
        for (auto [ia, ib] : *touches) {
            Collider* ca = a->colliderAt(ia);
            Collider* cbc = b->colliderAt(ib);
            if (!ca || !cbc) continue;
            std::uint64_t sa = ca->serial(), sb = cbc->serial();
            // The smaller serial goes first, so 7 touching 3 and 3 touching 7 both become (3, 7).
            now.emplace_back(std::min(sa, sb), std::max(sa, sb));
        }
    }
    // Forget pairs the broadphase no longer offers.
    if (tested.size() > seen.size()) {
        std::sort(seen.begin(), seen.end());
        std::erase_if(
            tested, [&](const auto& kv) { return !std::binary_search(seen.begin(), seen.end(), kv.first); });
    }
    std::sort(now.begin(), now.end());
    // Several contact points between the same two colliders count as one pair.
    now.erase(std::unique(now.begin(), now.end()), now.end());

    std::vector<TriggerKey> exits, enters;
    // With (1, 2) and (1, 3) before and (1, 3) and (2, 3) now, the exits hold (1, 2) and the
    // enters (2, 3). Both lists are complete before any hook runs, as hooks may change pairs.
    std::set_difference(pairs.begin(), pairs.end(), now.begin(), now.end(), std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), pairs.begin(), pairs.end(), std::back_inserter(enters));
    // Exits first, so that a collider passing from one trigger to the next leaves before it enters.
    for (const TriggerKey& k : exits)
        if (pairs.erase(k)) dispatchPair(k, false);
    for (const TriggerKey& k : enters) {
        // A hook called earlier in this step may have disabled one of the two.
        if (!colliders.count(k.first) || !colliders.count(k.second)) continue;
        // Recorded before the hooks run, so if one of them disables a collider, removeCollider
        // finds the pair and sends the matching exit.
        if (!pairs.insert(k).second) continue;
        dispatchPair(k, true);
    }
}

// Turns player input into steering, engine force and brakes for each vehicle, just before the
// simulation uses them.
void PhysicsWorld::Impl::driveCars(float dt) {
    for (auto& ep : entries) {
        Entry& e = *ep;
        if (!e.vehicle || !e.car) continue;
        CarController& car = *e.car;
        btRaycastVehicle& v = *e.vehicle;
        // These starting values hold for a car that is not active: no engine, wheels straight and
        // the parking brake on.
        float engine = 0;
        float brake = car.parkedBrakeForce;
        bool hand = false;
        float targetSteer = 0;
        const float fwd = v.getCurrentSpeedKmHour();
        if (car.isActiveAndEnabled()) {
            Input& in = e.object->world().input();
            const float h = std::clamp(in.getAxis("Horizontal"), -1.0f, 1.0f);
            const float a = std::clamp(in.getAxis("Vertical"), -1.0f, 1.0f);
            targetSteer = h * car.maxSteerAngle;
            brake = 0;
            if (a > 0.01f) {
                // Pushing against the direction of travel brakes first; the engine takes over once
                // the car rolls no faster than 1 km/h the wrong way.
                if (fwd < -1.0f)
                    brake = a * car.brakeForce;
                else if (fwd < car.maxSpeed)
                    engine = a * car.motorTorque;
            } else if (a < -0.01f) {
                if (fwd > 1.0f)
                    brake = -a * car.brakeForce;
                else if (fwd > -car.maxSpeed * 0.3f)
                    engine = a * car.reverseTorque;
            }
            hand = in.getKey(car.handBrakeKey);
            // Limits how far the wheels turn in one step: a steerSpeed of 90 with dt 0.02 allows
            // 1.8 degrees.
            const float step = car.steerSpeed * dt;
            car.steer_ += std::clamp(targetSteer - car.steer_, -step, step);
        } else {
            car.steer_ = 0;
        }
        car.throttle_ = car.motorTorque > 0 ? engine / car.motorTorque : 0;
        car.brake_ = brake;
        car.handBrake_ = hand;
        // The engine force is shared among the driven wheels: 1000 over two gives each 500. With
        // none the force stays 0 and nothing is divided by zero.
        int motors = 0;
        for (auto& w : car.wheels)
            motors += w.motor ? 1 : 0;
        // The wheel list may have changed since the vehicle was built, so only wheels present in
        // both are touched.
        const int n = std::min(v.getNumWheels(), static_cast<int>(car.wheels.size()));
        for (int i = 0; i < n; ++i) {
            const CarController::Wheel& w = car.wheels[static_cast<std::size_t>(i)];
            v.setSteeringValue(w.steer ? glm::radians(car.steer_) : 0.0f, i);
            v.applyEngineForce(w.motor && motors ? engine / static_cast<float>(motors) : 0.0f, i);
            // Bullet takes the brake as an impulse per step.
            v.setBrake((brake + (hand && w.handBrake ? car.handBrakeForce : 0.0f)) * dt, i);
        }
    }
}

// Needs e.rigid to be set and already in the world, so rebuild calls it last.
void PhysicsWorld::Impl::buildVehicle(Entry& e) {
    CarController& car = *e.car;
    btRigidBody* chassis = e.rigid->rigid();
    const Vec3 scale = absScale(*e.object);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = car.suspensionStiffness;
    tuning.m_suspensionCompression = car.suspensionCompression;
    tuning.m_suspensionDamping = car.suspensionDamping;
    tuning.m_frictionSlip = car.friction;
    // Given in centimetres: a rest length of 0.3 allows 30, the full length of the spring.
    tuning.m_maxSuspensionTravelCm = car.suspensionRestLength * 100.0f;
    const float mass = chassis->getInvMass() > 0 ? 1.0f / chassis->getInvMass() : 1.0f;
    // Each wheel may push with up to four times the car's weight, 39240 for a mass of 1000, so
    // hard landings don't bottom out at the first limit.
    tuning.m_maxSuspensionForce = mass * 9.81f * 4.0f;
    e.raycaster = std::make_unique<VehicleRaycaster>(*this, e);
    e.vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, e.raycaster.get());
    // Right is x, up is y and forward is z, matching the wheel's downward ray and axle given
    // below.
    e.vehicle->setCoordinateSystem(0, 1, 2);
    for (const auto& w : car.wheels) {
        // Wheel positions follow the object's scale, while radius and spring length are taken as
        // they are.
        btWheelInfo& info =
            e.vehicle->addWheel(bt(w.position * scale), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                car.suspensionRestLength, car.wheelRadius, tuning, w.steer);
        info.m_rollInfluence = car.rollInfluence;
    }
    // Engine force does not wake a sleeping body, so a parked car would ignore the player without
    // this.
    chassis->setActivationState(DISABLE_DEACTIVATION);
    world.addVehicle(e.vehicle.get());
}

// ---- Queries

bool PhysicsWorld::Impl::accepts(const Body* b, LayerMask mask, bool includeTriggers) const {
    // Shared filter of all the queries: triggers only on request, no placeholder bodies, and only
    // layers in the mask. Its check for a real part is why callers can use the hit collider
    // without testing for null.
    if (!b) return false;
    if (b->kind == BodyKind::Trigger && !includeTriggers) return false;
    if (b->kind == BodyKind::Rigid && !b->colliderAt(0)) return false;
    return (mask & layerBit(b->entry->object->layer)) != 0;
}

namespace {

// Collects ray hits, either the nearest alone or all of them.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& impl;
    LayerMask mask;
    bool triggers;
    bool all;
    struct Hit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    RayCallback(const PhysicsWorld::Impl& i, LayerMask m, bool t, bool a)
        : impl(i), mask(m), triggers(t), all(a) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.accepts(bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask,
                            triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound this field holds the child index and for a mesh the triangle, so makeHit
        // uses it only for rigid bodies.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Hit h{r.m_collisionObject, child, r.m_hitFraction, n};
        m_collisionObject = r.m_collisionObject;
        if (all) {
            hits.push_back(h);
            // Returning the unchanged fraction keeps Bullet from shortening the ray, so hits
            // further away are still reported.
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        // Bullet now looks only for nearer hits, so each new one replaces the last.
        hits.assign(1, h);
        return r.m_hitFraction;
    }
};

RaycastHit makeHit(const btCollisionObject* o, int child, Vec3 point, btVector3 normal, float distance) {
    RaycastHit h;
    const Body* b = bodyOf(o);
    h.collider = b->colliderAt(b->kind == BodyKind::Rigid ? child : -1);
    h.object = b->entry->object;
    h.point = point;
    h.normal = normal.fuzzyZero() ? Vec3(0, 1, 0) : vec(normal.normalized());
    h.distance = distance;
    return h;
}

// Far enough for any level, near enough for single-precision rays.
constexpr float kMaxRay = 10000.0f;

} // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask,
                                                bool includeTriggers) {
    Impl& m = *impl_;
    m.flush();
    const float len = glm::length(dir);
    // Written as negations so that NaN is turned away along with zero and negative values.
    if (!(len > 1e-8f) || !(maxDistance > 0)) return std::nullopt;
    const Vec3 d = dir / len;
    const float dist = std::min(maxDistance, kMaxRay);
    RayCallback cb(m, mask, includeTriggers, false);
    m.world.rayTest(bt(origin), bt(origin + d * dist), cb);
    if (cb.hits.empty()) return std::nullopt;
    const auto& h = cb.hits.front();
    // The fraction is of the shortened length dist: 0.25 of a 100 unit ray is a hit at 25.
    return makeHit(h.object, h.child, origin + d * (dist * h.fraction), h.normal, dist * h.fraction);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask,
                                                 bool includeTriggers) {
    Impl& m = *impl_;
    m.flush();
    std::vector<RaycastHit> out;
    const float len = glm::length(dir);
    if (!(len > 1e-8f) || !(maxDistance > 0)) return out;
    const Vec3 d = dir / len;
    const float dist = std::min(maxDistance, kMaxRay);
    RayCallback cb(m, mask, includeTriggers, true);
    m.world.rayTest(bt(origin), bt(origin + d * dist), cb);
    for (const auto& h : cb.hits)
        out.push_back(
            makeHit(h.object, h.child, origin + d * (dist * h.fraction), h.normal, dist * h.fraction));
    // Equal distances are ordered by serial, so the result does not depend on the order in which
    // Bullet visits the bodies.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->serial() < b.collider->serial();
    });
    // One hit per collider (meshes report several triangles).
    std::vector<RaycastHit> unique;
    // The list is sorted by now, so the hit kept for each collider is its nearest.
    for (auto& h : out)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const RaycastHit& u) { return u.collider == h.collider; }))
            unique.push_back(h);
    return unique;
}

namespace {

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* probe;
    LayerMask mask;
    bool triggers;
    std::vector<Collider*> found;
    OverlapCallback(const PhysicsWorld::Impl& i, const btCollisionObject* p, LayerMask m, bool t)
        : impl(i), probe(p), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.accepts(bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask,
                            triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Merely touching counts here, unlike for triggers, which ask for a small overlap.
        if (cp.getDistance() > 0) return 0;
        const bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
        const Body* b = bodyOf(other);
        if (!b) return 0;
        // The probe may be on either side of the contact, so the child index is taken from the
        // other one.
        Collider* c = b->colliderAt(b->kind == BodyKind::Rigid ? (firstIsProbe ? i1 : i0) : -1);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

} // namespace

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   bool includeTriggers) {
    Impl& m = *impl_;
    m.flush();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world; contactTest only compares it with what is there.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCallback cb(m, &probe, mask, includeTriggers);
    m.world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](Collider* a, Collider* b) { return a->serial() < b->serial(); });
    return cb.found;
}

namespace {

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsWorld::Impl& impl;
    LayerMask mask;
    bool triggers;
    // Colliders the sweep must pass through, or null for none.
    const std::vector<Collider*>* skip;
    int child = -1;
    SweepCallback(const PhysicsWorld::Impl& i, const btVector3& from, const btVector3& to, LayerMask m,
                  bool t, const std::vector<Collider*>* s)
        : ClosestConvexResultCallback(from, to), impl(i), mask(m), triggers(t), skip(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!impl.accepts(b, mask, triggers)) return false;
        // A body with one collider can be dropped whole. A rigid body may have only some parts in
        // the list, so its parts are sorted out hit by hit below.
        if (skip && b->kind != BodyKind::Rigid &&
            std::find(skip->begin(), skip->end(), b->collider) != skip->end())
            return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        if (skip) {
            const Body* b = bodyOf(r.m_hitCollisionObject);
            int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = b->colliderAt(b->kind == BodyKind::Rigid ? idx : -1);
            // Handing back the current fraction ignores this hit without shortening the sweep.
            if (std::find(skip->begin(), skip->end(), c) != skip->end()) return m_closestHitFraction;
        }
        // The base class does not keep the child index, and makeHit needs it to find the collider.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

} // namespace

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                                                   LayerMask mask, bool includeTriggers) {
    Impl& m = *impl_;
    m.flush();
    const float len = glm::length(dir);
    if (!(len > 1e-8f) || !(maxDistance > 0)) return std::nullopt;
    const Vec3 d = dir / len;
    const float dist = std::min(maxDistance, kMaxRay);
    const float r = std::max(radius, 1e-4f);
    // What the sphere already touches at the start is not a hit.
    std::vector<Collider*> inside = overlapSphere(origin, r, mask, includeTriggers);
    btSphereShape sphere(r);
    const btVector3 from = bt(origin), to = bt(origin + d * dist);
    SweepCallback cb(m, from, to, mask, includeTriggers, &inside);
    m.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit()) return std::nullopt;
    return makeHit(cb.m_hitCollisionObject, cb.child, vec(cb.m_hitPointWorld), cb.m_hitNormalWorld,
                   dist * cb.m_closestHitFraction);
}

// ---- Debug view

std::vector<ColliderDebugShape> PhysicsWorld::debugShapes() {
    // Describes each registered collider from the components, using the same sizing rules as
    // makeShape, so a drawing matches the shapes in Bullet.
    Impl& m = *impl_;
    m.flush();
    std::vector<ColliderDebugShape> out;
    for (auto& ep : m.entries) {
        const GameObject& o = *ep->object;
        const Vec3 s = absScale(o);
        const Vec3 pos = o.transform.position();
        const Quat rot = o.transform.rotation();
        const bool dynamic = ep->rigid && !ep->rigid->kinematic;
        const bool sleeping = ep->rigid && !ep->rigid->rigid()->isActive();
        for (Collider* c : ep->colliders) {
            ColliderDebugShape d;
            d.collider = c;
            d.isTrigger = c->isTrigger;
            d.isCharacter = isCharacter(*c);
            d.isDynamic = dynamic && !c->isTrigger && !d.isCharacter;
            d.sleeping = d.isDynamic && sleeping;
            d.type = c->shapeType();
            Quat shapeRot = rot;
            Vec3 centre = pos + rot * (c->center * s);
            if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
                d.size = glm::abs(box->size * s);
            } else if (auto* sph = dynamic_cast<const SphereCollider*>(c)) {
                d.size = Vec3(2 * std::abs(sph->radius) * std::max({s.x, s.y, s.z}));
            } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
                int axis = std::clamp(cap->direction, 0, 2);
                float side = axis == 0   ? std::max(s.y, s.z)
                             : axis == 1 ? std::max(s.x, s.z)
                                         : std::max(s.x, s.y);
                float r = std::abs(cap->radius) * side;
                // Capsules are described with their long axis on y and never shorter than their
                // two caps.
                d.size = Vec3(2 * r, std::max(std::abs(cap->height) * s[axis], 2 * r), 2 * r);
                // Turning by -90 degrees about z lays the y axis along x; the 90 degrees about x
                // in the next line lay it along z.
                if (axis == 0) shapeRot = rot * angleAxis(-90.0f, Vec3(0, 0, 1));
                if (axis == 2) shapeRot = rot * angleAxis(90.0f, Vec3(1, 0, 0));
            } else if (auto* cc = dynamic_cast<const CharacterController*>(c)) {
                float r = std::abs(cc->radius) * std::max(s.x, s.z);
                d.size = Vec3(2 * r, std::max(std::abs(cc->height) * s.y, 2 * r), 2 * r);
                shapeRot = Quat(1, 0, 0, 0);
            } else if (auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
                const Mat4 world = o.transform.localToWorld();
                // Stops before an incomplete last triangle, since makeShape's checks do not apply
                // to this list.
                for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
                    for (std::size_t k = 0; k < 3; ++k) {
                        int idx = mesh->indices[i + k];
                        if (idx < 0 || idx >= static_cast<int>(mesh->vertices.size())) continue;
                        d.triangles.push_back(Vec3(world * Vec4(mesh->vertices[idx] + c->center, 1.0f)));
                    }
                d.transform = world;
                out.push_back(std::move(d));
                // Mesh entries are complete here and must not get the centre-based transform
                // below.
                continue;
            }
            // Holds only position and rotation, because the scale is already part of d.size.
            d.transform = glm::translate(Mat4(1.0f), centre) * glm::mat4_cast(shapeRot);
            out.push_back(std::move(d));
        }
    }
    return out;
}

} // namespace ape
