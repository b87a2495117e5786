/*
 * Adds the touch stick's forward deflection to the named axes and keeps no state between calls, so
 * the motor and the animation driver work from the same movement.
 */
#include "game/player/move_input.hpp"

#include "platform/core/world.hpp"
#include "platform/touch/touch.hpp"

#include <algorithm>

namespace game {

MoveAxes readMoveAxes(const ape::GameObject& player) {
    ape::World& w = player.world();
    MoveAxes a{w.input().getAxis("Horizontal"), w.input().getAxis("Vertical")};
    if (ape::VirtualJoystick* j = ape::VirtualJoystick::current(w))
        if (j->enableJoystick && j->verticalAction == ape::JoystickAction::None &&
            j->verticalTarget.get() == &player && !j->readInputAxes) {
            // A stopped joystick (drinking, picking up) holds the ape still, keys and all.
            if (j->verticalSpeed <= 0) return {};
            a.vertical += j->stick().y;
        }
    // Keys and stick together can exceed the range: 1 from the key plus 0.5 from the stick is 1.5,
    // cut to 1.
    a.horizontal = std::clamp(a.horizontal, -1.0f, 1.0f);
    a.vertical = std::clamp(a.vertical, -1.0f, 1.0f);
    return a;
}

} // namespace game
