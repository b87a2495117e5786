#pragma once
// Calls from weapon switching, the furious attack and the spawners into behaviours of libraries
// that build on this one (the player's attack component and inventory, the character brains, the
// mission manager). They are reached by registered type, field and method names so that this
// library keeps no dependency on them; each call does nothing when the behaviour is missing.
#include "platform/core/world.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace game::kit {

// The first behaviour of that registered type (or derived from it) on the object.
ape::Behaviour* find(const ape::GameObject* o, std::string_view type);
bool call(ape::Behaviour* b, std::string_view method, std::vector<ape::Value> args = {});
// Sets a reflected field; false (and a log line for a wrong value) when it cannot.
bool set(ape::Behaviour* b, std::string_view field, const ape::Value& v);
std::optional<ape::Value> get(const ape::Behaviour* b, std::string_view field);
bool hasField(const ape::Behaviour* b, std::string_view field);
// A reference field's object (an object or a behaviour's object), or null.
ape::GameObject* objectField(const ape::Behaviour* b, std::string_view field);
std::vector<ape::GameObject*> objectList(const ape::Behaviour* b, std::string_view field);
// Sets entry `index` of a list field, growing the list when it is shorter.
bool setListEntry(ape::Behaviour* b, std::string_view field, std::size_t index, const ape::Value& v);

} // namespace game::kit
