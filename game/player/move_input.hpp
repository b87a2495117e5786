#pragma once
// The player's movement input: the named axes and the touch joystick together, and the shaping
// that turns them into a move direction.
#include "platform/core/types.hpp"

namespace ape {
class GameObject;
}

namespace game {

struct MoveAxes {
    float horizontal = 0;
    float vertical = 0;
};

// "Horizontal" and "Vertical" from the input model, plus the forward deflection of the touch
// joystick when it leaves moving the player to the motor (active, enabled, its vertical axis aimed
// at the player with no action of its own and a speed above 0, so that stopping the joystick stops
// this too), each clamped to -1..1: either moves the ape. While that joystick is stopped (speed 0)
// neither does. The joystick's horizontal axis turns the ape through the joystick itself.
MoveAxes readMoveAxes(const ape::GameObject& player);

// d = (h, 0, v) scaled to length min(1, |d|)²: a keyboard diagonal gives length 1, half a stick
// deflection a quarter.
inline ape::Vec3 shapeMove(float h, float v) {
    ape::Vec3 d(h, 0, v);
    float m = glm::length(d);
    if (m <= 0) return d;
    float k = m < 1 ? m : 1;
    return d / m * (k * k);
}

} // namespace game
