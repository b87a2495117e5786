#pragma once
// Small steps several subsystems share: the object a contact came from, and the pick-up sound of
// the game scene's sound container.
#include "platform/core/object.hpp"

namespace ape {
class Collider;
}

namespace game {

// The object a trigger or collision contact came from.
ape::GameObject& colliderObject(ape::Collider& c);

// The pick-object sound of the sound container on the hub object; a missing container is said
// once in the log on behalf of `caller`.
void playPickObjectSound(ape::GameObject* hub, const ape::Behaviour& caller);

} // namespace game
