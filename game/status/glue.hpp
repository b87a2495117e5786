#pragma once
// The few places combat touches the engine's UI and physics.
#include "platform/core/world.hpp"

#include <string>

namespace game {

// Puts a hit's result on a damage pop-up's text element.
void setPopupText(ape::GameObject& popup, const std::string& text);
// Makes the object's rigid body kinematic, if it has one.
void makeKinematic(ape::GameObject& o);

} // namespace game
