#pragma once
// The character motor: turns a desired move direction and a jump button into capsule moves, with
// ground and air acceleration, gravity, a jump that rises higher while the button is held, and
// sliding down slopes too steep to stand on. It moves its body once per physics step.
#include "game/player/motor_body.hpp"
#include "platform/core/world.hpp"

#include <memory>
#include <vector>

namespace game {

// A piecewise-linear curve through (time, value) keys, sorted by time; flat beyond the ends.
struct MotorCurveKey {
    float time = 0;
    float value = 0;
    static void reflect(ape::RecordBuilder<MotorCurveKey>& r);
};
float evaluateCurve(const std::vector<MotorCurveKey>& keys, float t);

struct CharacterMotorMovement {
    float maxForwardSpeed = 6;
    float maxSidewaysSpeed = 6;
    float maxBackwardsSpeed = 6;
    // Speed factor by the angle (degrees) the move climbs: full speed downhill and on the flat,
    // none straight up.
    std::vector<MotorCurveKey> slopeSpeedMultiplier{{-90, 1}, {0, 1}, {90, 0}};
    float maxGroundAcceleration = 30;
    float maxAirAcceleration = 20;
    float gravity = 10;
    float maxFallSpeed = 20;
    // Runtime: the velocity of the last step.
    ape::Vec3 velocity{0.0f};
    static void reflect(ape::RecordBuilder<CharacterMotorMovement>& r);
};

struct CharacterMotorJumping {
    bool enabled = true;
    float baseHeight = 1;
    float extraHeight = 4.1f;
    // How much the take-off leans along the ground normal, on walkable and on steep ground.
    float perpAmount = 0;
    float steepPerpAmount = 0.5f;
    // Runtime.
    bool jumping = false;
    bool holdingJumpButton = false;
    double lastStartTime = 0;
    double lastButtonDownTime = -100;
    ape::Vec3 jumpDir{0, 1, 0};
    static void reflect(ape::RecordBuilder<CharacterMotorJumping>& r);
};

struct CharacterMotorSliding {
    bool enabled = true;
    float slidingSpeed = 15;
    float sidewaysControl = 1;
    float speedControl = 0.4f;
    static void reflect(ape::RecordBuilder<CharacterMotorSliding>& r);
};

class CharacterMotorC : public ape::Behaviour {
    APE_TYPE(CharacterMotorC)
  public:
    static constexpr float kJumpGrace = 0.2f; // a press this long before landing still jumps

    bool canControl = true;
    // World space, length 0 to 1.
    ape::Vec3 inputMoveDirection{0.0f};
    bool inputJump = false;
    CharacterMotorMovement movement;
    CharacterMotorJumping jumping;
    CharacterMotorSliding sliding;

    // √(2·h·gravity): the take-off speed that reaches height h.
    float jumpVerticalSpeed(float height) const;
    bool isGrounded() const { return grounded_; }
    bool isJumping() const { return jumping.jumping; }
    bool isSliding() const;
    // The last move touched ground below.
    bool touchedGroundBelow() const { return (collisionFlags() & MotorBody::Below) != 0; }
    unsigned collisionFlags() const { return body_ ? body_->collisionFlags() : MotorBody::None; }
    ape::Vec3 groundNormal() const { return groundNormal_; }

    // The body is found on the own object at creation; tests and adapters may set it.
    void setBody(MotorBody* body) { body_ = body; }
    MotorBody* body() const { return body_; }
    // Moves the body directly, outside the motor's own step (knock-back).
    void moveBody(ape::Vec3 motion);

    // One physics step; the motor system calls it.
    void step(float dt);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    ape::Vec3 applyInputVelocityChange(ape::Vec3 velocity, float dt);
    ape::Vec3 applyGravityAndJumping(ape::Vec3 velocity, float dt);
    ape::Vec3 desiredHorizontalVelocity(ape::Vec3 input) const;
    float maxSpeedInDirection(ape::Vec3 localDirection) const;
    bool tooSteep() const;

    MotorBody* body_ = nullptr;
    std::unique_ptr<MotorBody> ownBody_;
    bool grounded_ = true;
    ape::Vec3 groundNormal_{0, 1, 0};
    bool jumpWasHeld_ = false;
    double clock_ = 0; // seconds of physics steps taken
};

} // namespace game
