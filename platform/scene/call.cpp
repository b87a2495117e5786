/*
 * Finds a method by name and argument kinds among the behaviours of a scene object and calls it.
 * callOn takes ready values; callBound and sendBound take a BoundArgs and let argsFor turn it into
 * values for each behaviour in turn, since overloads differ from type to type. callOn and
 * callBound stop at the first match and otherwise fall back to builtin, while sendBound goes on
 * through the behaviours and has no fallback.
 */
#include "platform/scene/call.hpp"

#include "platform/core/world.hpp"

namespace ape {

namespace {

// Answers for the object itself, and just for a single bool: SetActive with an int is not taken
// here and ends as a missing method.
bool builtin(GameObject& target, std::string_view method, std::span<const Value> args) {
    if ((method == "SetActive" || method == "setActive") && args.size() == 1 && args[0].kind == Kind::Bool) {
        target.setActive(args[0].b);
        return true;
    }
    return false;
}

// Reads the one field of the binding that k selects. A kind a binding cannot carry, such as a
// vector, gives an empty Value, and the caller's findMethod decides whether that fits.
Value argOf(Kind k, const BoundArgs& a) {
    switch (k) {
    case Kind::Int:
        return Value::of(a.i);
    case Kind::Float:
        return Value::of(a.f);
    case Kind::String:
        return Value::of(a.s);
    case Kind::Bool:
        return Value::of(a.b);
    case Kind::Object:
        return Value::of(a.obj);
    default:
        return {};
    }
}

Kind kindOf(ArgKind k) {
    switch (k) {
    case ArgKind::Int:
        return Kind::Int;
    case ArgKind::Float:
        return Kind::Float;
    case ArgKind::String:
        return Kind::String;
    case ArgKind::Bool:
        return Kind::Bool;
    case ArgKind::Object:
        return Kind::Object;
    case ArgKind::None:
        break;
    }
    return Kind::None;
}

// The arguments to pass to `method` on `b`, or false when no overload fits the binding.
bool argsFor(const TypeInfo& t, std::string_view method, const BoundArgs& a, std::vector<Value>& out) {
    out.clear();
    if (a.kind != ArgKind::None) {
        out.push_back(argOf(kindOf(a.kind), a));
        return t.findMethod(method, out) != nullptr;
    }
    // With no kind given, an overload without parameters wins wherever it stands in the list.
    // Otherwise the first one-parameter overload decides: for a method taking a float, a.f is
    // passed.
    auto all = t.overloads(method);
    for (const MethodInfo* m : all)
        if (m->params.empty()) return true;
    for (const MethodInfo* m : all)
        if (m->params.size() == 1) {
            out.push_back(argOf(m->params[0], a));
            return true;
        }
    return false;
}

} // namespace

bool callOn(GameObject& target, std::string_view method, std::span<const Value> args,
            std::string_view behaviourType, std::string* error) {
    bool sawType = behaviourType.empty();
    for (std::size_t i = 0; i < target.behaviours().size(); ++i) {
        Behaviour* b = target.behaviours()[i].get();
        const TypeInfo& t = b->typeInfo();
        if (!behaviourType.empty()) {
            const TypeInfo* want = TypeInfo::find(behaviourType);
            // isA lets a derived type answer to its base's name. An unknown type name matches no
            // behaviour, which leaves builtin or the "has no" error.
            if (!want || !t.isA(*want)) continue;
            sawType = true;
        }
        if (const MethodInfo* m = t.findMethod(method, args)) {
            m->call(*b, args);
            return true;
        }
    }
    if (builtin(target, method, args)) return true;
    if (error) {
        if (!sawType)
            *error = "object \"" + target.path() + "\" has no " + std::string(behaviourType);
        else
            *error = "no method " + std::string(method) + " taking " + std::to_string(args.size()) +
                     " argument(s) of those kinds on \"" + target.path() + "\"";
    }
    return false;
}

bool callBound(GameObject& target, std::string_view method, const BoundArgs& args,
               std::string_view behaviourType, std::string* error) {
    std::vector<Value> values;
    for (std::size_t i = 0; i < target.behaviours().size(); ++i) {
        Behaviour* b = target.behaviours()[i].get();
        const TypeInfo& t = b->typeInfo();
        if (!behaviourType.empty()) {
            const TypeInfo* want = TypeInfo::find(behaviourType);
            if (!want || !t.isA(*want)) continue;
        }
        if (!argsFor(t, method, args, values)) continue;
        if (const MethodInfo* m = t.findMethod(method, values)) {
            m->call(*b, values);
            return true;
        }
    }
    // A binding of kind None still offers its b here: SetActive with b true switches the object
    // on, and with b left at its default switches it off.
    if (args.kind == ArgKind::Bool || args.kind == ArgKind::None) {
        Value v = Value::of(args.b);
        if (builtin(target, method, std::span(&v, 1))) return true;
    }
    if (error) *error = "no method " + std::string(method) + " on \"" + target.path() + "\"";
    return false;
}

// A behaviour gets at most one call, for the overload argsFor settles on; 0 means that none took
// the message.
int sendBound(GameObject& target, std::string_view method, const BoundArgs& args) {
    int n = 0;
    auto keep = target.liveness();
    std::vector<Value> values;
    for (std::size_t i = 0; i < target.behaviours().size() && keep->alive; ++i) {
        Behaviour* b = target.behaviours()[i].get();
        if (!argsFor(b->typeInfo(), method, args, values)) continue;
        if (const MethodInfo* m = b->typeInfo().findMethod(method, values)) {
            m->call(*b, values);
            ++n;
        }
    }
    return n;
}

} // namespace ape
