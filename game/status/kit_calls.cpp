/*
 * Reaches behaviours through the reflection registry: find picks one by type name, and the other
 * functions take that pointer with a method or field name and pass data as ape::Value. A null
 * behaviour yields false, nullopt, null or an empty list, so the result of find can be passed on
 * unchecked. An unknown field name fails silently, whereas an unmatched method or a rejected value
 * is logged.
 */
#include "game/status/kit_calls.hpp"

#include "platform/log/log.hpp"

namespace game::kit {

namespace {
const ape::FieldInfo* fieldOf(const ape::Behaviour& b, std::string_view name) {
    for (const ape::FieldInfo* f : b.typeInfo().allFields())
        if (f->name == name) return f;
    return nullptr;
}
ape::GameObject* objectOf(const ape::Value& v) {
    if (v.kind == ape::Kind::Object) return v.obj;
    if (v.kind == ape::Kind::Behaviour && v.beh) return &v.beh->gameObject();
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

bool call(ape::Behaviour* b, std::string_view method, std::vector<ape::Value> args) {
    if (!b) return false;
    // The arguments take part in the lookup, so a right name with unsuitable arguments also ends
    // in the log line.
    const ape::MethodInfo* m = b->typeInfo().findMethod(method, args);
    if (!m) {
        ape::log(b->typeInfo().name, " on ", b->gameObject().name, " has no ", method,
                 " taking these arguments");
        return false;
    }
    m->call(*b, args);
    return true;
}

bool set(ape::Behaviour* b, std::string_view field, const ape::Value& v) {
    if (!b) return false;
    const ape::FieldInfo* f = fieldOf(*b, field);
    if (!f) return false;
    std::string error;
    if (!f->set(static_cast<void*>(b), v, &error)) {
        ape::log(b->typeInfo().name, ".", field, " on ", b->gameObject().name, ": ", error);
        return false;
    }
    return true;
}

std::optional<ape::Value> get(const ape::Behaviour* b, std::string_view field) {
    if (!b) return std::nullopt;
    const ape::FieldInfo* f = fieldOf(*b, field);
    if (!f) return std::nullopt;
    return f->get(static_cast<const void*>(b));
}

bool hasField(const ape::Behaviour* b, std::string_view field) {
    return b && fieldOf(*b, field);
}

ape::GameObject* objectField(const ape::Behaviour* b, std::string_view field) {
    auto v = get(b, field);
    return v ? objectOf(*v) : nullptr;
}

std::vector<ape::GameObject*> objectList(const ape::Behaviour* b, std::string_view field) {
    std::vector<ape::GameObject*> out;
    auto v = get(b, field);
    if (!v) return out;
    // Entries that hold no object are kept as null, so positions match those in the field and
    // callers must check each one.
    for (auto& item : v->items)
        out.push_back(objectOf(item));
    return out;
}

bool setListEntry(ape::Behaviour* b, std::string_view field, std::size_t index, const ape::Value& v) {
    auto list = get(b, field);
    if (!list || list->kind != ape::Kind::List) return false;
    // Growing fills the gap with v too: setting index 4 of a two-entry list puts v at 2, 3 and 4.
    if (list->items.size() <= index) list->items.resize(index + 1, v);
    list->items[index] = v;
    return set(b, field, *list);
}

} // namespace game::kit
