#pragma once
// Calls into behaviours of other subsystems by their registered type, method and field names.
// Used where the class lives in a library this one must not depend on (or is not written yet):
// the call works as soon as a behaviour of that name is registered, and does nothing otherwise.
#include "platform/core/object.hpp"
#include "platform/core/value.hpp"

#include <initializer_list>
#include <optional>
#include <string_view>

namespace game::byname {

// The first behaviour of that registered type (or a type derived from it) on the object.
ape::Behaviour* find(const ape::GameObject* o, std::string_view type);
// Calls the method on that behaviour; false when the object, type or method is missing.
bool call(const ape::GameObject* o, std::string_view type, std::string_view method,
          std::initializer_list<ape::Value> args = {});
bool call(ape::Behaviour* b, std::string_view method, std::initializer_list<ape::Value> args = {});
// Sets or reads a reflected field; a value of the wrong kind is logged and not set.
bool set(const ape::GameObject* o, std::string_view type, std::string_view field, const ape::Value& v);
bool set(ape::Behaviour* b, std::string_view field, const ape::Value& v);
std::optional<ape::Value> get(const ape::GameObject* o, std::string_view type, std::string_view field);
std::optional<ape::Value> get(const ape::Behaviour* b, std::string_view field);

} // namespace game::byname
