#pragma once
// The world: the live scene objects, the frame loop, time, timed routines, delayed calls,
// templates, and the engine facilities (systems) that plug into the loop.
#include "platform/core/object.hpp"
#include "platform/input/input.hpp"
#include "platform/random/random.hpp"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace ape {

class SettingsStore;

// The window or the screen the game draws to; headless runs keep the default size.
struct Screen {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
};

struct Time {
    float deltaTime = 0; // scaled frame time
    float unscaledDeltaTime = 0;
    double time = 0; // scaled seconds since start
    double unscaledTime = 0;
    float timeScale = 1;                 // any value from 0 up
    float fixedDeltaTime = 1.0f / 50.0f; // the physics step, in scaled time
    std::uint64_t frameCount = 0;
};

// An engine facility that runs inside the frame loop (physics, animation, tweens, audio, ...).
class System {
  public:
    virtual ~System() = default;
    virtual void beginFrame(World&) {}
    virtual void fixedStep(World&, float /*dt*/) {}
    virtual void update(World&) {}     // after the delayed calls, before the late hooks
    virtual void lateUpdate(World&) {} // after the late hooks
    virtual void endFrame(World&) {}
    virtual void onSceneUnloaded(World&) {}
};

// A blueprint of an object tree, as scene and template files describe it.
struct BehaviourDesc {
    std::string type;
    bool enabled = true;
    std::vector<std::pair<std::string, Value>> fields;
};
struct ObjectDesc {
    std::string name = "Object";
    std::string id; // for "#id" references within one file
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    std::vector<BehaviourDesc> behaviours;
    std::vector<ObjectDesc> children;
    std::string source; // file it came from, for error messages
};
struct Template {
    std::string name;
    ObjectDesc root;
};

// Builds several object trees, then sets their fields (resolving references among all of them)
// and brings them live together, so that every creation hook runs before any start hook.
class Instantiator {
  public:
    explicit Instantiator(World& world) : world_(world) {}
    GameObject* add(const ObjectDesc& desc, GameObject* parent = nullptr, std::string nameOverride = {});
    // Sets fields and runs the creation and enable hooks. Returns the errors; each names the
    // file, the object path and the field.
    std::vector<std::string> finish(bool bringLive = true);
    const std::vector<GameObject*>& roots() const { return roots_; }

  private:
    struct Pending {
        Behaviour* behaviour;
        const BehaviourDesc* desc;
        GameObject* root;
        const ObjectDesc* objectDesc;
    };
    GameObject* build(const ObjectDesc& desc, GameObject* parent, GameObject* root, std::string name);
    bool resolve(Value& v, const TypeDesc* type, GameObject* root, std::string* error) const;
    World& world_;
    std::vector<GameObject*> roots_;
    std::list<ObjectDesc> descs_; // copies, so that callers may pass temporaries
    std::vector<Pending> pending_;
    std::map<std::string, GameObject*> ids_;
    std::vector<std::string> errors_;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Instantiates a template; the instance is named after it followed by "(Clone)".
    GameObject* instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    GameObject* instantiate(const Template& t, GameObject* parent = nullptr);
    // Destroys at the end of this frame, or after a delay in scaled time.
    void destroy(GameObject* o, float delay = 0);
    void destroy(Behaviour* b);
    // Destroys at once, with hooks (scene unloads, tests).
    void destroyNow(GameObject* o);
    // Destroys every object not kept across loads.
    void unloadScene();
    std::size_t objectCount() const { return objectCount_; }

    // Scene-wide look-ups; they skip inactive and destroyed objects.
    template <class T> T* findFirst() const;
    template <class T> std::vector<T*> findAll(bool includeInactive = false) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    GameObject* findByName(std::string_view name) const;
    // "/a/b/c" from the roots, inactive objects included.
    GameObject* findPath(std::string_view path) const;
    Behaviour* findFirstOfType(const TypeInfo& type) const;

    // Templates by name.
    void addTemplate(std::shared_ptr<Template> t);
    const Template* findTemplate(std::string_view name) const;
    const std::map<std::string, std::shared_ptr<Template>, std::less<>>& templates() const {
        return templates_;
    }

