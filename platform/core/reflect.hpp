/*
 * Turns member pointers known at compile time into run-time tables that read, set and call members
 * through Value. APE_REGISTER runs registerType during static initialisation; it gives a
 * TypeBuilder to the build function, which stores type-erased closures in the TypeInfo that typeOf
 * holds for the class. FieldTraits supplies the descriptor and both conversions for a field type,
 * recursing through lists and records, while ArgTraits unpacks method arguments. Field conversions
 * report failure by returning false, but method calls check nothing themselves and rely on
 * findMethod having matched the arguments first.
 */
#pragma once
// The type registry: each behaviour type declares, once and next to its class, its name, its public
// fields and its methods callable by name. Scene files, the automation runner, button bindings,
// animation events, delayed calls and messages all go through it.
#include "platform/core/ref.hpp"
#include "platform/core/value.hpp"

#include <concepts>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ape {

// Incomplete types are enough here: the templates that need the full definitions look at them only
// when instantiated.
class Behaviour;
class GameObject;
class Routine;
struct TypeInfo;
struct RecordInfo;

// What a field holds, recursively for lists.
struct TypeDesc {
    Kind kind = Kind::None;
    // Which of these pointers is set depends on kind; the others stay null. FieldTraits points
    // them at function-local statics, so a descriptor can be copied and kept without owning
    // anything.
    const TypeDesc* element = nullptr;                   // List
    const RecordInfo* record = nullptr;                  // Record
    const std::vector<std::string>* enumNames = nullptr; // Enum
    const TypeInfo* behaviourType = nullptr;             // Behaviour: the type referred to
    Behaviour* (*findOn)(GameObject&) = nullptr;         // Behaviour: that type's behaviour on an object
    std::string name() const;
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    // The untyped pointer must match the builder that made the field: a Behaviour* for a field of
    // a TypeInfo, the record's own address for a field of a RecordInfo. Passing a pointer to the
    // derived class instead of its Behaviour part would make the casts inside wrong wherever the
    // two addresses differ.
    std::function<Value(const void*)> get;
    // Sets from a resolved value; false with *error saying what was wrong with the value.
    std::function<bool(void*, const Value&, std::string*)> set;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view n) const;
};

struct MethodInfo {
    std::string name;
    std::vector<Kind> params; // each Int, Float, String, Bool, Vec3 or Object
    // Checks neither the number nor the kinds of the arguments, nor that the behaviour is of the
    // declaring type. Choose the method with findMethod on the behaviour's own typeInfo() before
    // calling.
    std::function<void(Behaviour&, std::span<const Value>)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Behaviour>()> create; // empty for abstract types
    // Holds what this type declares itself; inherited members are reached through base, so use
    // field() or allFields() to see them too.
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* field(std::string_view n) const;
    std::vector<const FieldInfo*> allFields() const; // base fields first
    bool hasMethod(std::string_view n) const;
    // The overload of that name whose parameters take these arguments: exact kinds first, then
    // with Int widened to Float. Null when none fits.
    const MethodInfo* findMethod(std::string_view n, std::span<const Value> args) const;
    std::vector<const MethodInfo*> overloads(std::string_view n) const;
    bool isA(const TypeInfo& other) const;

    static const TypeInfo* find(std::string_view name);
    static std::vector<const TypeInfo*> all();
    static void add(TypeInfo& t);
};

// Per-type storage, filled by registration.
template <class T> TypeInfo& typeOf() {
    // One object per T, created on first use, so its address serves as the type's identity and can
    // be taken before T is registered. Until registration has run, the name and lists are empty.
    static TypeInfo info;
    return info;
}

// Enumerations usable as fields declare their names (values 0, 1, 2, ...) with APE_ENUM.
template <class E> struct EnumNames;
// An enumeration without APE_ENUM fails this test, finds no FieldTraits and so can't be compiled
// as a field.
template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::names();
};

// Records (nested structs in fields) declare `static void reflect(ape::RecordBuilder<R>&)`.
template <class R> class RecordBuilder;
template <class R>
concept ReflectedRecord = requires(RecordBuilder<R>& b) {
    R::reflect(b);
};

// A reference to an object template.
struct TemplateRef {
    // Equality and the bool test look at ptr alone. Two references with a null ptr are equal even
    // when their names differ.
    const Template* ptr = nullptr;
    std::string name;
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const TemplateRef& o) const { return ptr == o.ptr; }
};

