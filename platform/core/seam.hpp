#pragma once
// Typed seams between libraries. A lower library declares a small interface (a class with pure
// virtual methods and a `kImplementer` naming the behaviour expected to implement it); a behaviour
// of a higher library derives from Behaviour first and from the interface next; the lower library
// finds it by type, in the scene or on an object, and keeps it as a Seam<I>. Nothing is looked up
// by name, so a renamed method breaks the build instead of a mission.
#include "platform/core/reflect.hpp"
#include "platform/core/world.hpp"

#include <concepts>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

namespace ape {

template <class I>
concept SeamInterface = std::is_polymorphic_v<I> && !std::derived_from<I, Behaviour> && requires {
    { I::kImplementer } -> std::convertible_to<std::string_view>;
};

// A reference to the behaviour implementing I: reads null once that behaviour is destroyed.
template <class I> class Seam {
  public:
    Seam() = default;
    Seam(std::nullptr_t) {}
    // Only a behaviour can implement a seam; anything else reads null.
    Seam(I* impl) : owner_(dynamic_cast<Behaviour*>(impl)) { impl_ = owner_.raw() ? impl : nullptr; }

    I* get() const { return owner_ ? impl_ : nullptr; }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator I*() const { return get(); }
    Behaviour* behaviour() const { return owner_.get(); }
    // The object carrying the implementation, or null.
    GameObject* object() const { return owner_ ? &owner_->gameObject() : nullptr; }

  private:
    Ref<Behaviour> owner_;
    I* impl_ = nullptr;
};

// The first behaviour implementing I on an active object of the scene, in scene order, or null.
template <SeamInterface I> I* findSeam(const World& w) {
    return w.findFirst<I>();
}
// The first behaviour implementing I on the object itself, or null (also for no object).
template <SeamInterface I> I* seamOn(const GameObject* o) {
    return o ? o->get<I>() : nullptr;
}

namespace detail {
// One log line per scene for each caller type and missing implementer: "<caller>: no <implementer>
// on <object> (or: in the scene); its calls are skipped".
void reportMissingSeam(const Behaviour& caller, std::string_view implementer, const GameObject* on,
                       bool inScene);
} // namespace detail

// The same look-ups for a caller that skips what it cannot reach: a missing implementation is
// said once in the log, naming the caller's type and the behaviour that should implement it.
template <SeamInterface I> I* findSeam(const Behaviour& caller) {
    I* found = findSeam<I>(caller.world());
    if (!found) detail::reportMissingSeam(caller, I::kImplementer, nullptr, true);
    return found;
}
template <SeamInterface I> I* seamOn(const GameObject* o, const Behaviour& caller) {
    I* found = seamOn<I>(o);
    if (!found) detail::reportMissingSeam(caller, I::kImplementer, o, false);
    return found;
}

// What has been said about missing seams in the current scene; a scene load starts afresh.
class SeamNotices : public System {
  public:
    // True the first time this key is seen since the last scene load.
    bool first(const std::string& key) { return said_.insert(key).second; }
    void onSceneUnloaded(World&) override { said_.clear(); }

  private:
    std::set<std::string> said_;
};

// A seam as a reflected field reads and writes as a reference to the implementing behaviour.
template <SeamInterface I> struct FieldTraits<Seam<I>> {
    static const TypeDesc* desc() {
        TypeDesc d{Kind::Behaviour};
        d.behaviourType = &typeOf<Behaviour>();
        d.findOn = [](GameObject& o) -> Behaviour* { return dynamic_cast<Behaviour*>(o.get<I>()); };
        return detail::makeDesc<Seam<I>>(d);
    }
    static Value toValue(const Seam<I>& x) {
        Value v;
        v.kind = Kind::Behaviour;
        v.beh = x.behaviour();
        return v;
    }
    static bool fromValue(const Value& v, Seam<I>& out, std::string* e) {
        if (!detail::expectKind(v, Kind::Behaviour, e)) return false;
        if (!v.beh) {
            out = nullptr;
            return true;
        }
        auto* p = dynamic_cast<I*>(v.beh);
        if (!p)
            return detail::fail(e, "the behaviour referred to does not do what a " +
                                       std::string(I::kImplementer) + " does");
        out = Seam<I>(p);
        return true;
    }
};

} // namespace ape
