/*
 * Places the chase camera after the frame's updates: a damped yaw and fixed pitch give a direction
 * back from the look point, and the distance along it is cut short by a ray hit. Trigger callbacks
 * only choose a goal distance and rate; onLateUpdate does the easing. A nonzero Switch bypasses
 * all of this and uses a listed view point. Two small behaviours move toward or face an object.
 */
#include "game/vehicles/vehicle_camera.hpp"

#include "platform/physics/physics.hpp"

#include <algorithm>
#include <cmath>

namespace game {

APE_REGISTER(VehicleCamera, t) {
    t.field("target", &VehicleCamera::target)
        .field("smooth", &VehicleCamera::smooth)
        .field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("Angle", &VehicleCamera::Angle)
        .field("cameraCollision", &VehicleCamera::cameraCollision)
        .field("minDistance", &VehicleCamera::minDistance)
        .field("maxDistance", &VehicleCamera::maxDistance)
        .field("tempDistance", &VehicleCamera::tempDistance)
        .field("lerpSpeed", &VehicleCamera::lerpSpeed)
        .field("cameraSwitchView", &VehicleCamera::cameraSwitchView)
        .field("lineOfSightMask", &VehicleCamera::lineOfSightMask)
        .field("yVelocity", &VehicleCamera::yVelocity)
        .field("Switch", &VehicleCamera::Switch);
    t.method("CamSwitch", &VehicleCamera::CamSwitch);
}

APE_REGISTER(CameraCode, t) {
    t.field("MoveForward", &CameraCode::MoveForward)
        .field("Target", &CameraCode::Target)
        .field("Speed", &CameraCode::Speed);
}

APE_REGISTER(lookAt, t) {
    t.field("enemy", &lookAt::enemy);
}

// The target is first moved to within half a turn of current: from 350 to 10, the delta -340
// becomes 20 and the target 370. The result can therefore leave 0..360. The caller must keep
// velocity between calls.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    if (dt <= 0) return current;
    float delta = std::fmod(target - current, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    target = current + delta;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Passing the target snaps to it and clears the velocity, so no swing back follows.
    if ((target - current > 0) == (out > target)) { // never overshoot
        out = target;
        velocity = 0;
    }
    return out;
}

// Replaces whatever the scene set for these three: the configured distance becomes the far limit
// and the starting goal.
void VehicleCamera::onCreate() {
    minDistance = 2;
    maxDistance = tempDistance = distance;
}

void VehicleCamera::CamSwitch() {
    Switch += 1;
    // Switch runs from 0 to the number of views, 0 being the chase view; with two views it goes 0,
    // 1, 2, 0.
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

void VehicleCamera::onLateUpdate() {
    float dt = time().deltaTime;
    if (input().getKeyDown("C")) CamSwitch();
    if (Switch != 0) {
        ape::GameObject* view = cameraSwitchView[static_cast<std::size_t>(Switch - 1)].get();
        if (!view) return;
        transform().setPosition(view->transform.position());
        // The position jumps at once but the rotation eases; the blend factor is capped at 1 so a
        // long frame cannot overshoot.
        ape::Quat q = glm::normalize(
            glm::lerp(transform().rotation(), view->transform.rotation(), std::min(1.0f, dt * 5)));
        transform().setRotation(q);
        return;
    }
    if (!target) return;
    float yaw = smoothDampAngle(transform().eulerAngles().y, target->transform.eulerAngles().y, yVelocity,
                                smooth, dt);
    transform().setEulerAngles({Angle, yaw, 0});
    ape::Vec3 back = transform().rotation() * ape::Vec3(0, 0, -1);
    ape::Vec3 look = target->transform.position() + ape::Vec3(0, height, 0);
    float d = distance;
    if (lineOfSightMask != 0)
        if (auto hit = ape::PhysicsWorld::raycast(world(), look, back, distance,
                                                  static_cast<ape::LayerMask>(lineOfSightMask)))
            d = hit->distance;
    transform().setPosition(look + back * d);
    // Eases by a share of the remaining gap; the new distance takes effect on the next frame, as
    // the position is already set.
    if (cameraCollision) distance += (tempDistance - distance) * std::min(1.0f, lerpSpeed * dt);
}

void VehicleCamera::onTriggerEnter(ape::Collider&) {
    if (!cameraCollision) return;
    tempDistance = minDistance;
    lerpSpeed = 3;
}

void VehicleCamera::onTriggerExit(ape::Collider&) {
    if (!cameraCollision) return;
    tempDistance = maxDistance;
    lerpSpeed = 1;
}

void CameraCode::onUpdate() {
    if (!MoveForward || !Target) return;
    ape::Vec3 to = Target->transform.position();
    ape::Vec3 from = transform().position();
    ape::Vec3 d = to - from;
    float len = glm::length(d);
    float step = Speed * time().deltaTime;
    // Lands exactly on the target when it is within one step, so the camera does not jitter around
    // it and a zero length is not divided by.
    transform().setPosition(len <= step || len == 0 ? to : from + d / len * step);
    transform().lookAt(to);
}

void lookAt::onLateUpdate() {
    if (enemy) transform().lookAt(enemy->transform.position());
}

} // namespace game
