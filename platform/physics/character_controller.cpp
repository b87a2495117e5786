#include "platform/log/log.hpp"
#include "platform/physics/bullet_world.hpp"

#include <algorithm>
#include <cmath>

namespace ape {

using namespace physics_detail;

APE_REGISTER(CharacterController, t) {
    t.base<Collider>();
    t.field("height", &CharacterController::height);
    t.field("radius", &CharacterController::radius);
    t.field("slopeLimit", &CharacterController::slopeLimit);
    t.field("stepOffset", &CharacterController::stepOffset);
    t.field("skinWidth", &CharacterController::skinWidth);
    t.field("minMoveDistance", &CharacterController::minMoveDistance);
}

CollisionFlags CharacterController::move(Vec3 motion) {
    PhysicsWorld* p = physics_;
    if (!p || !entry_) {
        // Not in the physics world (disabled): nothing to collide with, so the object just moves.
        transform().setPosition(transform().position() + motion);
        flags_ = CollisionFlags::None;
        return flags_;
    }
    return p->impl().moveCharacter(*this, motion);
}

bool CharacterController::simpleMove(Vec3 speed) {
    const float dt = time().deltaTime;
    const float g = physics_ ? physics_->gravity().y : -9.81f;
    if (isGrounded()) fallSpeed_ = 0;
    fallSpeed_ += g * dt;
    move(Vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    return isGrounded();
}

namespace {

// A hit of the swept capsule.
struct Contact {
    bool hit = false;
    float reach = 0; // distance along the motion to the contact
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
};

// Solid things the character bumps into: not triggers, not itself, not its own children.
bool blocks(const Body* b, const Body* self) {
    if (!b || b == self || b->kind == BodyKind::Trigger) return false;
    if (b->kind == BodyKind::Rigid && !b->colliderAt(0)) return false;
    const GameObject* me = self->entry->object;
    const GameObject* o = b->entry->object;
    return o != me && !o->isChildOf(*me);
}

struct CharacterSweep : btCollisionWorld::ClosestConvexResultCallback {
    btVector3 dir;
    CharacterSweep(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), dir((to - from).normalized()) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we are already leaving do not stop us.
        if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct PenetrationProbe : btCollisionWorld::ContactResultCallback {
    const Body* self;
    float deepest = 0;
    btVector3 push{0, 0, 0};
    explicit PenetrationProbe(const Body* s) : self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), self);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d < deepest) {
            deepest = d;
            // The normal points from the other body towards the first one.
            push =
                w0->getCollisionObject() == self->object.get() ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
};

class Mover {
  public:
    Mover(btDiscreteDynamicsWorld& w, Body& b, const btConvexShape& shape, const CharacterController& cc)
        : world_(w), body_(b), shape_(shape), skin_(std::max(cc.skinWidth, 1e-3f)),
          cosLimit_(std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f)))) {}

    CollisionFlags flags = CollisionFlags::None;

    // Gathers, once per move, what could block the capsule anywhere within `reach` of `centre`;
    // every sweep and ray of the move then tests only these.
    void gather(const btVector3& centre, float reach) {
        btVector3 lo, hi;
        shape_.getAabb(btTransform(btQuaternion::getIdentity(), centre), lo, hi);
        const btVector3 pad(reach, reach, reach);
        struct Collect : btBroadphaseAabbCallback {
            const Body* self;
            std::vector<Near>* out;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (!blocks(bodyOf(o), self)) return true;
                // Exact bounds: the broadphase pads them, which would let every sweep along the
                // floor test the floor.
                Near n{o, {}, {}};
                o->getCollisionShape()->getAabb(o->getWorldTransform(), n.lo, n.hi);
                out->push_back(n);
                return true;
            }
        } collect;
        collect.self = &body_;
        collect.out = &near_;
        near_.clear();
        world_.getBroadphase()->aabbTest(lo - pad, hi + pad, collect);
    }

    // Sweeps one skin width further than asked, so that surfaces within the skin count as touched.
    Contact sweep(const btVector3& from, const btVector3& motion) const {
        Contact c;
        const float len = motion.length();
        if (len < 1e-6f) return c;
        const btVector3 to = from + motion * ((len + skin_) / len);
        CharacterSweep cb(from, to);
        const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        btVector3 lo, hi;
        shape_.getAabb(a, lo, hi);
        btVector3 lo2, hi2;
        shape_.getAabb(b, lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
        for (const Near& n : near_) {
            if (!TestAabbAgainstAabb2(lo, hi, n.lo, n.hi)) continue;
            btCollisionWorld::objectQuerySingle(&shape_, a, b, n.object, n.object->getCollisionShape(),
                                                n.object->getWorldTransform(), cb, 0);
        }
        if (!cb.hasHit()) return c;
        c.hit = true;
        c.reach = cb.m_closestHitFraction * (len + skin_);
        c.normal = cb.m_hitNormalWorld.fuzzyZero() ? btVector3(0, 1, 0) : cb.m_hitNormalWorld.normalized();
        c.point = cb.m_hitPointWorld;
        return c;
    }

    bool walkable(const btVector3& n) const { return n.y() >= cosLimit_ - 1e-4f; }

    enum class Surface { Walkable, Steep, Edge };

    // What a contact is. A tilted normal under the rounded bottom may come from an edge rather
    // than a slope; a short ray down at the contact, nudged towards the capsule's axis, tells which.
    Surface surface(const Contact& c, const btVector3& centre) const {
        if (c.normal.y() < 0.05f) return Surface::Steep; // walls and overhangs
        if (c.normal.y() > 0.999f) return Surface::Walkable;
        btVector3 toAxis = centre - c.point;
        toAxis.setY(0);
        btVector3 start = c.point + btVector3(0, 0.02f, 0);
        if (toAxis.length2() > 1e-8f) start += toAxis.normalized() * 0.005f;
        btCollisionWorld::ClosestRayResultCallback ray(start, start - btVector3(0, 0.1f, 0));
        const btTransform from(btQuaternion::getIdentity(), ray.m_rayFromWorld);
        const btTransform to(btQuaternion::getIdentity(), ray.m_rayToWorld);
        const btVector3 lo = ray.m_rayToWorld, hi = ray.m_rayFromWorld;
        for (const Near& n : near_) {
            if (!TestAabbAgainstAabb2(lo, hi, n.lo, n.hi)) continue;
            btCollisionWorld::rayTestSingle(from, to, n.object, n.object->getCollisionShape(),
                                            n.object->getWorldTransform(), ray);
        }
        if (!ray.hasHit()) return Surface::Edge;
        return walkable(ray.m_hitNormalWorld.normalized()) ? Surface::Walkable : Surface::Steep;
    }

    void classify(const btVector3& n) {
        if (n.y() > 0.05f)
            flags |= CollisionFlags::Below;
        else if (n.y() < -0.05f)
            flags |= CollisionFlags::Above;
        else
            flags |= CollisionFlags::Sides;
    }

    // Advances to just short of a hit: the gap along the surface normal stays one skin width.
    btVector3 advance(btVector3 pos, btVector3& motion, const Contact& c) const {
        const float len = motion.length();
        const btVector3 dir = motion / len;
        const float into = std::max(-dir.dot(c.normal), 0.05f);
        const float travel = std::clamp(c.reach - skin_ / into, 0.0f, len);
        motion = dir * (len - travel);
        return pos + dir * travel;
    }

    // Straight up (jumps and step lifts): stops at a ceiling.
    btVector3 up(btVector3 pos, float amount) {
        if (amount <= 0) return pos;
        btVector3 motion(0, amount, 0);
        Contact c = sweep(pos, motion);
        if (!c.hit) return pos + motion;
        classify(c.normal);
        return advance(pos, motion, c);
    }

    // Sideways, sliding along walls; steep slopes and edges count as walls (steps are climbed by
    // the lift before this pass, never by riding up an edge).
    btVector3 side(btVector3 pos, btVector3 motion) {
        btVector3 lastPlane(0, 0, 0);
        for (int i = 0; i < 5 && motion.length2() > 1e-12f; ++i) {
            Contact c = sweep(pos, motion);
            if (!c.hit) return pos + motion;
            classify(c.normal);
            pos = advance(pos, motion, c);
            btVector3 plane = c.normal;
            if (surface(c, pos) != Surface::Walkable) {
                btVector3 flat(plane.x(), 0, plane.z());
                if (flat.length2() > 1e-6f) plane = flat.normalized();
            }
            motion -= plane * motion.dot(plane);
            // Two walls meeting: move along their crease only.
            if (!lastPlane.isZero() && motion.dot(lastPlane) < 0) {
                btVector3 crease = lastPlane.cross(plane);
                motion = crease.length2() > 1e-8f ? crease.normalized() * motion.dot(crease.normalized())
                                                  : btVector3(0, 0, 0);
            }
            lastPlane = plane;
        }
        return pos;
    }

    struct Landing {
        bool landed = false; // stopped on ground it can stand on (or an edge)
        bool steep = false;  // stopped on or slid along a slope too steep to walk
        float height = 0;    // of the contact it stopped on
    };

    // Straight down: stops on walkable ground and slides down steeper slopes.
    btVector3 down(btVector3 pos, float amount, Landing& land) {
        if (amount <= 0) return pos;
        btVector3 motion(0, -amount, 0);
        for (int i = 0; i < 4 && motion.length2() > 1e-12f; ++i) {
            Contact c = sweep(pos, motion);
            if (!c.hit) return pos + motion;
            classify(c.normal);
            pos = advance(pos, motion, c);
            if (surface(c, pos) != Surface::Steep) {
                land.landed = true;
                land.steep = false;
                land.height = c.point.y();
                return pos;
            }
            land.steep = true;
            motion -= c.normal * motion.dot(c.normal);
            if (motion.y() > 0) motion.setY(0);
        }
        return pos;
    }

    btVector3 recover(btVector3 pos) {
        btCollisionObject& o = *body_.object;
        for (int i = 0; i < 4; ++i) {
            o.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
            PenetrationProbe probe(&body_);
            world_.contactTest(&o, probe);
            if (probe.deepest > -1e-4f) break;
            pos += probe.push.normalized() * (-probe.deepest + skin_ * 0.5f);
        }
        return pos;
    }

  private:
    btDiscreteDynamicsWorld& world_;
    Body& body_;
    const btConvexShape& shape_;
    float skin_;
    float cosLimit_;
    struct Near {
        btCollisionObject* object;
        btVector3 lo, hi;
    };
    std::vector<Near> near_;
};

} // namespace

