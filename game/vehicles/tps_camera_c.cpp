/*
 * Drives two orbit cameras from the mouse axes. In TPSCameraC, onUpdate turns the target and,
 * while lockOn is set, writes the stored euler pose to the camera; shoot and melee capture that
 * pose before switching lockOn. onLateUpdate then runs a ray from the look point to the camera's
 * resting place and shortens the distance if something blocks it. TPSCamera just rotates the
 * target and, optionally, itself.
 */
#include "game/vehicles/tps_camera_c.hpp"

#include "platform/physics/physics.hpp"

#include <algorithm>
#include <cmath>

namespace game {

APE_REGISTER(TPSCameraC, t) {
    t.field("target", &TPSCameraC::target)
        .field("angularSpeed", &TPSCameraC::angularSpeed)
        .field("minY", &TPSCameraC::minY)
        .field("maxY", &TPSCameraC::maxY)
        .field("minX", &TPSCameraC::minX)
        .field("maxX", &TPSCameraC::maxX)
        .field("lockOn", &TPSCameraC::lockOn)
        .field("RotLeftRight", &TPSCameraC::RotLeftRight)
        .field("RotUpDown", &TPSCameraC::RotUpDown)
        .field("euler", &TPSCameraC::euler)
        .field("pullIn", &TPSCameraC::pullIn)
        .field("lookHeight", &TPSCameraC::lookHeight)
        .field("pullInMargin", &TPSCameraC::pullInMargin)
        .field("minDistance", &TPSCameraC::minDistance);
    t.method("shoot", &TPSCameraC::shoot)
        .method("melee", &TPSCameraC::melee)
        .method("shootMode", &TPSCameraC::shootMode);
}

APE_REGISTER(TPSCamera, t) {
    t.field("target", &TPSCamera::target)
        .field("XSpeed", &TPSCamera::XSpeed)
        .field("YSpeed", &TPSCamera::YSpeed)
        .field("enableYAxis", &TPSCamera::enableYAxis);
    t.method("shootMode", &TPSCamera::shootMode);
}

// Adds or removes one turn after fmod: 355 becomes -5, 540 becomes 180, and -180 becomes 180, so
// the result lies above -180 and up to 180.
float signedAngle(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    return r;
}

void TPSCameraC::storePose() {
    // Stored signed, so that a camera pitched slightly up reads -5 rather than 355 against the limits.
    ape::Vec3 e = transform().localEulerAngles();
    euler = {signedAngle(e.x), signedAngle(e.y), signedAngle(e.z)};
}

void TPSCameraC::shoot() {
    storePose();
    lockOn = true;
}

void TPSCameraC::melee() {
    storePose();
    lockOn = false;
}

void TPSCameraC::onUpdate() {
    if (!target) return;
    float dt = time().deltaTime;
    target->transform.rotate({0, input().getAxis("Mouse X") * angularSpeed * 10 * dt, 0});
    if (!lockOn) return;
    transform().setLocalEulerAngles(euler);
    float p = input().getAxis("Mouse Y") * angularSpeed * 10 * dt;
    RotUpDown = -p;
    // The limits apply to the stored pitch, which is written to the transform on the next update.
    euler.x = std::max(minY, std::min(maxY, euler.x - p));
    euler.y += RotLeftRight;
    if (euler.y > maxX)
        euler.y = maxX;
    else if (euler.y < minX)
        euler.y = minX;
}

void TPSCameraC::onLateUpdate() {
    if (!pullIn || !target) return;
    ape::Transform& t = transform();
    ape::GameObject* parent = gameObject().parent();
    // Whatever else set the local position (the aim toggle) is the new resting place.
    if (!placed_ || t.localPosition != placedAt_) rest_ = t.localPosition;
    placed_ = true;
    ape::Vec3 restWorld = parent ? parent->transform.transformPoint(rest_) : rest_;
    ape::Vec3 look = target->transform.position() + ape::Vec3(0, lookHeight, 0);
    ape::Vec3 along = restWorld - look;
    float reach = glm::length(along);
    ape::Vec3 local = rest_;
    // Skipping short reaches keeps the camera at rest when it is already close, and avoids
    // dividing by a zero length.
    if (reach > minDistance) {
        ape::Vec3 dir = along / reach;
        for (const ape::RaycastHit& h : ape::PhysicsWorld::raycastAll(world(), look, dir, reach)) {
            if (!h.object || h.object == target.get() || h.object->isChildOf(*target)) continue;
            // With the default margin 0.3 and minimum 0.5, a hit at 2.0 gives 1.7, while a hit at
            // 0.6 gives 0.5.
            float d = std::max(minDistance, h.distance - pullInMargin);
            ape::Vec3 at = look + dir * d;
            local = parent ? parent->transform.inverseTransformPoint(at) : at;
            // The first accepted hit decides, so this relies on the hits coming nearest first.
            break;
        }
    }
    t.localPosition = local;
    // Remembered so the next frame can tell this write from a move made elsewhere.
    placedAt_ = local;
}

void TPSCamera::onUpdate() {
    float dt = time().deltaTime;
    if (target) target->transform.rotate({0, input().getAxis("Mouse X") * XSpeed * 100 * dt, 0});
    if (enableYAxis) transform().rotate({input().getAxis("Mouse Y") * YSpeed * 100 * dt, 0, 0});
}

} // namespace game
