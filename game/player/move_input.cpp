#include "game/player/move_input.hpp"

#include "platform/core/world.hpp"
#include "platform/touch/touch.hpp"

#include <algorithm>

namespace game {

MoveAxes readMoveAxes(const ape::GameObject& player) {
    ape::World& w = player.world();
    MoveAxes a{w.input().getAxis("Horizontal"), w.input().getAxis("Vertical")};
    if (ape::VirtualJoystick* j = ape::VirtualJoystick::current(w))
        if (j->enableJoystick && j->verticalAction == ape::JoystickAction::None && j->verticalSpeed > 0 &&
            j->verticalTarget.get() == &player && !j->readInputAxes)
            a.vertical += j->stick().y;
    a.horizontal = std::clamp(a.horizontal, -1.0f, 1.0f);
    a.vertical = std::clamp(a.vertical, -1.0f, 1.0f);
    return a;
}

} // namespace game
