/*
 * Resolves type, field and method names through TypeInfo at run time and applies them to
 * behaviours held by base pointer. The overloads taking an object and a type name go through find
 * and then the Behaviour overload, so a missing object, type or behaviour arrives there as null
 * and is answered with false or nothing, without a log line. Reference and list helpers are built
 * on get and set, and so share their logging.
 */
#include "platform/core/by_name.hpp"

#include "platform/log/log.hpp"

namespace ape::byname {

namespace {
// Values of other kinds, and empty references, give null.
GameObject* objectOf(const Value& v) {
    if (v.kind == Kind::Object) return v.obj;
    if (v.kind == Kind::Behaviour && v.beh) return &v.beh->gameObject();
    return nullptr;
}
} // namespace

Behaviour* find(const GameObject* o, std::string_view type) {
    if (!o) return nullptr;
    const TypeInfo* t = TypeInfo::find(type);
    return t ? o->getByType(*t) : nullptr;
}

Behaviour* findInWorld(const World& w, std::string_view type) {
    const TypeInfo* t = TypeInfo::find(type);
    return t ? w.findFirstOfType(*t) : nullptr;
}

bool call(Behaviour* b, std::string_view method, std::vector<Value> args) {
    if (!b) return false;
    // The arguments take part in the lookup, so an existing name with unsuitable arguments also
    // ends in the log line below.
    const MethodInfo* m = b->typeInfo().findMethod(method, args);
    if (!m) {
        log(b->typeInfo().name, " on ", b->gameObject().name, " has no ", method, " taking these arguments");
        return false;
    }
    m->call(*b, args);
    return true;
}

bool call(const GameObject* o, std::string_view type, std::string_view method, std::vector<Value> args) {
    return call(find(o, type), method, std::move(args));
}

namespace {
// A field asked for by name that the type does not have is a misspelling worth a line.
const FieldInfo* fieldOrLog(const Behaviour& b, std::string_view field) {
    const FieldInfo* f = b.typeInfo().field(field);
    if (!f) log(b.typeInfo().name, " on ", b.gameObject().name, " has no field ", field);
    return f;
}
} // namespace

bool set(Behaviour* b, std::string_view field, const Value& v) {
    if (!b) return false;
    const FieldInfo* f = fieldOrLog(*b, field);
    if (!f) return false;
    std::string error;
    // The setter takes an untyped pointer and expects the Behaviour address, as
    // Instantiator::finish also passes. A pointer to another base could differ.
    if (!f->set(static_cast<void*>(b), v, &error)) {
        log(b->typeInfo().name, ".", field, " on ", b->gameObject().name, ": ", error);
        return false;
    }
    return true;
}

bool set(const GameObject* o, std::string_view type, std::string_view field, const Value& v) {
    return set(find(o, type), field, v);
}

std::optional<Value> get(const Behaviour* b, std::string_view field) {
    if (!b) return std::nullopt;
    const FieldInfo* f = fieldOrLog(*b, field);
    if (!f) return std::nullopt;
    return f->get(static_cast<const void*>(b));
}

std::optional<Value> get(const GameObject* o, std::string_view type, std::string_view field) {
    return get(find(o, type), field);
}

// Unlike get, this asks quietly, so it suits probing for a field that may be absent.
bool hasField(const Behaviour* b, std::string_view field) {
    return b && b->typeInfo().field(field);
}

GameObject* objectField(const Behaviour* b, std::string_view field) {
    auto v = get(b, field);
    return v ? objectOf(*v) : nullptr;
}

// Entries that refer to nothing stay in the result as null, so positions match those in the field.
std::vector<GameObject*> objectList(const Behaviour* b, std::string_view field) {
    std::vector<GameObject*> out;
    auto v = get(b, field);
    if (!v) return out;
    for (auto& item : v->items)
        out.push_back(objectOf(item));
    return out;
}

bool setListEntry(Behaviour* b, std::string_view field, std::size_t index, const Value& v) {
    auto list = get(b, field);
    if (!list || list->kind != Kind::List) return false;
    // New slots are all filled with v: writing index 4 of a two-entry list sets entries 2, 3 and
    // 4.
    if (list->items.size() <= index) list->items.resize(index + 1, v);
    list->items[index] = v;
    // The edits so far were to a copy; this writes the whole list back.
    return set(b, field, *list);
}

} // namespace ape::byname