    // The frame loop: one frame of unscaled length dt.
    void frame(float dt);
    void setHeadlessFrameTime(float dt) { headlessDt_ = dt; }
    float headlessFrameTime() const { return headlessDt_; }
    void frame() { frame(headlessDt_); }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    Random& random() { return random_; }
    SettingsStore& store() { return *store_; }
    void setStore(std::unique_ptr<SettingsStore> s);

    // Facilities.
    template <class T> T& addSystem(std::unique_ptr<T> s) {
        T& ref = *s;
        systemIndex_[std::type_index(typeid(T))] = s.get();
        systems_.push_back(std::move(s));
        return ref;
    }
    // A facility creates itself the first time something needs it: World::systemOrAdd<PhysicsWorld>().
    template <class T> T& systemOrAdd() {
        if (T* s = system<T>()) return *s;
        return addSystem(std::make_unique<T>());
    }
    template <class T> T* system() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    std::string sceneName;
    // Asks the app to end after this frame.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // For the behaviours and objects of this world.
    Behaviour::RoutineId startRoutine(Behaviour& b, Routine r, std::string_view name);
    void stopRoutines(Behaviour& b, Behaviour::RoutineId id, std::string_view name, bool all);
    void invoke(Behaviour& b, std::string_view method, float seconds);
    void cancelInvoke(Behaviour& b, std::string_view method, bool all);
    bool isInvoking(const Behaviour& b, std::string_view method) const;
    std::size_t routineCount() const;

  private:
    friend class GameObject;
    friend class Behaviour;
    friend class Instantiator;

    struct Task {
        Routine::Handle root;
        Behaviour* owner;
        Behaviour::RoutineId id;
        std::string name;
        bool running = false;
        bool dead = false;
    };
    struct Delayed {
        Behaviour* owner;
        std::shared_ptr<const Liveness> life;
        std::string method;
        double due;
        std::uint64_t frame;
        bool dead = false;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double due;
    };

    void attach(std::unique_ptr<GameObject> o, GameObject* parent);
    std::unique_ptr<GameObject> detach(GameObject& o);
    void refreshActive(GameObject& o, bool parentActive, std::vector<GameObject*>& changed);
    void bringLive(std::span<GameObject* const> objects);
    void runDisable(std::span<GameObject* const> objects);
    void createBehaviour(Behaviour& b);
    void enableBehaviour(Behaviour& b);
    void disableBehaviour(Behaviour& b);
    void killRoutines(Behaviour& b);
    void destroyTree(GameObject& o);
    void destroyBehaviourNow(Behaviour& b);
    void processDestroys();
    void runStarts();
    void compactStartQueue();
    void resumeRoutines();
    void runDelayedCalls();
    void resumeTask(std::size_t index);
    static void collect(GameObject& o, std::vector<GameObject*>& out, bool activeOnly);
    template <class F> void eachSystem(F&& f);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Behaviour*> updateList_; // in the order behaviours became live; null once destroyed
    std::size_t updateHoles_ = 0;
    std::vector<Behaviour*> startQueue_;
    std::vector<Task> tasks_;
    std::vector<Delayed> delayed_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Behaviour*> behaviourDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates_;
    std::vector<std::unique_ptr<System>> systems_;
    std::map<std::type_index, System*> systemIndex_;
    std::unique_ptr<SettingsStore> store_;
    Input input_;
    Screen screen_;
    Random random_;
    Time time_;
    float headlessDt_ = 1.0f / 60.0f;
    double fixedAccumulator_ = 0;
    std::uint32_t nextRoutineId_ = 1;
    std::size_t objectCount_ = 0;
    bool quitRequested_ = false;
    bool inUpdatePhase_ = false;
};

template <class T> T* World::findFirst() const {
    std::vector<GameObject*> all;
    for (auto& r : roots_)
        collect(*r, all, true);
    for (auto* o : all)
        if (!o->isDestroyed())
            if (auto* t = o->get<T>()) return t;
    return nullptr;
}
template <class T> std::vector<T*> World::findAll(bool includeInactive) const {
    std::vector<GameObject*> all;
    for (auto& r : roots_)
        collect(*r, all, !includeInactive);
    std::vector<T*> out;
    for (auto* o : all)
        if (!o->isDestroyed())
            for (auto* t : o->getAll<T>())
                out.push_back(t);
    return out;
}

} // namespace ape
