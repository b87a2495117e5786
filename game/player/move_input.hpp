#pragma once
// The player's movement input: the named axes and the touch joystick together, and the shaping
// that turns them into a move direction.
#include "platform/core/types.hpp"

namespace ape {
class Input;
}

namespace game {

struct MoveAxes {
    float horizontal = 0;
    float vertical = 0;
};

// "Horizontal" and "Vertical" plus the touch joystick's deflection, each clamped to -1..1, so
// that either moves the ape.
MoveAxes readMoveAxes(const ape::Input& input);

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
