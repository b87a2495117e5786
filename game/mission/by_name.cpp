/*
 * Reaches behaviours through the reflection data: a type name picks the behaviour on an object,
 * then a method or field name picks the member. The overloads that take an object run find first
 * and hand on its result, so a null object or unknown type becomes a null behaviour, answered with
 * false or an empty optional.
 */
#include "game/mission/by_name.hpp"

#include "platform/core/reflect.hpp"
#include "platform/log/log.hpp"

#include <vector>

namespace game::byname {

namespace {
const ape::FieldInfo* fieldOf(const ape::Behaviour& b, std::string_view name) {
    for (const ape::FieldInfo* f : b.typeInfo().allFields())
        if (f->name == name) return f;
    return nullptr;
}
} // namespace

ape::Behaviour* find(const ape::GameObject* o, std::string_view type) {
    if (!o) return nullptr;
    const ape::TypeInfo* t = ape::TypeInfo::find(type);
    if (!t) return nullptr;
    for (auto& b : o->behaviours())
        if (b->typeInfo().isA(*t)) return b.get();
    return nullptr;
}

bool call(ape::Behaviour* b, std::string_view method, std::initializer_list<ape::Value> args) {
    if (!b) return false;
    std::vector<ape::Value> a(args);
    // The arguments take part in the lookup along with the name, because one name may be
    // registered with several signatures.
    const ape::MethodInfo* m = b->typeInfo().findMethod(method, a);
    if (!m) return false;
    m->call(*b, a);
    return true;
}

bool call(const ape::GameObject* o, std::string_view type, std::string_view method,
          std::initializer_list<ape::Value> args) {
    return call(find(o, type), method, args);
}

bool set(ape::Behaviour* b, std::string_view field, const ape::Value& v) {
    if (!b) return false;
    const ape::FieldInfo* f = fieldOf(*b, field);
    if (!f) return false;
    std::string error;
    // A refused value leaves a log line with type, field and object; a missing behaviour or field
    // returns false silently.
    if (!f->set(static_cast<void*>(b), v, &error)) {
        ape::log(b->typeInfo().name, ".", field, " on ", b->gameObject().name, ": ", error);
        return false;
    }
    return true;
}

bool set(const ape::GameObject* o, std::string_view type, std::string_view field, const ape::Value& v) {
    return set(find(o, type), field, v);
}

std::optional<ape::Value> get(const ape::Behaviour* b, std::string_view field) {
    if (!b) return std::nullopt;
    const ape::FieldInfo* f = fieldOf(*b, field);
    if (!f) return std::nullopt;
    return f->get(static_cast<const void*>(b));
}

std::optional<ape::Value> get(const ape::GameObject* o, std::string_view type, std::string_view field) {
    return get(find(o, type), field);
}

} // namespace game::byname
