#pragma once
// The physics layer's capsule character controller as the motor's body.
#include "game/player/motor_body.hpp"

#include <memory>

namespace ape {
class CharacterController;
}

namespace game {

std::unique_ptr<MotorBody> makeControllerBody(ape::CharacterController& cc);

} // namespace game
