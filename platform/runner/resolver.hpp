#pragma once
// What a script's references name in the scene: objects and behaviours by path, name, tag or type
// and through reference fields (docs/script-language.md, "References"); REF.FIELD with paths into
// records and lists; and a token read as a value of a field's type, references resolved.
#include "platform/core/world.hpp"

#include <string>

namespace ape::script {

struct Target {
    GameObject* object = nullptr;
    Behaviour* behaviour = nullptr; // when the reference names a behaviour
};

// A field a script names, read out whole; `value` is the part its path names, inside `root`.
struct FieldSpot {
    Behaviour* behaviour = nullptr;
    const FieldInfo* field = nullptr;
    Value root;
    Value* value = nullptr;
    const TypeDesc* type = nullptr;
};

class Resolver {
  public:
    explicit Resolver(World& world) : world_(world) {}
    bool resolve(const std::string& ref, Target& out, std::string* error) const;
    // REF.FIELD[i].sub: the longest reference that names a behaviour with that field.
    bool findField(const std::string& refAndPath, FieldSpot& spot, std::string* error) const;
    // A script token as a value of this type, with references resolved in the scene.
    bool parseValue(const std::string& text, bool quoted, const TypeDesc& type, Value& out,
                    std::string* error) const;

  private:
    World& world_;
};

} // namespace ape::script
