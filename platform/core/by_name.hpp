#pragma once
// Reaching a behaviour by its registered type, method and field names, for tools and tests that
// know a type only by name. Game code never uses it: subsystems reach each other through typed
// seams (platform/core/seam.hpp), and the layering check refuses this header under game/.
#include "platform/core/world.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace ape::byname {

// The first behaviour of that registered type (or one derived from it) on the object.
Behaviour* find(const GameObject* o, std::string_view type);
// The first such behaviour on an active object of the scene.
Behaviour* findInWorld(const World& w, std::string_view type);
// Calls the method; false when the behaviour or the method is missing. A behaviour that is there
// but has no overload taking these arguments is a mismatch worth a log line.
bool call(Behaviour* b, std::string_view method, std::vector<Value> args = {});
bool call(const GameObject* o, std::string_view type, std::string_view method, std::vector<Value> args = {});
// Sets a reflected field; false when it cannot, with a log line for a field the type does not
// have or a value of the wrong kind.
bool set(Behaviour* b, std::string_view field, const Value& v);
bool set(const GameObject* o, std::string_view type, std::string_view field, const Value& v);
// The field's value; nothing (and a log line) for a field the type does not have.
std::optional<Value> get(const Behaviour* b, std::string_view field);
std::optional<Value> get(const GameObject* o, std::string_view type, std::string_view field);
bool hasField(const Behaviour* b, std::string_view field);
// A reference field's object (an object, or a behaviour's object), or null.
GameObject* objectField(const Behaviour* b, std::string_view field);
std::vector<GameObject*> objectList(const Behaviour* b, std::string_view field);
// Sets entry `index` of a list field, growing the list when it is shorter.
bool setListEntry(Behaviour* b, std::string_view field, std::size_t index, const Value& v);

} // namespace ape::byname
