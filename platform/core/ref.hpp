#pragma once
// Ref<T>: a reference to a scene object or behaviour that reads null once its target is destroyed,
// so that game code can keep plain references and test them before use.
#include <memory>

namespace ape {

struct Liveness {
    bool alive = true;
};

template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p, std::shared_ptr<const Liveness> life) : p_(p), life_(std::move(life)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : p_(o.raw()), life_(o.life()) {}
    // Any live object can be referenced by pointer.
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(U* p) : p_(p), life_(p ? p->liveness() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(U& p) : Ref(&p) {}

    T* get() const { return (p_ && life_ && life_->alive) ? p_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    T* raw() const { return p_; }
    const std::shared_ptr<const Liveness>& life() const { return life_; }

  private:
    T* p_ = nullptr;
    std::shared_ptr<const Liveness> life_;
};

} // namespace ape
