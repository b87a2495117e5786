/*
 * Moves a character body one physics step at a time from an input direction and a jump flag. A
 * world system holds the enabled motors and calls step, which passes the last velocity through
 * applyInputVelocityChange, then applyGravityAndJumping, moves the body and measures how far it
 * really got. The measured velocity, the ground normal and grounded_ carry over and steer the next
 * step. The order of the two stages matters: in the air the first clears vertical speed and the
 * second restores it from movement.velocity.
 */
#include "game/player/character_motor_c.hpp"

#include "game/player/controller_body.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics.hpp"

#include <algorithm>
#include <cmath>

namespace game {

using ape::Vec3;

void MotorCurveKey::reflect(ape::RecordBuilder<MotorCurveKey>& r) {
    r.field("time", &MotorCurveKey::time).field("value", &MotorCurveKey::value);
}

float evaluateCurve(const std::vector<MotorCurveKey>& keys, float t) {
    // No keys means a neutral factor of 1. With keys (0, 1) and (90, 0), t = 30 lies a third of
    // the way along and gives about 0.67.
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t k = 1; k < keys.size(); ++k) {
        const MotorCurveKey& a = keys[k - 1];
        const MotorCurveKey& b = keys[k];
        if (t <= b.time) {
            float span = b.time - a.time;
            float f = span > 0 ? (t - a.time) / span : 1.0f;
            return a.value + (b.value - a.value) * f;
        }
    }
    return keys.back().value;
}

void CharacterMotorMovement::reflect(ape::RecordBuilder<CharacterMotorMovement>& r) {
    r.field("maxForwardSpeed", &CharacterMotorMovement::maxForwardSpeed)
        .field("maxSidewaysSpeed", &CharacterMotorMovement::maxSidewaysSpeed)
        .field("maxBackwardsSpeed", &CharacterMotorMovement::maxBackwardsSpeed)
        .field("slopeSpeedMultiplier", &CharacterMotorMovement::slopeSpeedMultiplier)
        .field("maxGroundAcceleration", &CharacterMotorMovement::maxGroundAcceleration)
        .field("maxAirAcceleration", &CharacterMotorMovement::maxAirAcceleration)
        .field("gravity", &CharacterMotorMovement::gravity)
        .field("maxFallSpeed", &CharacterMotorMovement::maxFallSpeed)
        .field("velocity", &CharacterMotorMovement::velocity);
}

// lastStartTime and lastButtonDownTime are not registered; they are readings of clock_, which is
// not registered either.
void CharacterMotorJumping::reflect(ape::RecordBuilder<CharacterMotorJumping>& r) {
    r.field("enabled", &CharacterMotorJumping::enabled)
        .field("baseHeight", &CharacterMotorJumping::baseHeight)
        .field("extraHeight", &CharacterMotorJumping::extraHeight)
        .field("perpAmount", &CharacterMotorJumping::perpAmount)
        .field("steepPerpAmount", &CharacterMotorJumping::steepPerpAmount)
        .field("jumping", &CharacterMotorJumping::jumping)
        .field("holdingJumpButton", &CharacterMotorJumping::holdingJumpButton);
}

void CharacterMotorSliding::reflect(ape::RecordBuilder<CharacterMotorSliding>& r) {
    r.field("enabled", &CharacterMotorSliding::enabled)
        .field("slidingSpeed", &CharacterMotorSliding::slidingSpeed)
        .field("sidewaysControl", &CharacterMotorSliding::sidewaysControl)
        .field("speedControl", &CharacterMotorSliding::speedControl);
}

APE_REGISTER(CharacterMotorC, t) {
    t.field("canControl", &CharacterMotorC::canControl)
        .field("inputMoveDirection", &CharacterMotorC::inputMoveDirection)
        .field("inputJump", &CharacterMotorC::inputJump)
        .field("movement", &CharacterMotorC::movement)
        .field("jumping", &CharacterMotorC::jumping)
        .field("sliding", &CharacterMotorC::sliding);
}

