#pragma once
// Scene objects, their transforms, and the behaviours attached to them.
#include "platform/core/ref.hpp"
#include "platform/core/reflect.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/types.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ape {

class World;
class GameObject;
class Behaviour;
class Collider;
class Instantiator;
class Input;
class Random;
class SettingsStore;
struct Time;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    // Euler angles in degrees (yaw about Y, pitch about X, roll about Z).
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation); }
    void setLocalEulerAngles(Vec3 degrees) { localRotation = quatFromEuler(degrees); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Rotates by Euler angles in degrees about the object's own axes.
    void rotate(Vec3 degrees) { localRotation = localRotation * quatFromEuler(degrees); }
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    // Turns the object so that its forward axis points at target.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));

    GameObject& gameObject() const { return owner_; }

  private:
    GameObject& owner_;
};

class GameObject {
  public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform{*this};

    World& world() const { return world_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs the enable or disable hooks of this object's behaviours and its children's.
    void setActive(bool active);
    bool isDestroyed() const { return destroyed_; }
    bool isLive() const { return live_; }
    // Kept when another scene loads.
    bool keepAcrossLoads = false;

    GameObject* parent() const { return parent_; }
    // Moves the object under a new parent (null: a root), keeping its world pose unless told not to.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    GameObject* findChild(std::string_view name) const;
    // "a/b/c" below this object, inactive ones included.
    GameObject* find(std::string_view path) const;
    std::string path() const; // "/Root/Child"
    bool isChildOf(const GameObject& ancestor) const;
    GameObject* root();

    template <class T> T* get() const;
    template <class T> std::vector<T*> getAll() const;
    template <class T> T* getInChildren(bool includeInactive = false) const; // self first
    template <class T> std::vector<T*> getAllInChildren(bool includeInactive = false) const;
    template <class T> T* getInParent() const; // self first
    Behaviour* getByType(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // Attaches a behaviour; on a live, active object its creation and enable hooks run at once.
    template <class T, class... A> T& add(A&&... args) {
        return static_cast<T&>(addBehaviour(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Behaviour& addBehaviour(std::unique_ptr<Behaviour> b);

    // Calls the method of that name on every behaviour that has one taking these arguments;
    // returns how many were called.
    int sendMessage(std::string_view method, std::span<const Value> args = {});
    int sendMessage(std::string_view method, const Value& arg) {
        return sendMessage(method, std::span(&arg, 1));
    }

    const std::shared_ptr<Liveness>& liveness() const { return life_; }
    Ref<GameObject> ref() { return Ref<GameObject>(this); }
    const std::vector<std::unique_ptr<GameObject>>& childList() const { return children_; }

  private:
    friend class World;
    friend class Behaviour;
    friend class Instantiator;
    World& world_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // false until attached to the world
    bool live_ = false;
    bool destroyed_ = false;
    bool inWorld_ = false;
    bool building_ = false; // built by an Instantiator that has not finished yet
};

class Behaviour {
  public:
    Behaviour() = default;
    virtual ~Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    virtual const TypeInfo& typeInfo() const = 0;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform; }
    World& world() const { return object_->world(); }
    const Time& time() const;
    Input& input() const;
    SettingsStore& store() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
    const std::shared_ptr<Liveness>& liveness() const { return life_; }

    template <class T> T* get() const { return object_->get<T>(); }

    // Timed routines. A routine stops when this behaviour's object is deactivated or destroyed.
    using RoutineId = std::uint32_t;
    RoutineId start(Routine r, std::string_view name = {});
    void stopRoutine(RoutineId id);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    int runningRoutines() const { return routineCount_; }

    // Delayed calls of a method by name, in scaled time. They fire on a deactivated object too, but
    // never once the object is destroyed.
    void invoke(std::string_view method, float seconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Lifecycle hooks, in the order the frame loop documents.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    // Immediate-mode GUI drawing; called by the front end once per rendered frame.
    virtual void onGui() {}

  private:
    friend class World;
    friend class GameObject;
    friend class Instantiator;
    GameObject* object_ = nullptr;
    std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
    bool enabled_ = true;
    bool created_ = false;
    bool enabledCalled_ = false; // inside an onEnable .. onDisable bracket
    bool started_ = false;
    bool startQueued_ = false;
    int routineCount_ = 0;
    std::size_t updateIndex_ = static_cast<std::size_t>(-1);
    std::size_t startSlot_ = static_cast<std::size_t>(-1);
};

template <class T> T* GameObject::get() const {
    for (auto& b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}
template <class T> std::vector<T*> GameObject::getAll() const {
    std::vector<T*> out;
    for (auto& b : behaviours_)
        if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
}
template <class T> T* GameObject::getInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && inWorld_) return nullptr;
    if (auto* t = get<T>()) return t;
    for (auto& c : children_)
        if (auto* t = c->getInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T> std::vector<T*> GameObject::getAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && inWorld_) return out;
    for (auto* t : getAll<T>())
        out.push_back(t);
    for (auto& c : children_)
        for (auto* t : c->getAllInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}
template <class T> T* GameObject::getInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->get<T>()) return t;
    return nullptr;
}

namespace detail {
template <class T> Behaviour* findBehaviourOn(GameObject& o) {
    return o.get<T>();
}
} // namespace detail

} // namespace ape