// Left undefined, so that registering a field of an unsupported type stops at compile time.
template <class T> struct FieldTraits;

namespace detail {
template <class T> const TypeDesc* makeDesc(TypeDesc d) {
    // T serves as the key to the storage: the first call for a T fixes its descriptor, and later
    // calls return the same address and ignore d. Each T must therefore be passed equal contents
    // every time.
    static const TypeDesc desc = d;
    return &desc;
}
bool fail(std::string* error, std::string msg);
bool expectKind(const Value& v, Kind k, std::string* error);
// The Ref<B> traits take this function's address, which gives findOn a lookup for the exact type
// behind one plain signature.
template <class T> Behaviour* findBehaviourOn(GameObject& o);
} // namespace detail

// MEMBER and MAKE are expressions pasted into the bodies, so they must use the parameter names v
// and x as spelled here.
#define APE_SIMPLE_FIELD(T, K, MEMBER, MAKE)                                                                 \
    template <> struct FieldTraits<T> {                                                                      \
        static const TypeDesc* desc() { return detail::makeDesc<T>({K}); }                                   \
        static Value toValue(const T& x) { return MAKE; }                                                    \
        static bool fromValue(const Value& v, T& out, std::string* e) {                                      \
            if (!detail::expectKind(v, K, e)) return false;                                                  \
            out = MEMBER;                                                                                    \
            return true;                                                                                     \
        }                                                                                                    \
    };
APE_SIMPLE_FIELD(bool, Kind::Bool, v.b, Value::of(x))
APE_SIMPLE_FIELD(std::string, Kind::String, v.s, Value::of(x))
APE_SIMPLE_FIELD(Vec3, Kind::Vec3, v.vec3(), Value::of(x))
APE_SIMPLE_FIELD(Quat, Kind::Quat, v.quat(), Value::of(x))
APE_SIMPLE_FIELD(Colour, Kind::Colour, v.colour(), Value::of(x))
#undef APE_SIMPLE_FIELD

template <> struct FieldTraits<int> {
    static const TypeDesc* desc() { return detail::makeDesc<int>({Kind::Int}); }
    static Value toValue(int x) { return Value::of(x); }
    static bool fromValue(const Value& v, int& out, std::string* e);
};
template <> struct FieldTraits<float> {
    static const TypeDesc* desc() { return detail::makeDesc<float>({Kind::Float}); }
    static Value toValue(float x) { return Value::of(x); }
    static bool fromValue(const Value& v, float& out, std::string* e); // takes Int too
};
template <> struct FieldTraits<SoundRef> {
    static const TypeDesc* desc() { return detail::makeDesc<SoundRef>({Kind::Sound}); }
    static Value toValue(const SoundRef& x);
    static bool fromValue(const Value& v, SoundRef& out, std::string* e);
};
template <> struct FieldTraits<AnimClipRef> {
    static const TypeDesc* desc() { return detail::makeDesc<AnimClipRef>({Kind::AnimClip}); }
    static Value toValue(const AnimClipRef& x);
    static bool fromValue(const Value& v, AnimClipRef& out, std::string* e);
};
template <> struct FieldTraits<TemplateRef> {
    static const TypeDesc* desc() { return detail::makeDesc<TemplateRef>({Kind::Template}); }
    static Value toValue(const TemplateRef& x);
    static bool fromValue(const Value& v, TemplateRef& out, std::string* e);
};
template <> struct FieldTraits<Ref<GameObject>> {
    static const TypeDesc* desc() { return detail::makeDesc<Ref<GameObject>>({Kind::Object}); }
    static Value toValue(const Ref<GameObject>& x);
    static bool fromValue(const Value& v, Ref<GameObject>& out, std::string* e);
};