namespace {

// Steps every enabled motor once per physics step, in the order they were enabled.
class MotorSystem : public ape::System {
  public:
    void add(CharacterMotorC* m) {
        if (std::find(motors_.begin(), motors_.end(), m) == motors_.end()) motors_.push_back(m);
    }
    // Leaves a null in the slot instead of erasing it, because a motor may be disabled while
    // fixedStep is walking the list and erasing would shift the ones still to come.
    void remove(CharacterMotorC* m) {
        std::replace(motors_.begin(), motors_.end(), m, (CharacterMotorC*)nullptr);
    }
    void fixedStep(ape::World&, float dt) override {
        // Walks by index and rereads the size, so a motor added during a step may grow the vector
        // without breaking the loop. Emptied slots are erased only afterwards.
        for (std::size_t k = 0; k < motors_.size(); ++k)
            if (CharacterMotorC* m = motors_[k]; m && m->isActiveAndEnabled()) m->step(dt);
        std::erase(motors_, nullptr);
    }

  private:
    std::vector<CharacterMotorC*> motors_;
};

Vec3 horizontal(Vec3 v) {
    return {v.x, 0, v.z};
}

// Turns a horizontal velocity into one running along the ground plane, keeping its length.
Vec3 alongGround(Vec3 v, Vec3 normal) {
    // Crossing with up gives the horizontal perpendicular of v; crossing that with the normal
    // gives v's heading within the ground plane. For v = (3, 0, 0) and normal (-0.6, 0.8, 0) the
    // result is (2.4, 1.8, 0), still of length 3.
    Vec3 sideways = glm::cross(Vec3(0, 1, 0), v);
    Vec3 along = glm::cross(sideways, normal);
    float len = glm::length(along);
    return len > 1e-6f ? along / len * glm::length(v) : v;
}

Vec3 slerpDirection(Vec3 a, Vec3 b, float t) {
    if (t <= 0) return a;
    // Both directions must have unit length. Rounding can push their dot product just past 1,
    // where acos would return NaN.
    float dot = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    float angle = std::acos(dot);
    if (angle < 1e-5f) return a;
    float s = std::sin(angle);
    return (std::sin((1 - t) * angle) / s) * a + (std::sin(t * angle) / s) * b;
}

} // namespace

float CharacterMotorC::jumpVerticalSpeed(float height) const {
    // Height 1 with gravity 10 gives √20, about 4.47. A negative product counts as 0, so the root
    // stays defined.
    return std::sqrt(std::max(0.0f, 2.0f * height * movement.gravity));
}

bool CharacterMotorC::tooSteep() const {
    // A level or zero normal is never steep. This also guarantees the sliding code a horizontal
    // part long enough to normalize.
    if (!body_ || std::hypot(groundNormal_.x, groundNormal_.z) < 1e-4f) return false;
    // For a unit normal, y is the cosine of the slope angle, so a smaller y is steeper: with a
    // limit of 45° (0.707), a 50° slope (0.643) is too steep.
    return groundNormal_.y <= std::cos(glm::radians(body_->slopeLimit()));
}

bool CharacterMotorC::isSliding() const {
    return grounded_ && sliding.enabled && tooSteep();
}

void CharacterMotorC::onCreate() {
    // A body given through setBody before creation is kept, and no controller is looked up.
    if (body_) return;
    if (auto* cc = get<ape::CharacterController>()) ownBody_ = makeControllerBody(*cc);
    body_ = ownBody_.get();
    if (!body_) ape::log("CharacterMotorC on ", gameObject().name, ": no character controller to move");
}

void CharacterMotorC::onEnable() {
    world().systemOrAdd<MotorSystem>().add(this);
}

void CharacterMotorC::onDisable() {
    if (auto* s = world().system<MotorSystem>()) s->remove(this);
}

// step reads its starting position afresh, so a move made between steps does not show up in
// movement.velocity.
void CharacterMotorC::moveBody(Vec3 motion) {
    if (body_) body_->move(motion);
}

