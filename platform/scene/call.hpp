#pragma once
// Calls of methods by name on a scene object, shared by button bindings, animation events, tween
// completions and the automation runner.
#include "platform/core/object.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ape {

enum class ArgKind { None, Int, Float, String, Bool, Object };

// The arguments a binding offers; which one is passed depends on kind, or with kind None on the
// parameter the method takes (none, else the one matching its parameter's kind).
struct BoundArgs {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    std::string s;
    bool b = false;
    GameObject* obj = nullptr;
};

// Calls `method` with `args` on the first behaviour of `target` (of type `behaviourType` when not
// empty) that has an overload taking them. "SetActive"/"setActive" with a bool falls back to the
// object itself. Returns false with *error saying what was missing.
bool callOn(GameObject& target, std::string_view method, std::span<const Value> args,
            std::string_view behaviourType = {}, std::string* error = nullptr);
// The same with arguments chosen from a binding.
bool callBound(GameObject& target, std::string_view method, const BoundArgs& args,
               std::string_view behaviourType = {}, std::string* error = nullptr);
// Calls the method on every behaviour of the object that has it (messages by name); the count.
int sendBound(GameObject& target, std::string_view method, const BoundArgs& args);

} // namespace ape

APE_ENUM(ape::ArgKind, "None", "Int", "Float", "String", "Bool", "Object")
