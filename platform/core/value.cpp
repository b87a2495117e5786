/*
 * Builds tagged values and turns them into text. The factories set the kind and just the members
 * that kind uses, leaving the rest at their defaults, so a reader must look at kind before
 * touching a member. Records keep names and values in two parallel lists. Object and behaviour
 * pointers are raw and not owned, so what they point to must still exist when the value is
 * printed.
 */
#include "platform/core/value.hpp"

#include "platform/core/object.hpp"

#include <sstream>

namespace ape {

const char* kindName(Kind k) {
    switch (k) {
    case Kind::None:
        return "nothing";
    case Kind::Bool:
        return "bool";
    case Kind::Int:
        return "int";
    case Kind::Float:
        return "float";
    case Kind::String:
        return "string";
    case Kind::Vec3:
        return "vector";
    case Kind::Quat:
        return "quaternion";
    case Kind::Colour:
        return "colour";
    case Kind::Enum:
        return "enumeration";
    case Kind::Object:
        return "object reference";
    case Kind::Behaviour:
        return "behaviour reference";
    case Kind::Template:
        return "template";
    case Kind::Sound:
        return "sound clip";
    case Kind::AnimClip:
        return "animation clip";
    case Kind::Record:
        return "record";
    case Kind::List:
        return "list";
    }
    // Reached by a number outside the enumeration, or by a new Kind that has no case above.
    return "?";
}

Value Value::of(bool x) {
    Value v;
    v.kind = Kind::Bool;
    v.b = x;
    return v;
}
Value Value::of(int x) {
    Value v;
    v.kind = Kind::Int;
    v.i = x;
    return v;
}
Value Value::of(float x) {
    Value v;
    v.kind = Kind::Float;
    v.f = x;
    return v;
}
Value Value::of(std::string x) {
    Value v;
    v.kind = Kind::String;
    v.s = std::move(x);
    return v;
}
Value Value::of(Vec3 x) {
    Value v;
    v.kind = Kind::Vec3;
    v.v = Vec4(x, 0);
    return v;
}
Value Value::of(Quat x) {
    Value v;
    v.kind = Kind::Quat;
    // Stored with w last, while the Quat constructor takes w first; quat() swaps the order back.
    v.v = Vec4(x.x, x.y, x.z, x.w);
    return v;
}
Value Value::of(Colour x) {
    Value v;
    v.kind = Kind::Colour;
    v.v = Vec4(x.r, x.g, x.b, x.a);
    return v;
}
Value Value::of(GameObject* x) {
    Value v;
    v.kind = Kind::Object;
    v.obj = x;
    return v;
}
// With an empty name, toString() falls back to the number.
Value Value::ofEnum(int x, std::string name) {
    Value v;
    v.kind = Kind::Enum;
    v.i = x;
    v.s = std::move(name);
    return v;
}
Value Value::list(std::vector<Value> items) {
    Value v;
    v.kind = Kind::List;
    v.items = std::move(items);
    return v;
}
// Both lists must have the same length, since field() and toString() use a position in one to
// index the other.
Value Value::record(std::vector<std::string> keys, std::vector<Value> items) {
    Value v;
    v.kind = Kind::Record;
    v.keys = std::move(keys);
    v.items = std::move(items);
    return v;
}
// obj stays null, which marks the reference as unresolved; toString() then prints the text itself.
Value Value::objectRef(std::string ref) {
    Value v;
    v.kind = Kind::Object;
    v.ref = std::move(ref);
    return v;
}

// With duplicate keys the first one wins. The result points into items, so it dangles once that
// list is changed.
const Value* Value::field(std::string_view key) const {
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (keys[k] == key) return &items[k];
    return nullptr;
}

std::string Value::toString() const {
    std::ostringstream os;
    switch (kind) {
    case Kind::None:
        os << "null";
        break;
    case Kind::Bool:
        os << (b ? "true" : "false");
        break;
    case Kind::Int:
        os << i;
        break;
    case Kind::Float:
        // The stream's default precision keeps six significant digits, so 1234567 prints as
        // 1.23457e+06.
        os << f;
        break;
    case Kind::String:
        os << '"' << s << '"';
        break;
    case Kind::Vec3:
        os << '(' << v.x << ',' << v.y << ',' << v.z << ')';
        break;
    case Kind::Quat:
    case Kind::Colour:
        os << '(' << v.x << ',' << v.y << ',' << v.z << ',' << v.w << ')';
        break;
    case Kind::Enum:
        if (!s.empty())
            os << s;
        else
            os << i;
        break;
    case Kind::Object:
        if (obj)
            os << obj->path();
        else if (!ref.empty())
            os << ref;
        else
            os << "null";
        break;
    case Kind::Behaviour:
        if (beh)
            os << beh->gameObject().path() << '>' << beh->typeInfo().name;
        else
            os << "null";
        break;
    case Kind::Template:
    case Kind::Sound:
    case Kind::AnimClip:
        os << (s.empty() ? "null" : s);
        break;
    case Kind::Record:
        os << '{';
        // Nested values recurse: a record with a = 1 and b = [1,2] prints as {a: 1, b: [1,2]}.
        for (std::size_t k = 0; k < items.size(); ++k)
            os << (k ? ", " : "") << keys[k] << ": " << items[k].toString();
        os << '}';
        break;
    case Kind::List:
        os << '[';
        for (std::size_t k = 0; k < items.size(); ++k)
            os << (k ? "," : "") << items[k].toString();
        os << ']';
        break;
    }
    return os.str();
}

} // namespace ape