float CharacterMotorC::maxSpeedInDirection(Vec3 d) const {
    float len = std::hypot(d.x, d.z);
    if (len <= 0) return 0;
    // The limits form an ellipse: sideways on x, forward or backward on z.
    float a = movement.maxSidewaysSpeed;
    float b = d.z > 0 ? movement.maxForwardSpeed : movement.maxBackwardsSpeed;
    float ux = d.x / len, uz = d.z / len;
    // Radius of the ellipse along the unit direction. With a = 4, b = 8 and a diagonal heading,
    // denom is about 6.32 and the limit about 5.06.
    float denom = std::hypot(b * ux, a * uz);
    // Reached when a needed limit is zero. Pure sideways movement still gets its own limit even if
    // b is 0.
    if (denom < 1e-6f) return std::abs(uz) < 1e-6f ? a : 0;
    return a * b / denom;
}

Vec3 CharacterMotorC::desiredHorizontalVelocity(Vec3 input) const {
    // The speed limits are relative to where the character faces, so the input is turned into
    // local space and the result turned back. A shorter input gives a proportionally lower speed.
    Vec3 local = glm::inverse(transform().rotation()) * input;
    float maxSpeed = maxSpeedInDirection(local);
    if (grounded_) {
        float len = glm::length(movement.velocity);
        // The climb angle comes from the velocity measured in the last step, not from the new
        // input. With the default keys, climbing at 45° halves the speed.
        float climb =
            len > 1e-6f ? glm::degrees(std::asin(std::clamp(movement.velocity.y / len, -1.0f, 1.0f))) : 0;
        maxSpeed *= evaluateCurve(movement.slopeSpeedMultiplier, climb);
    }
    return transform().rotation() * (local * maxSpeed);
}

Vec3 CharacterMotorC::applyInputVelocityChange(Vec3 velocity, float dt) {
    Vec3 input = canControl ? inputMoveDirection : Vec3(0.0f);
    Vec3 desired;
    if (grounded_ && sliding.enabled && tooSteep()) {
        // Sliding has a base speed downhill, and the input is split into a part along the slope
        // and a part across it. With speed 15 and speedControl 0.4, full input downhill gives 21
        // and full input uphill gives 9.
        Vec3 downhill = glm::normalize(Vec3(groundNormal_.x, 0, groundNormal_.z));
        Vec3 along = downhill * glm::dot(input, downhill);
        desired = (downhill + along * sliding.speedControl + (input - along) * sliding.sidewaysControl) *
                  sliding.slidingSpeed;
    } else {
        desired = desiredHorizontalVelocity(input);
    }

    // On the ground the target follows the slope. In the air y is cleared so that the acceleration
    // limit below is spent on horizontal change alone.
    if (grounded_)
        desired = alongGround(desired, groundNormal_);
    else
        velocity.y = 0;

    // Acceleration 30 over a step of 0.02 allows a change of 0.6, so reaching speed 6 from rest on
    // level ground takes ten steps.
    float maxChange = (grounded_ ? movement.maxGroundAcceleration : movement.maxAirAcceleration) * dt;
    Vec3 change = desired - velocity;
    float len = glm::length(change);
    if (len > maxChange && len > 0) change *= maxChange / len;
    // Without control the input is zero, so a character on walkable ground brakes, while one in
    // the air keeps its horizontal momentum.
    if (grounded_ || canControl) velocity += change;
    if (grounded_) velocity.y = std::min(velocity.y, 0.0f);
    return velocity;
}