template <ReflectedEnum E> struct FieldTraits<E> {
    static const TypeDesc* desc() {
        TypeDesc d{Kind::Enum};
        d.enumNames = &EnumNames<E>::names();
        return detail::makeDesc<E>(d);
    }
    static Value toValue(E x) {
        // With the names "Idle" and "Chase", 1 becomes index 1 with the name "Chase". A value of 5
        // keeps its index but gets an empty name instead of reading past the list.
        int i = static_cast<int>(x);
        auto& n = EnumNames<E>::names();
        return Value::ofEnum(i, i >= 0 && i < static_cast<int>(n.size()) ? n[i] : std::string());
    }
    static bool fromValue(const Value& v, E& out, std::string* e) {
        auto& n = EnumNames<E>::names();
        // -1 marks that no index has been found yet, which lets the checks below tell a missing
        // name from a real index.
        int i = -1;
        if (v.kind == Kind::Enum || v.kind == Kind::Int) i = v.i;
        // A name that matches takes precedence over the index, so an Enum value still finds its
        // constant after the list is reordered. The String "Chase" in the list "Idle", "Chase"
        // sets i to 1; an unknown String leaves -1 and fails.
        if ((v.kind == Kind::Enum && !v.s.empty()) || v.kind == Kind::String) {
            for (std::size_t k = 0; k < n.size(); ++k)
                if (n[k] == v.s) i = static_cast<int>(k);
            if (i < 0) return detail::fail(e, "no enumeration value named \"" + v.s + "\"");
        }
        if (v.kind != Kind::Enum && v.kind != Kind::Int && v.kind != Kind::String)
            return detail::expectKind(v, Kind::Enum, e);
        // Applies to bare indexes too: with two names, 0 and 1 pass and 2 is refused before the
        // cast.
        if (i < 0 || i >= static_cast<int>(n.size()))
            return detail::fail(e, "enumeration value " + std::to_string(i) + " is out of range");
        out = static_cast<E>(i);
        return true;
    }
};

template <class B>
requires std::derived_from<B, Behaviour>
struct FieldTraits<Ref<B>> {
    static const TypeDesc* desc() {
        TypeDesc d{Kind::Behaviour};
        d.behaviourType = &typeOf<B>();
        d.findOn = &detail::findBehaviourOn<B>;
        return detail::makeDesc<Ref<B>>(d);
    }
    static Value toValue(const Ref<B>& x) {
        Value v;
        v.kind = Kind::Behaviour;
        // A reference whose target has been destroyed is stored as null, because get() checks
        // liveness.
        v.beh = x.get();
        return v;
    }
    static bool fromValue(const Value& v, Ref<B>& out, std::string* e) {
        if (!detail::expectKind(v, Kind::Behaviour, e)) return false;
        // A null behaviour is a valid value and clears the reference; it must be handled before
        // the cast, whose null result means a wrong type.
        if (!v.beh) {
            out = nullptr;
            return true;
        }
        // The kind says just that this is some behaviour, so the actual type is checked here.
        // Classes derived from B are accepted.
        auto* p = dynamic_cast<B*>(v.beh);
        if (!p) return detail::fail(e, "the behaviour referred to is not a " + typeOf<B>().name);
        out = Ref<B>(p);
        return true;
    }
};

template <class T> struct FieldTraits<std::vector<T>> {
    static const TypeDesc* desc() {
        TypeDesc d{Kind::List};
        d.element = FieldTraits<T>::desc();
        return detail::makeDesc<std::vector<T>>(d);
    }
    static Value toValue(const std::vector<T>& x) {
        std::vector<Value> items;
        items.reserve(x.size());
        for (auto& el : x)
            items.push_back(FieldTraits<T>::toValue(el));
        return Value::list(std::move(items));
    }
    static bool fromValue(const Value& v, std::vector<T>& out, std::string* e) {
        if (!detail::expectKind(v, Kind::List, e)) return false;
        // Elements are converted into a separate vector, so a bad element leaves out as it was. T
        // must be default constructible.
        std::vector<T> result(v.items.size());
        for (std::size_t k = 0; k < v.items.size(); ++k) {
            if (!FieldTraits<T>::fromValue(v.items[k], result[k], e)) {
                // Each level puts its position in front, so an error in a list of lists reads like
                // "element 2: element 0: ...".
                if (e) *e = "element " + std::to_string(k) + ": " + *e;
                return false;
            }
        }
        out = std::move(result);
        return true;
    }
};

