#include "platform/runner/steering.hpp"

#include "platform/physics/car_controller.hpp"

#include <algorithm>
#include <cmath>

namespace ape {

namespace {

// On foot.
constexpr float kStandSpeed = 0.3f;    // m/s: below this the player stands
constexpr float kSlowDistance = 1.5f;  // full speed from this far beyond half the stop radius
constexpr float kMinSpeed = 0.12f;     // the slowest walk, a share of full speed
constexpr float kTurnDistance = 0.5f;  // closer than this it stops turning to face the goal
constexpr float kTurnPerSecond = 5.0f; // share of the heading error turned away each second
constexpr float kMaxTurnRate = 360.0f; // degrees per second
constexpr float kProbe = 0.3f;         // look axis units tried while it does not know the look's effect
constexpr float kMaxLook = 3.0f;       // look axis units in one frame (30 pixels of mouse)
constexpr float kKnownGain = 0.05f;    // degrees a unit below which the look seems to do nothing
constexpr int kMaxMisses = 10;         // probes without effect before it walks without turning
// In a car.
constexpr float kStopSpeed = 0.3f;    // m/s
constexpr float kTopSpeed = 15.0f;    // m/s, about 54 km/h
constexpr float kBraking = 3.0f;      // m/s² it plans to brake at, well inside what the brakes do
constexpr float kReverseSpeed = 3.0f; // m/s backing up
constexpr float kThrottleGain = 0.5f; // throttle per m/s of speed error

Vec3 flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}
float yawOf(Vec3 v) {
    return glm::degrees(std::atan2(v.x, v.z));
}
float wrap(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    return r;
}
// Horizontal forward; +z when the object looks straight up or down.
Vec3 heading(const GameObject& o) {
    Vec3 f = flat(o.transform.forward());
    float n = glm::length(f);
    return n > 1e-4f ? f / n : Vec3(0, 0, 1);
}

CarController* drivenCar(const World& w) {
    for (CarController* c : w.findAll<CarController>())
        if (c->driven()) return c;
    return nullptr;
}

// The radius the car turns at full lock, from its wheelbase and steering angle.
float turningRadius(const CarController& car) {
    float lo = 0, hi = 0;
    for (const auto& w : car.wheels) {
        lo = std::min(lo, w.position.z);
        hi = std::max(hi, w.position.z);
    }
    float wheelbase = std::max(hi - lo, 0.5f) * std::abs(car.transform().lossyScale().z);
    float steer = std::clamp(car.maxSteerAngle, 5.0f, 60.0f);
    return wheelbase / std::tan(glm::radians(steer));
}

} // namespace

float Steering::measuredSpeed(Vec3 now) {
    float dt = world_.time().deltaTime;
    float speed = havePosition_ && dt > 0 ? glm::length(flat(now - lastPosition_)) / dt : 0.0f;
    lastPosition_ = now;
    havePosition_ = true;
    return speed;
}

Steering::State Steering::step(Vec3 goal, float within) {
    lookApplied_ = 0;
    CarController* car = drivenCar(world_);
    GameObject* player = car ? &car->gameObject() : world_.findWithTag("Player");
    if (!player) return State::NoPlayer;
    if (player != moving_) { // a new mover: what was learnt of the last one does not hold
        moving_ = player;
        havePosition_ = false;
        reversing_ = false;
    }
    car_ = car;
    return car ? drive(*car, goal, within) : walk(*player, goal, within);
}

