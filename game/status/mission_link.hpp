#pragma once
// The calls from combat into the mission manager, kept in one place.
#include "platform/core/world.hpp"

#include <optional>
#include <string>

namespace game::mission_link {

// The scene's mission manager (first one found), or null.
ape::Behaviour* find(ape::World& world);
void gameOver(ape::Behaviour* manager);
void gameOver(ape::Behaviour* manager, const std::string& reason);
void targetKilled(ape::Behaviour* manager, const std::string& name);
// The running mission's number, when there is a manager to ask.
std::optional<int> questId(ape::Behaviour* manager);

} // namespace game::mission_link