Vec3 CharacterMotorC::applyGravityAndJumping(Vec3 velocity, float dt) {
    // Only the first step of a press records a time, so holding the button through a landing does
    // not jump again once the grace time is over. Releasing it cancels a press still waiting for
    // ground.
    bool held = inputJump && canControl;
    if (!held) {
        jumping.holdingJumpButton = false;
        jumping.lastButtonDownTime = -100;
    } else if (!jumpWasHeld_) {
        jumping.lastButtonDownTime = clock_;
    }
    jumpWasHeld_ = held;

    if (grounded_) {
        velocity.y = std::min(0.0f, velocity.y) - movement.gravity * dt;
    } else {
        // Starts from movement.velocity.y because the input stage has zeroed the y passed in.
        velocity.y = movement.velocity.y - movement.gravity * dt;
        // Holding the button cancels gravity for as long as rising at take-off speed gains extraHeight.
        if (jumping.jumping && jumping.holdingJumpButton) {
            float v0 = jumpVerticalSpeed(jumping.baseHeight);
            // With take-off speed 4.47 and extraHeight 4.1, holding works for about 0.92 seconds.
            // The v0 test prevents division by zero.
            if (v0 > 0 && clock_ < jumping.lastStartTime + jumping.extraHeight / v0)
                velocity += jumping.jumpDir * movement.gravity * dt;
        }
        velocity.y = std::max(velocity.y, -movement.maxFallSpeed);
    }

    if (grounded_) {
        if (jumping.enabled && canControl && clock_ - jumping.lastButtonDownTime < kJumpGrace) {
            // Cleared before the move so that step does not push the jumping body back down.
            // isSliding would now report false, which is why tooSteep is asked directly below.
            grounded_ = false;
            jumping.jumping = true;
            jumping.lastStartTime = clock_;
            // Uses up the press, so it cannot start a second jump.
            jumping.lastButtonDownTime = -100;
            jumping.holdingJumpButton = true;
            // The amount is a share of the angle between up and the normal: 0.5 on a 60° slope
            // leans the take-off by 30°.
            jumping.jumpDir = slerpDirection(Vec3(0, 1, 0), groundNormal_,
                                             tooSteep() ? jumping.steepPerpAmount : jumping.perpAmount);
            // Removes the gravity just added, so the take-off speed is the full one for
            // baseHeight.
            velocity.y = 0;
            velocity += jumping.jumpDir * jumpVerticalSpeed(jumping.baseHeight);
        } else {
            jumping.holdingJumpButton = false;
        }
    }
    return velocity;
}

void CharacterMotorC::step(float dt) {
    // The velocity is later divided by dt, so a zero step must stop here.
    if (!body_ || dt <= 0) return;
    clock_ += dt;
    Vec3 velocity = movement.velocity;
    velocity = applyInputVelocityChange(velocity, dt);
    velocity = applyGravityAndJumping(velocity, dt);

    Vec3 before = body_->position();
    Vec3 offset = velocity * dt;
    // Pressed down onto the ground while walking so that the capsule follows slopes and steps down.
    float pushDown = std::max(body_->stepOffset(), glm::length(horizontal(offset)));
    // A push at least as long as the horizontal move can follow slopes down to 45°.
    if (grounded_) offset.y -= pushDown;

    MotorBody::MoveResult hit = body_->move(offset);
    // No contact leaves a zero normal, which the ground test below reads as being in the air.
    groundNormal_ = hit.touchedGround ? hit.groundNormal : Vec3(0.0f);

    Vec3 intendedH = horizontal(velocity);
    movement.velocity = (body_->position() - before) / dt;
    Vec3 actualH = horizontal(movement.velocity);
    // What walls took away is lost; nothing is gained sideways from sliding along them.
    float h2 = glm::dot(intendedH, intendedH);
    // Keeps the share of the intended move that was achieved, along the intended heading.
    // Intending (3, 0, 4) with x blocked gives a share of 16/25 = 0.64, so (1.92, 0, 2.56) is
    // kept.
    Vec3 keptH = h2 > 0 ? intendedH * std::clamp(glm::dot(actualH, intendedH) / h2, 0.0f, 1.0f) : Vec3(0.0f);
    movement.velocity.x = keptH.x;
    movement.velocity.z = keptH.z;
    // The body ended lower than the velocity asked for. The small margin absorbs rounding.
    if (movement.velocity.y < velocity.y - 0.001f) {
        if (movement.velocity.y < 0)
            movement.velocity.y = velocity.y; // pressed down by the slope follow, not falling faster
        else
            jumping.holdingJumpButton = false; // hit a ceiling
    }

    bool onGround = groundNormal_.y > 0.01f;
    if (grounded_ && !onGround) {
        grounded_ = false; // walked off an edge: give back the push down
        if (offset.y < 0) {
            // Limited to the distance really dropped, so the body is not lifted above where the
            // step began.
            float back = std::min(pushDown, before.y - body_->position().y);
            if (back > 0) body_->move(Vec3(0, back, 0));
        }
    } else if (!grounded_ && onGround) {
        grounded_ = true;
        jumping.jumping = false;
    }
}

} // namespace game