template <class R> class RecordBuilder {
  public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}
    // The member pointer is captured by value and M is fixed in the closures, so FieldInfo needs
    // no knowledge of the field's C++ type.
    template <class M> RecordBuilder& field(const char* name, M R::*member) {
        FieldInfo f;
        f.name = name;
        f.type = FieldTraits<M>::desc();
        f.get = [member](const void* o) {
            return FieldTraits<M>::toValue(static_cast<const R*>(o)->*member);
        };
        f.set = [member](void* o, const Value& v, std::string* e) {
            return FieldTraits<M>::fromValue(v, static_cast<R*>(o)->*member, e);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

  private:
    RecordInfo& info_;
};

template <ReflectedRecord R> struct FieldTraits<R> {
    static const RecordInfo& info() {
        // R::reflect runs once, on first use; afterwards the field list stays constant, so
        // pointers to its FieldInfo entries remain valid.
        static const RecordInfo ri = [] {
            RecordInfo r;
            RecordBuilder<R> b(r);
            R::reflect(b);
            return r;
        }();
        return ri;
    }
    static const TypeDesc* desc() {
        TypeDesc d{Kind::Record};
        d.record = &info();
        return detail::makeDesc<R>(d);
    }
    static Value toValue(const R& x) {
        Value v;
        v.kind = Kind::Record;
        // The name and value are pushed together: keys[k] always belongs to items[k], and
        // fromValue relies on that pairing.
        for (auto& f : info().fields) {
            v.keys.push_back(f.name);
            v.items.push_back(f.get(&x));
        }
        return v;
    }
    static bool fromValue(const Value& v, R& out, std::string* e) {
        if (!detail::expectKind(v, Kind::Record, e)) return false;
        // Fields are written straight into out. Those not named in the value keep what they held,
        // which lets a partial record override defaults, and a failure leaves the earlier fields
        // already changed.
        for (std::size_t k = 0; k < v.keys.size(); ++k) {
            const FieldInfo* f = info().field(v.keys[k]);
            if (!f) return detail::fail(e, "unknown field \"" + v.keys[k] + "\"");
            if (!f->set(&out, v.items[k], e)) {
                if (e) *e = v.keys[k] + ": " + *e;
                return false;
            }
        }
        return true;
    }
};

// Method arguments.
template <class T> struct ArgTraits;
// The kind given by these traits goes into MethodInfo::params for matching, and get unpacks the
// argument at the call. Here a Float is cut towards zero, 2.7 to 2, though findMethod doesn't pair
// a Float with an Int parameter.
template <> struct ArgTraits<int> {
    static constexpr Kind kind = Kind::Int;
    static int get(const Value& v) { return v.kind == Kind::Float ? static_cast<int>(v.f) : v.i; }
};
template <> struct ArgTraits<float> {
    static constexpr Kind kind = Kind::Float;
    // This carries out the widening that findMethod allows: without it an Int argument would be
    // read from the wrong member.
    static float get(const Value& v) { return v.kind == Kind::Int ? static_cast<float>(v.i) : v.f; }
};
template <> struct ArgTraits<bool> {
    static constexpr Kind kind = Kind::Bool;
    static bool get(const Value& v) { return v.b; }
};
template <> struct ArgTraits<std::string> {
    static constexpr Kind kind = Kind::String;
    // Returns a reference into the argument. A method taking const std::string& sees the caller's
    // Value and must not keep the reference beyond that Value's life.
    static const std::string& get(const Value& v) { return v.s; }
};
template <> struct ArgTraits<Vec3> {
    static constexpr Kind kind = Kind::Vec3;
    static Vec3 get(const Value& v) { return v.vec3(); }
};
template <> struct ArgTraits<GameObject*> {
    static constexpr Kind kind = Kind::Object;
    static GameObject* get(const Value& v) { return v.obj; }
};
// Strips const and reference, so that const std::string& and std::string share one set of traits.
template <class T> using ArgOf = ArgTraits<std::remove_cvref_t<T>>;

// Starts a routine a method returned, on the behaviour it was called on.
void startReturnedRoutine(Behaviour& b, Routine&& r, std::string_view name);

template <class C> class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B> TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, C>);
        // Stores just the address, so the base may be registered later, from another source file,
        // without harm.
        info_.base = &typeOf<B>();
        return *this;
    }

    template <class M, class B>
    requires std::is_base_of_v<B, C> TypeBuilder& field(const char* name, M B::*member) {
        FieldInfo f;
        f.name = name;
        f.type = FieldTraits<M>::desc();
        f.get = [member](const void* o) {
            // Goes through Behaviour first because the untyped pointer was made from a Behaviour*;
            // the second cast then adjusts it to C.
            return FieldTraits<M>::toValue(static_cast<const C*>(static_cast<const Behaviour*>(o))->*member);
        };
        f.set = [member](void* o, const Value& v, std::string* e) {
            return FieldTraits<M>::fromValue(v, static_cast<C*>(static_cast<Behaviour*>(o))->*member, e);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // method<std::string>("GameOver", &QuestManager::GameOver) picks the overload taking a string.
    template <class... Args, class R, class B>
    requires std::is_base_of_v<B, C> TypeBuilder& method(const char* name, R (B::*fn)(Args...)) {
        MethodInfo m;
        m.name = name;
        // Expands in parameter order, so params[k] describes the argument that callWith takes from
        // args[k].
        m.params = {ArgOf<Args>::kind...};
        // The closure keeps its own copy of the name, as it may outlive the buffer that name
        // points to.
        std::string n = name;
        m.call = [fn, n](Behaviour& b, std::span<const Value> args) {
            callWith<R, B, Args...>(static_cast<C&>(b), fn, args, n, std::index_sequence_for<Args...>{});
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    // overload<void()>("GameOver", &QuestManager::GameOver) names one overload by its signature.
    template <class Sig, class B>
    requires std::is_function_v<Sig> && std::is_base_of_v<B, C> TypeBuilder& overload(const char* name,
                                                                                      Sig B::*fn) {
        // Since Sig is a function type, the parameter is a pointer to member function of that
        // exact signature, and this is what lets the compiler pick one overload.
        return method(name, fn);
    }

  private:
    // The index pack pairs args[I] with the matching parameter type. args must hold at least as
    // many values as the method has parameters.
    template <class R, class B, class... Args, std::size_t... I>
    static void callWith(C& c, R (B::*fn)(Args...), std::span<const Value> args, const std::string& n,
                         std::index_sequence<I...>) {
        // A returned Routine would be lost if dropped, so it is started on the behaviour under the
        // method's name. Results of other types are discarded.
        if constexpr (std::is_same_v<R, Routine>) {
            startReturnedRoutine(c, (c.*fn)(ArgOf<Args>::get(args[I])...), n);
        } else {
            (void)n;
            (c.*fn)(ArgOf<Args>::get(args[I])...);
        }
    }
    TypeInfo& info_;
};

// Meant to run once per type: a second run would append the same fields and methods again. The
// result is constant and exists so that a static bool can be initialised by the call.
template <class C> bool registerType(const char* name, void (*build)(TypeBuilder<C>&)) {
    TypeInfo& t = typeOf<C>();
    t.name = name;
    // For an abstract class, or one without a default constructor, create stays empty; test it
    // before calling.
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        t.create = [] { return std::unique_ptr<Behaviour>(new C()); };
    TypeBuilder<C> b(t);
    build(b);
    // Comes last, since the name is the key and a type found by name should already have its
    // members.
    TypeInfo::add(t);
    return true;
}

} // namespace ape

// Inside a behaviour's class body: gives it its registered type.
#define APE_TYPE(C)                                                                                          \
  public:                                                                                                    \
    const ::ape::TypeInfo& typeInfo() const override {                                                       \
        return ::ape::typeOf<C>();                                                                           \
    }                                                                                                        \
                                                                                                             \
  private:

// In the behaviour's source file: APE_REGISTER(QuestManager, t) { t.field("questId", &QuestManager::questId);
// }
#define APE_REGISTER(C, builder)                                                                             \
    static void apeRegister_##C(::ape::TypeBuilder<C>& builder);                                             \
    [[maybe_unused]] static const bool apeRegistered_##C = ::ape::registerType<C>(#C, &apeRegister_##C);     \
    static void apeRegister_##C(::ape::TypeBuilder<C>& builder)

// At global scope after the enumeration: APE_ENUM(game::AIState, "Idle", "Chase")
#define APE_ENUM(E, ...)                                                                                     \
    template <> struct ape::EnumNames<E> {                                                                   \
        static const std::vector<std::string>& names() {                                                     \
            static const std::vector<std::string> n{__VA_ARGS__};                                            \
            return n;                                                                                        \
        }                                                                                                    \
    };
