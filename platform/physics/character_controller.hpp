#pragma once
// The character controller: an upright capsule moved by code. move() sweeps it through the solid
// colliders, sliding along what it touches, climbing steps up to stepOffset and slopes up to
// slopeLimit, and reports what it touched. It is a collider itself: triggers see it enter and
// leave, and dynamic rigid bodies are pushed away by it. Setting the object's position from code
// moves the capsule there (at the next move or step).
#include "platform/physics/collider.hpp"

namespace ape {

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
constexpr bool hasFlag(CollisionFlags flags, CollisionFlags bit) {
    return (flags & bit) != CollisionFlags::None;
}

class CharacterController : public Collider {
    APE_TYPE(CharacterController)
  public:
    // `center` (from Collider) places the capsule's middle in the object's frame.
    float height = 2.0f; // total, end caps included
    float radius = 0.5f;
    float slopeLimit = 45.0f; // steepest walkable slope, degrees
    float stepOffset = 0.3f;  // tallest step climbed without a jump
    float skinWidth = 0.02f;  // gap kept between the capsule and what it touches
    float minMoveDistance = 0.0f;

    // Moves by a world-space displacement (usually velocity × frame time).
    CollisionFlags move(Vec3 motion);
    // Moves horizontally at `speed` (units per second, y ignored) with gravity; true when grounded.
    bool simpleMove(Vec3 speed);

    bool isGrounded() const { return hasFlag(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }
    // The displacement of the last move divided by that frame's time.
    Vec3 velocity() const { return velocity_; }

    ColliderDebugShape::Type shapeType() const override { return ColliderDebugShape::Type::Capsule; }

  protected:
    void describeShape(Vec3& s, std::uint32_t&) const override { s = Vec3(radius, height, 0); }
    bool isCharacter() const override { return true; }

  private:
    friend struct PhysicsWorld::Impl;
    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0.0f};
    float fallSpeed_ = 0; // simpleMove's vertical speed
};

} // namespace ape
