/*
 * Holds the single table of registered types and the conversions and look-ups that need no
 * templates. Registration puts the address of a filled TypeInfo in the table; callers later find
 * it by name and walk from it along the base chain to reach its fields and methods. Value
 * conversions return false on a wrong kind and write a message through the error pointer, which
 * may be null. The table is shared by the whole program and takes no lock.
 */
#include "platform/core/reflect.hpp"

#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

#include <algorithm>
#include <map>

namespace ape {

namespace {
// Built on first use, because registrations run from static initialisers in other source files,
// whose order relative to this one is not fixed. std::less<> lets find look up a string_view
// without building a std::string.
std::map<std::string, TypeInfo*, std::less<>>& registry() {
    static std::map<std::string, TypeInfo*, std::less<>> r;
    return r;
}
} // namespace

namespace detail {
bool fail(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
    return false;
}
bool expectKind(const Value& v, Kind k, std::string* error) {
    if (v.kind == k) return true;
    return fail(error, std::string("expected ") + kindName(k) + ", found " + kindName(v.kind));
}
} // namespace detail

std::string TypeDesc::name() const {
    switch (kind) {
    case Kind::List:
        return "list of " + (element ? element->name() : std::string("?"));
    case Kind::Record:
        return record ? record->name : "record";
    case Kind::Behaviour:
        return behaviourType ? behaviourType->name + " reference" : "behaviour reference";
    default:
        return kindName(kind);
    }
}

// An Enum value gives its index; the name it carries is ignored.
bool FieldTraits<int>::fromValue(const Value& v, int& out, std::string* e) {
    if (v.kind == Kind::Enum) {
        out = v.i;
        return true;
    }
    if (!detail::expectKind(v, Kind::Int, e)) return false;
    out = v.i;
    return true;
}
bool FieldTraits<float>::fromValue(const Value& v, float& out, std::string* e) {
    if (v.kind == Kind::Int) {
        out = static_cast<float>(v.i);
        return true;
    }
    if (!detail::expectKind(v, Kind::Float, e)) return false;
    out = v.f;
    return true;
}

namespace {
Value named(Kind k, const std::string& name) {
    Value v;
    v.kind = k;
    v.s = name;
    return v;
}
// Accepts a plain String as well as kind k, so a bare name can stand for a sound or a clip. For
// other kinds expectKind is called just to write the message and return false.
bool fromNamed(const Value& v, Kind k, std::string& out, std::string* e) {
    if (v.kind != k && v.kind != Kind::String) return detail::expectKind(v, k, e);
    out = v.s;
    return true;
}
} // namespace

Value FieldTraits<SoundRef>::toValue(const SoundRef& x) {
    return named(Kind::Sound, x.name);
}
bool FieldTraits<SoundRef>::fromValue(const Value& v, SoundRef& out, std::string* e) {
    return fromNamed(v, Kind::Sound, out.name, e);
}
Value FieldTraits<AnimClipRef>::toValue(const AnimClipRef& x) {
    return named(Kind::AnimClip, x.name);
}
bool FieldTraits<AnimClipRef>::fromValue(const Value& v, AnimClipRef& out, std::string* e) {
    return fromNamed(v, Kind::AnimClip, out.name, e);
}
Value FieldTraits<TemplateRef>::toValue(const TemplateRef& x) {
    Value v = named(Kind::Template, x.name);
    v.tmpl = x.ptr;
    return v;
}
bool FieldTraits<TemplateRef>::fromValue(const Value& v, TemplateRef& out, std::string* e) {
    if (!detail::expectKind(v, Kind::Template, e)) return false;
    // With a resolved template the name is taken from it; otherwise the name in the value is kept
    // and the reference tests false.
    out.ptr = v.tmpl;
    out.name = v.tmpl ? v.tmpl->name : v.s;
    return true;
}
Value FieldTraits<Ref<GameObject>>::toValue(const Ref<GameObject>& x) {
    return Value::of(x.get());
}
bool FieldTraits<Ref<GameObject>>::fromValue(const Value& v, Ref<GameObject>& out, std::string* e) {
    if (!detail::expectKind(v, Kind::Object, e)) return false;
    out = Ref<GameObject>(v.obj);
    return true;
}

const FieldInfo* RecordInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // Starts at the most derived type, so a field there hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    // The pointers refer into the types' own field vectors, so adding fields to a type afterwards
    // can invalidate them.
    if (base) out = base->allFields();
    for (auto& f : fields)
        out.push_back(&f);
    return out;
}

std::vector<const MethodInfo*> TypeInfo::overloads(std::string_view n) const {
    std::vector<const MethodInfo*> out;
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == n) out.push_back(&m);
    return out;
}

bool TypeInfo::hasMethod(std::string_view n) const {
    return !overloads(n).empty();
}

const MethodInfo* TypeInfo::findMethod(std::string_view n, std::span<const Value> args) const {
    // The first overload that fits by widening is held back while the search goes on for an exact
    // one. Given one Int, an overload taking Float is remembered, but a later one taking Int is
    // returned, even from a base type. As overloads lists derived types first, the most derived of
    // several widened fits wins.
    const MethodInfo* widened = nullptr;
    for (const MethodInfo* m : overloads(n)) {
        if (m->params.size() != args.size()) continue;
        bool exact = true, fits = true;
        for (std::size_t k = 0; k < args.size(); ++k) {
            Kind want = m->params[k], got = args[k].kind;
            if (want == got) continue;
            exact = false;
            if (!(want == Kind::Float && got == Kind::Int)) fits = false;
        }
        if (exact) return m;
        if (fits && !widened) widened = m;
    }
    return widened;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    // Comparing addresses is enough, since typeOf keeps one TypeInfo per type.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const TypeInfo* TypeInfo::find(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : registry())
        out.push_back(t);
    return out;
}

void TypeInfo::add(TypeInfo& t) {
    // A second type of the same name replaces the first. The table doesn't own the TypeInfo, which
    // must outlive it.
    registry()[t.name] = &t;
}

void startReturnedRoutine(Behaviour& b, Routine&& r, std::string_view name) {
    b.start(std::move(r), name);
}

} // namespace ape
