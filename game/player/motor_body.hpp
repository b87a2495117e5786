#pragma once
// What the character motor needs of the capsule it moves. The physics layer's character controller
// is adapted to this on the player object; tests give the motor a simple ground instead.
#include "platform/core/types.hpp"

namespace game {

class MotorBody {
  public:
    enum Flags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
    struct MoveResult {
        unsigned flags = None;
        bool touchedGround = false; // some contact had an upward-facing normal
        ape::Vec3 groundNormal{0, 1, 0};
    };

    virtual ~MotorBody() = default;
    virtual ape::Vec3 position() const = 0;
    // Moves by `motion`, sliding along whatever it meets.
    virtual MoveResult move(ape::Vec3 motion) = 0;
    // The flags of the last move, whoever made it.
    virtual unsigned collisionFlags() const = 0;
    // Steepest slope (degrees) the capsule can stand on, and the height it steps up unaided.
    virtual float slopeLimit() const { return 45.0f; }
    virtual float stepOffset() const { return 0.3f; }
};

} // namespace game
