#include "game/player/move_input.hpp"

#include "platform/input/input.hpp"

#include <algorithm>

namespace game {

namespace {
float joystickAxis(const ape::Input&, bool) {
    // TOUCH-LINK: the touch joystick's deflection joins here once the touch facility is in.
    return 0;
}
} // namespace

MoveAxes readMoveAxes(const ape::Input& input) {
    MoveAxes a;
    a.horizontal = std::clamp(input.getAxis("Horizontal") + joystickAxis(input, true), -1.0f, 1.0f);
    a.vertical = std::clamp(input.getAxis("Vertical") + joystickAxis(input, false), -1.0f, 1.0f);
    return a;
}

} // namespace game
