/*
 * Gets from a collider to its object, and plays the pick-up sound when the hub has a SceneSounds.
 */
#include "game/common/helpers.hpp"

#include "game/common/seams.hpp"
#include "platform/physics/collider.hpp"

namespace game {

ape::GameObject& colliderObject(ape::Collider& c) {
    return c.gameObject();
}

void playPickObjectSound(ape::GameObject* hub, const ape::Behaviour& caller) {
    if (auto* sounds = ape::seamOn<SceneSounds>(hub, caller)) sounds->PlayPickObjectSound();
}

} // namespace game