Steering::State Steering::walk(GameObject& player, Vec3 goal, float within) {
    Input& in = world_.input();
    position_ = player.transform.position();
    float speed = measuredSpeed(position_);
    Vec3 to = flat(goal - position_);
    distance_ = glm::length(to);
    if (distance_ <= within) {
        in.setAxis("Horizontal", 0);
        in.setAxis("Vertical", 0);
        return speed < kStandSpeed ? State::Arrived : State::Moving;
    }
    // Walk straight at the goal in the player's own frame, slower as it comes near.
    Vec3 fwd = heading(player);
    Vec3 right(fwd.z, 0, -fwd.x);
    Vec3 dir = to / distance_;
    // The motor squares the deflection into speed.
    float m = std::sqrt(std::clamp((distance_ - within * 0.5f) / kSlowDistance, kMinSpeed, 1.0f));
    in.setAxis("Horizontal", glm::dot(dir, right) * m);
    in.setAxis("Vertical", glm::dot(dir, fwd) * m);
    // And turn to face it with the look axis, as far as it has learnt what a unit of it turns.
    if (distance_ < kTurnDistance) return State::Moving;
    float error = wrap(yawOf(dir) - yawOf(fwd));
    float dt = world_.time().unscaledDeltaTime > 0 ? world_.time().unscaledDeltaTime : 1.0f / 60.0f;
    float want = std::clamp(error * kTurnPerSecond * dt, -kMaxTurnRate * dt, kMaxTurnRate * dt);
    float look = 0;
    if (std::abs(lookGain_) >= kKnownGain)
        look = want / lookGain_;
    else if (lookMisses_ < kMaxMisses)
        look = std::copysign(kProbe, error);
    look = std::clamp(look, -kMaxLook, kMaxLook);
    if (std::abs(want) < 0.01f || look == 0) return State::Moving;
    in.addAxisDelta("Mouse X", look);
    lookApplied_ = look;
    yawBefore_ = yawOf(fwd);
    return State::Moving;
}

void Steering::observe() {
    if (car_ || !moving_ || lookApplied_ == 0 || world_.time().deltaTime <= 0) return;
    GameObject* player = world_.findWithTag("Player");
    if (player != moving_) return;
    float sample = wrap(yawOf(heading(*player)) - yawBefore_) / lookApplied_;
    lookGain_ = lookSamples_ == 0 ? sample : 0.7f * lookGain_ + 0.3f * sample;
    ++lookSamples_;
    if (std::abs(sample) < kKnownGain)
        ++lookMisses_;
    else
        lookMisses_ = 0;
}

Steering::State Steering::drive(CarController& car, Vec3 goal, float within) {
    Input& in = world_.input();
    position_ = car.transform().position();
    float v = car.forwardSpeed() / 3.6f;
    Vec3 to = flat(goal - position_);
    distance_ = glm::length(to);
    if (distance_ <= within) {
        in.setAxis("Horizontal", 0);
        in.setAxis("Vertical", v > kStopSpeed ? -1.0f : v < -kStopSpeed ? 1.0f : 0.0f);
        return std::abs(v) < kStopSpeed ? State::Arrived : State::Moving;
    }
    Vec3 fwd = heading(car.gameObject());
    Vec3 right(fwd.z, 0, -fwd.x);
    float error = wrap(yawOf(to) - yawOf(fwd));
    // A goal inside the circle the car turns on at full lock cannot be reached going forward: back
    // up on the other lock until it is well outside, as a driver does in a three-point turn.
    float r = turningRadius(car);
    Vec3 centre = position_ + right * (error > 0 ? r : -r);
    float fromCentre = glm::length(flat(goal - centre));
    if (!reversing_ && fromCentre < r && std::abs(error) > 20)
        reversing_ = true;
    else if (reversing_ && (fromCentre > r * 1.3f || std::abs(error) < 20))
        reversing_ = false;

    float target;
    if (reversing_) {
        in.setAxis("Horizontal", error > 0 ? -1.0f : 1.0f);
        target = -kReverseSpeed;
    } else {
        in.setAxis("Horizontal", std::clamp(error / std::max(car.maxSteerAngle, 1.0f), -1.0f, 1.0f));
        float top = std::min(car.maxSpeed / 3.6f, kTopSpeed);
        // Slow enough to stop at the goal, and slower in a sharp turn.
        target = std::min(top, std::sqrt(2 * kBraking * std::max(distance_ - within * 0.5f, 0.0f)));
        target *= std::clamp(1 - std::abs(error) / 150, 0.35f, 1.0f);
    }
    in.setAxis("Vertical", std::clamp((target - v) * kThrottleGain, -1.0f, 1.0f));
    return State::Moving;
}

void Steering::release() {
    Input& in = world_.input();
    in.setAxis("Horizontal", 0);
    in.setAxis("Vertical", 0);
}

} // namespace ape
