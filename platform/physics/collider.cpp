/*
 * Registers the fields of the collider components by name and passes enabling, disabling and shape
 * changes on to the physics world. That world sets entry_ and physics_ while a collider is
 * registered, so disabling or reporting a change does nothing when either is null.
 */
#include "platform/physics/bullet_world.hpp"

namespace ape {

APE_REGISTER(Collider, t) {
    t.field("center", &Collider::center);
    t.field("isTrigger", &Collider::isTrigger);
}

APE_REGISTER(BoxCollider, t) {
    t.base<Collider>();
    t.field("size", &BoxCollider::size);
}

APE_REGISTER(SphereCollider, t) {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius);
}

APE_REGISTER(CapsuleCollider, t) {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

APE_REGISTER(MeshCollider, t) {
    t.base<Collider>();
    t.field("vertices", &MeshCollider::vertices);
    t.field("indices", &MeshCollider::indices);
}

void Collider::onEnable() {
    PhysicsWorld::of(world()).impl().addCollider(*this);
}

void Collider::onDisable() {
    if (physics_ && entry_) physics_->impl().removeCollider(*this);
}

void Collider::shapeChanged() {
    if (physics_ && entry_) physics_->impl().markDirty(*entry_);
}

Rigidbody* Collider::attachedRigidbody() const {
    Rigidbody* r = gameObject().get<Rigidbody>();
    return r && r->isActiveAndEnabled() ? r : nullptr;
}

// The version has to rise because the shape key compares it and never looks at the vertices
// themselves.
void MeshCollider::setMesh(std::vector<Vec3> v, std::vector<int> i) {
    vertices = std::move(v);
    indices = std::move(i);
    ++meshVersion_;
    shapeChanged();
}

} // namespace ape
