/*
 * Exposes the car's tuning fields to reflection, enters and removes the car in the physics world,
 * and answers questions about its motion. Nothing here steers or drives: the readings come from
 * the Bullet vehicle held by the shared entry, and without one the speeds are 0, no wheel is on
 * the ground and a wheel's pose is the object's own.
 */
#include "platform/physics/bullet_world.hpp"

#include <cmath>

namespace ape {

void CarController::Wheel::reflect(RecordBuilder<Wheel>& b) {
    b.field("position", &Wheel::position);
    b.field("steer", &Wheel::steer);
    b.field("motor", &Wheel::motor);
    b.field("handBrake", &Wheel::handBrake);
}

APE_REGISTER(CarController, t) {
    t.field("wheels", &CarController::wheels);
    t.field("wheelRadius", &CarController::wheelRadius);
    t.field("suspensionRestLength", &CarController::suspensionRestLength);
    t.field("suspensionStiffness", &CarController::suspensionStiffness);
    t.field("suspensionDamping", &CarController::suspensionDamping);
    t.field("suspensionCompression", &CarController::suspensionCompression);
    t.field("friction", &CarController::friction);
    t.field("rollInfluence", &CarController::rollInfluence);
    t.field("motorTorque", &CarController::motorTorque);
    t.field("reverseTorque", &CarController::reverseTorque);
    t.field("brakeForce", &CarController::brakeForce);
    t.field("handBrakeForce", &CarController::handBrakeForce);
    t.field("parkedBrakeForce", &CarController::parkedBrakeForce);
    t.field("maxSteerAngle", &CarController::maxSteerAngle);
    t.field("steerSpeed", &CarController::steerSpeed);
    t.field("maxSpeed", &CarController::maxSpeed);
    t.field("handBrakeKey", &CarController::handBrakeKey);
    t.field("drivingControls", &CarController::drivingControls);
}

void CarController::onCreate() {
    PhysicsWorld::of(world()).impl().addCar(*this);
}

void CarController::onDestroy() {
    // Both pointers start null, so a car that never got an entry has nothing to remove.
    if (physics_ && entry_) physics_->impl().removeCar(*this);
}

float CarController::forwardSpeed() const {
    // Flush before looking at the vehicle, since pending rebuilds may create or replace it.
    if (physics_) physics_->impl().flush();
    if (!entry_ || !entry_->vehicle) return 0;
    // Bullet's own figure is refreshed only inside a step; measure from the chassis now.
    const btRigidBody* chassis = entry_->vehicle->getRigidBody();
    // Column 2 is the chassis's local z axis in world space; the signed dot product makes
    // reversing at 10 m/s read -36 km/h.
    const btVector3 forward = chassis->getWorldTransform().getBasis().getColumn(2);
    return forward.dot(chassis->getLinearVelocity()) * 3.6f;
}

float CarController::speed() const {
    if (physics_) physics_->impl().flush();
    if (!entry_ || !entry_->vehicle) return 0;
    const btRigidBody* chassis = entry_->vehicle->getRigidBody();
    const btVector3 up = chassis->getWorldTransform().getBasis().getColumn(1);
    const btVector3 v = chassis->getLinearVelocity();
    // Drops only the part along the chassis's own up axis, so driving up a slope counts in full.
    // On a level car, (3, 2, 4) m/s leaves (3, 0, 4), length 5, or 18 km/h.
    return (v - up * up.dot(v)).length() * 3.6f;
}

Mat4 CarController::wheelPose(std::size_t i) const {
    // The bound is the built vehicle's wheel count, which can differ from the editable `wheels`
    // list.
    if (!entry_ || !entry_->vehicle || i >= static_cast<std::size_t>(entry_->vehicle->getNumWheels()))
        return transform().localToWorld();
    // Passing false places the wheel from the chassis body's current transform, not the motion
    // state's interpolated one.
    entry_->vehicle->updateWheelTransform(static_cast<int>(i), false);
    btScalar m[16];
    entry_->vehicle->getWheelTransformWS(static_cast<int>(i)).getOpenGLMatrix(m);
    Mat4 out;
    // Both matrices are column-major, so the translation in m[12] to m[14] lands in out[3].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c][r] = m[c * 4 + r];
    return out;
}

bool CarController::wheelOnGround(std::size_t i) const {
    if (!entry_ || !entry_->vehicle || i >= static_cast<std::size_t>(entry_->vehicle->getNumWheels()))
        return false;
    return entry_->vehicle->getWheelInfo(static_cast<int>(i)).m_raycastInfo.m_isInContact;
}

} // namespace ape
