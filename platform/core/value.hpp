#pragma once
// Value: a dynamically typed field or argument value, used by scene files, the automation runner,
// button bindings, delayed calls and messages by name.
#include "platform/core/types.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace ape {

class GameObject;
class Behaviour;
struct Template;

enum class Kind : std::uint8_t {
    None,
    Bool,
    Int,
    Float,
    String,
    Vec3,
    Quat,
    Colour,
    Enum,
    Object,
    Behaviour,
    Template,
    Sound,
    AnimClip,
    Record,
    List,
};
const char* kindName(Kind k);

class Value {
  public:
    Kind kind = Kind::None;
    bool b = false;
    int i = 0; // Int, Enum
    float f = 0;
    std::string s; // String, enum name, sound or clip name, template name
    Vec4 v{0.0f};  // Vec3 (xyz), Quat (xyzw), Colour (rgba)
    GameObject* obj = nullptr;
    Behaviour* beh = nullptr;
    const Template* tmpl = nullptr;
    std::string ref;               // an unresolved object or behaviour reference ("#id", "/a/b" or "a/b")
    std::vector<Value> items;      // List elements; Record field values
    std::vector<std::string> keys; // Record field names, parallel to items

    Value() = default;
    static Value none() { return {}; }
    static Value of(bool x);
    static Value of(int x);
    static Value of(float x);
    static Value of(double x) { return of(static_cast<float>(x)); }
    static Value of(const char* x) { return of(std::string(x)); }
    static Value of(std::string x);
    static Value of(Vec3 x);
    static Value of(Quat x);
    static Value of(Colour x);
    static Value of(GameObject* x);
    static Value ofEnum(int x, std::string name = {});
    static Value list(std::vector<Value> items);
    static Value record(std::vector<std::string> keys, std::vector<Value> items);
    static Value objectRef(std::string ref);

    Vec3 vec3() const { return {v.x, v.y, v.z}; }
    Quat quat() const { return Quat(v.w, v.x, v.y, v.z); }
    Colour colour() const { return {v.x, v.y, v.z, v.w}; }
    const Value* field(std::string_view key) const;

    // A readable form for dumps and failure messages: 3, 1.5, "text", (1,2,3), [1,2], {a: 1}.
    std::string toString() const;
};

} // namespace ape
