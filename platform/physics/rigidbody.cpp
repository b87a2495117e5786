/*
 * Passes velocity, push and sleep calls on a body component through to the Bullet body that stands
 * for it. Enabling hands the component to the physics world's Impl and disabling takes it out
 * again. The calls in between go through bodyFor, so they can reach a body that was still waiting
 * to be built. With no Bullet body, velocities are kept in the pending fields while pushes and
 * sleep calls do nothing. Kinematic bodies ignore all of the changing calls.
 */
#include "platform/physics/bullet_world.hpp"

namespace ape {

APE_REGISTER(Rigidbody, t) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("constraints", &Rigidbody::constraints);
    t.method("Sleep", &Rigidbody::sleep);
    t.method("WakeUp", &Rigidbody::wakeUp);
}

namespace {
// The built Bullet body, after building anything pending.
btRigidBody* bodyFor(physics_detail::Entry* e, PhysicsWorld* p) {
    // Both pointers are null until the component is registered. The flush has to come before
    // e->rigid is read, and the result can still be null after it, so callers must check.
    if (!e || !p) return nullptr;
    p->impl().flush();
    return e->rigid ? e->rigid->rigid() : nullptr;
}
} // namespace

void Rigidbody::onEnable() {
    PhysicsWorld::of(world()).impl().addRigidbody(*this);
}

void Rigidbody::onDisable() {
    // Uses the stored pointer because PhysicsWorld::of would create a physics world if there were
    // none.
    if (physics_ && entry_) physics_->impl().removeRigidbody(*this);
}

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = bodyFor(entry_, physics_)) return physics_detail::vec(b->getLinearVelocity());
    // A velocity set before the body exists reads back from here.
    return pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (btRigidBody* b = bodyFor(entry_, physics_)) {
        // The value is dropped for a kinematic body, not saved in pendingVelocity_.
        if (isKinematic) return;
        // The factor works per axis: with a linear factor of (1, 0, 1), a velocity of (3, 5, 2)
        // becomes (3, 0, 2).
        b->setLinearVelocity(physics_detail::bt(v) * b->getLinearFactor());
        // Bullet does not move a sleeping body, so without this the new velocity would have no
        // effect.
        b->activate();
        return;
    }
    pendingVelocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = bodyFor(entry_, physics_)) return physics_detail::vec(b->getAngularVelocity());
    return pendingAngular_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (btRigidBody* b = bodyFor(entry_, physics_)) {
        if (isKinematic) return;
        b->setAngularVelocity(physics_detail::bt(w) * b->getAngularFactor());
        b->activate();
        return;
    }
    pendingAngular_ = w;
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    btRigidBody* b = bodyFor(entry_, physics_);
    // Unlike a velocity, a push made before the body exists is lost.
    if (!b || isKinematic) return;
    // Constraint changes since the last step apply to this push too.
    physics_->impl().applyRigidSettings(*entry_, false);
    // Fetched again because the pointer above was taken before the settings were applied.
    b = entry_->rigid ? entry_->rigid->rigid() : nullptr;
    if (!b) return;
    const btVector3 f = physics_detail::bt(force);
    // Bullet stores the inverse mass, where 0 means immovable; m is then 0 and the
    // mass-independent modes push nothing. With an inverse mass of 0.5, m is 2, so an acceleration
    // of 3 becomes a force of 6.
    const btScalar m = b->getInvMass() > 0 ? 1 / b->getInvMass() : 0;
    switch (mode) {
    case ForceMode::Force:
        b->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        b->applyCentralForce(f * m);
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        b->applyCentralImpulse(f * m);
        break;
    }
    b->activate();
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    btRigidBody* b = bodyFor(entry_, physics_);
    if (!b || isKinematic) return;
    physics_->impl().applyRigidSettings(*entry_, false);
    b = entry_->rigid ? entry_->rigid->rigid() : nullptr;
    if (!b) return;
    const btVector3 f = physics_detail::bt(force);
    // The lever arm from the centre of mass, in world axes. An arm of (1, 0, 0) and a force of (0,
    // 0, 10) give a torque of (0, -10, 0).
    const btVector3 rel = physics_detail::bt(position) - b->getCenterOfMassPosition();
    const btScalar m = b->getInvMass() > 0 ? 1 / b->getInvMass() : 0;
    switch (mode) {
    // Bullet's own force-at-point drops the turn along frozen position axes; a frozen position
    // should not stop the body from turning.
    case ForceMode::Force:
        b->applyCentralForce(f);
        b->applyTorque(rel.cross(f));
        break;
    case ForceMode::Acceleration:
        b->applyCentralForce(f * m);
        b->applyTorque(rel.cross(f * m));
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(f);
        b->applyTorqueImpulse(rel.cross(f));
        break;
    case ForceMode::VelocityChange:
        b->applyCentralImpulse(f * m);
        b->applyTorqueImpulse(rel.cross(f * m));
        break;
    }
    b->activate();
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* b = bodyFor(entry_, physics_);
    if (!b || isKinematic) return;
    const btVector3 t = physics_detail::bt(torque);
    switch (mode) {
    case ForceMode::Force:
        b->applyTorque(t);
        break;
    case ForceMode::Impulse:
        b->applyTorqueImpulse(t);
        break;
    case ForceMode::Acceleration:
    // Bullet keeps the inverse tensor, so it is inverted back first. About an axis with inertia 4,
    // an angular acceleration of 2 becomes a torque of 8.
    case ForceMode::VelocityChange: {
        // Per unit of inertia: scale by the inertia tensor.
        btVector3 scaled = b->getInvInertiaTensorWorld().inverse() * t;
        if (mode == ForceMode::Acceleration)
            b->applyTorque(scaled);
        else
            b->applyTorqueImpulse(scaled);
        break;
    }
    }
    b->activate();
}

void Rigidbody::sleep() {
    btRigidBody* b = bodyFor(entry_, physics_);
    if (!b || isKinematic) return;
    // Cleared first so that the body does not resume its old motion when something wakes it.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // The forced call sets the state even where Bullet's plain setter would refuse, as on a body
    // with deactivation disabled.
    b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    btRigidBody* b = bodyFor(entry_, physics_);
    if (!b || isKinematic) return;
    b->forceActivationState(ACTIVE_TAG);
    // Also resets Bullet's idle timer, so the body gets a full quiet period before it can fall
    // asleep again.
    b->activate(true);
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = bodyFor(entry_, physics_);
    // A missing or kinematic body counts as awake.
    return b && !isKinematic && !b->isActive();
}

} // namespace ape
