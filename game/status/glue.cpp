#include "game/status/glue.hpp"

namespace game {

// UI-LINK: set the Text found in the pop-up's children.
void setPopupText(ape::GameObject& /*popup*/, const std::string& /*text*/) {}

// PHYS-LINK: Rigidbody::isKinematic.
void makeKinematic(ape::GameObject& /*o*/) {}

} // namespace game