namespace {
float halfHeight(const btConvexShape& shape) {
    const auto& capsule = static_cast<const btCapsuleShape&>(shape);
    return capsule.getHalfHeight() + capsule.getRadius();
}
} // namespace

PhysicsWorld::Impl::Body* PhysicsWorld::Impl::characterBody(CharacterController& cc) {
    flush();
    Entry* e = cc.entry_;
    if (!e) return nullptr;
    if (shapeChanged(*e)) rebuild(*e);
    for (auto& b : e->bodies)
        if (b->collider == &cc) return b.get();
    return nullptr;
}

CollisionFlags PhysicsWorld::Impl::moveCharacter(CharacterController& cc, Vec3 motion) {
    Body* body = characterBody(cc);
    if (!body) {
        cc.transform().setPosition(cc.transform().position() + motion);
        cc.flags_ = CollisionFlags::None;
        return cc.flags_;
    }
    if (glm::length(motion) < cc.minMoveDistance) return cc.flags_;
    // Pick up a pose set from code since the last move (a teleport).
    syncEntry(*body->entry);
    btCollisionObject& obj = *body->object;
    const auto& shape = static_cast<const btConvexShape&>(*body->shape);
    Mover mover(world, *body, shape, cc);

    const btVector3 before = obj.getWorldTransform().getOrigin();
    btVector3 start = mover.recover(before);
    mover.gather(start, glm::length(motion) + std::max(cc.stepOffset, 0.0f) + cc.skinWidth + 0.1f);
    const btVector3 horizontal(motion.x, 0, motion.z);
    const float rise = std::max(motion.y, 0.0f);
    const float fall = std::max(-motion.y, 0.0f);
    // Step lift only while walking, not while jumping.
    const float lift =
        (horizontal.length2() > 1e-12f && motion.y <= 0) ? std::max(cc.stepOffset, 0.0f) : 0.0f;

    auto run = [&](float stepLift, Mover::Landing& land) {
        btVector3 p = mover.up(start, rise + stepLift);
        const float lifted = std::max(p.y() - start.y() - rise, 0.0f);
        p = mover.side(p, horizontal);
        return mover.down(p, fall + std::min(lifted, stepLift), land);
    };
    Mover::Landing land;
    btVector3 end = run(lift, land);
    const float feet = start.y() - halfHeight(shape);
    const bool onSteep = land.steep && !land.landed && end.y() > start.y() + 1e-3f;
    const bool tooHigh = land.landed && land.height > feet + lift + 1e-3f;
    if (lift > 0 && (onSteep || tooHigh)) {
        // The step lift carried it onto a slope it may not climb, or onto something higher than
        // a step: walk again without it.
        mover.flags = CollisionFlags::None;
        land = {};
        end = run(0.0f, land);
    }

    obj.setWorldTransform(btTransform(btQuaternion::getIdentity(), end));
    world.updateSingleAabb(&obj);
    Transform& t = cc.transform();
    t.setPosition(vec(end) - t.rotation() * body->offset);
    body->pos = t.position();
    body->rot = t.rotation();
    ++body->moves;
    cc.flags_ = mover.flags;
    const float dt = cc.time().deltaTime;
    cc.velocity_ = dt > 0 ? vec(end - before) / dt : Vec3(0.0f);
    return cc.flags_;
}

} // namespace ape
