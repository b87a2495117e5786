/*
 * Owns the tree of game objects and drives their behaviours frame by frame. Objects come live in
 * batches, which run creation and enable hooks at once and queue the start hooks for the start
 * pass. A frame moves the clocks, then runs fixed steps, starts, updates, routines, delayed calls
 * and late updates, and frees what was queued for destruction near its end. Hooks may add or
 * remove things in the middle of a pass, so entries are blanked or marked dead first and swept out
 * later.
 */
#include "platform/core/world.hpp"

#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"

#include <algorithm>

namespace ape {

namespace {
// Clocks are doubles summed from float frame times; this keeps 6 x 1/60 s from missing 0.1 s.
constexpr double kTimeEpsilon = 1e-6;
// Refilled by resumeTask before a routine runs, so a wait is measured from the clocks of the world
// that resumes it. Each thread has its own copy.
thread_local RoutineClock gClock;
} // namespace

RoutineClock& currentRoutineClock() {
    return gClock;
}

// By index: a hook may create a facility on demand, which grows the list.
template <class F> void World::eachSystem(F&& f) {
    for (std::size_t i = 0; i < systems_.size(); ++i)
        f(*systems_[i]);
}

World::World() : store_(SettingsStore::inMemory()) {}

World::~World() {
    // Objects go first, while the systems and the task list still exist for their destruction
    // hooks to use. destroyNow takes the root out of the list, which ends the loop.
    while (!roots_.empty())
        destroyNow(roots_.back().get());
    for (auto& t : tasks_)
        if (t.root) t.root.destroy();
    tasks_.clear();
    systems_.clear();
}

void World::setStore(std::unique_ptr<SettingsStore> s) {
    store_ = std::move(s);
}

// ---- Tree bookkeeping

void World::attach(std::unique_ptr<GameObject> o, GameObject* parent) {
    GameObject* raw = o.get();
    raw->parent_ = parent;
    // A subtree is counted once, on first entry. Moving it later with detach and attach finds
    // inWorld_ set and leaves objectCount_ as it was.
    if (!raw->inWorld_) {
        raw->inWorld_ = true;
        std::vector<GameObject*> sub;
        collect(*raw, sub, false);
        objectCount_ += sub.size();
        for (auto* s : sub)
            s->inWorld_ = true;
    }
    if (parent)
        parent->children_.push_back(std::move(o));
    else
        roots_.push_back(std::move(o));
}

// Hands ownership to the caller, who must attach the object again or let it die. The object must
// be in its parent's list or among the roots, and objectCount_ is left for the caller to adjust.
std::unique_ptr<GameObject> World::detach(GameObject& o) {
    auto& list = o.parent_ ? o.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &o; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    o.parent_ = nullptr;
    return owned;
}

// Lists just the objects whose effective state flipped, parents before children. No hook runs
// here, so the flags of the whole subtree agree before the list is acted on. A child already
// switched off by its own flag does not flip when its parent goes inactive.
void World::refreshActive(GameObject& o, bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && o.activeSelf_;
    if (now != o.activeInHierarchy_) {
        o.activeInHierarchy_ = now;
        changed.push_back(&o);
    }
    for (auto& c : o.children_)
        refreshActive(*c, now, changed);
}

// With activeOnly, an inactive object cuts off its whole branch.
void World::collect(GameObject& o, std::vector<GameObject*>& out, bool activeOnly) {
    if (activeOnly && !o.activeInHierarchy_) return;
    out.push_back(&o);
    for (auto& c : o.children_)
        collect(*c, out, activeOnly);
}

GameObject& World::createObject(std::string name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *o;
    attach(std::move(o), parent);
    // Under a parent that is still being built the object inherits the flag and skips bringLive
    // below, so its hooks do not run yet.
    ref.building_ = parent && parent->building_;
    ref.activeInHierarchy_ = ref.activeSelf_ && (!parent || parent->activeInHierarchy_);
    if (ref.activeInHierarchy_ && !ref.building_) {
        GameObject* one = &ref;
        bringLive(std::span(&one, 1));
    }
    return ref;
}

// ---- Lifecycle

void World::createBehaviour(Behaviour& b) {
    // Set before the hook, so a bringLive reached from within onCreate does not create the
    // behaviour twice. The stored index lets destroyBehaviourNow blank the slot without a search.
    b.created_ = true;
    b.updateIndex_ = updateList_.size();
    updateList_.push_back(&b);
    b.onCreate();
}

void World::enableBehaviour(Behaviour& b) {
    b.enabledCalled_ = true;
    // A behaviour is queued for its start once. Disabling and enabling it before then keeps the
    // first slot, and afterwards nothing is queued.
    if (!b.started_ && !b.startQueued_) {
        b.startQueued_ = true;
        b.startSlot_ = startQueue_.size();
        startQueue_.push_back(&b);
    }
    b.onEnable();
}

void World::disableBehaviour(Behaviour& b) {
    // Cleared before the hook, so a destruction reached from within onDisable does not call the
    // hook again.
    b.enabledCalled_ = false;
    b.onDisable();
}

void World::bringLive(std::span<GameObject* const> objects) {
    std::vector<GameObject*> list(objects.begin(), objects.end());
    // Every creation hook of the batch runs before any enable hook, and both before any start hook.
    for (GameObject* o : list) {
        if (!o->activeInHierarchy_ || o->destroyed_) continue;
        o->live_ = true;
        // By index, as onCreate may add behaviours to this object and move the list; the added
        // ones are visited too.
        for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            if (!b->created_) createBehaviour(*b);
        }
    }
    for (GameObject* o : list) {
        // Tested afresh, since a creation hook may have switched off or destroyed this object.
        if (!o->activeInHierarchy_ || o->destroyed_) continue;
        for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            // The object's state is tested for each behaviour because an enable hook may
            // deactivate its own object, and the remaining behaviours must then stay disabled.
            if (b->created_ && b->enabled_ && !b->enabledCalled_ && o->activeInHierarchy_)
                enableBehaviour(*b);
        }
    }
}

void World::runDisable(std::span<GameObject* const> objects) {
    std::vector<GameObject*> list(objects.begin(), objects.end());
    for (GameObject* o : list) {
        for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            // Deactivation ends routines whether or not the behaviour is enabled. Their frames are
            // freed, so a later activation cannot resume them.
            killRoutines(*b);
            if (b->enabledCalled_) disableBehaviour(*b);
        }
    }
}

// ---- Destruction

void World::destroy(GameObject* o, float delay) {
    if (!o || o->destroyed_) return;
    // The object keeps working until processDestroys finds it due, and the delay runs in scaled
    // time.
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<GameObject>(o), time_.time + delay});
        return;
    }
    std::vector<GameObject*> sub;
    collect(*o, sub, false);
    // The whole subtree is flagged now, so update passes and tag look-ups skip it although it
    // stays in memory. Queuing the top object is enough, because destroyNow takes its children
    // along.
    for (auto* s : sub)
        s->destroyed_ = true;
    destroyQueue_.push_back(Ref<GameObject>(o));
}

void World::destroy(Behaviour* b) {
    if (b) behaviourDestroyQueue_.push_back(b);
}

void World::destroyBehaviourNow(Behaviour& b) {
    if (!b.life_->alive) return;
    // Both hooks run while the behaviour still counts as alive. Clean-up follows them, so a
    // routine or delayed call that a hook starts is dropped as well.
    if (b.enabledCalled_) disableBehaviour(b);
    if (b.created_) b.onDestroy();
    killRoutines(b);
    cancelInvoke(b, {}, true);
    b.life_->alive = false;
    // The slot is blanked, not erased, because an update pass may be walking the list by index;
    // processDestroys closes the gap.
    if (b.updateIndex_ < updateList_.size() && updateList_[b.updateIndex_] == &b) {
        updateList_[b.updateIndex_] = nullptr;
        ++updateHoles_;
    }
    if (b.startQueued_ && b.startSlot_ < startQueue_.size() && startQueue_[b.startSlot_] == &b)
        startQueue_[b.startSlot_] = nullptr;
}

void World::destroyNow(GameObject* o) {
    if (!o || !o->life_->alive) return;
    std::vector<GameObject*> list;
    collect(*o, list, false);
    for (auto* s : list)
        s->destroyed_ = true;
    // All disable hooks of the subtree run before any destroy hook, and freeing comes last, so an
    // onDestroy can still reach the other objects of the subtree.
    for (auto* s : list)
        for (std::size_t i = 0; i < s->behaviours_.size(); ++i) {
            Behaviour* b = s->behaviours_[i].get();
            killRoutines(*b);
            if (b->enabledCalled_) disableBehaviour(*b);
        }
    for (auto* s : list)
        for (std::size_t i = 0; i < s->behaviours_.size(); ++i)
            if (s->behaviours_[i]->created_) s->behaviours_[i]->onDestroy();
    for (auto* s : list) {
        for (auto& b : s->behaviours_) {
            b->created_ = false; // its hooks have all run
            destroyBehaviourNow(*b);
        }
        s->life_->alive = false;
    }
    objectCount_ -= list.size();
    // Taken out of the tree before it is freed, so no list holds it while destructors run.
    // Children go with it through their owning pointers.
    auto owned = detach(*o);
    owned.reset();
}

void World::processDestroys() {
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (d.object && time_.time + kTimeEpsilon >= d.due) destroy(d.object.get());
        // Entries also go when their object was destroyed by another route before its time.
        std::erase_if(delayedDestroys_,
                      [&](const DelayedDestroy& d) { return !d.object || d.object->isDestroyed(); });
    }
    // Destruction hooks may queue more work, so this repeats until both queues are empty. Each
    // queue is moved aside first, as adding to a vector while iterating over it would invalidate
    // the loop.
    while (!destroyQueue_.empty() || !behaviourDestroyQueue_.empty()) {
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objects)
            if (GameObject* o = r.get()) destroyNow(o);
        auto behaviours = std::move(behaviourDestroyQueue_);
        behaviourDestroyQueue_.clear();
        for (Behaviour* b : behaviours) {
            // A behaviour destroyed on its own is removed from its object.
            GameObject* owner = b->object_;
            destroyBehaviourNow(*b);
            auto& list = owner->behaviours_;
            std::erase_if(list, [&](auto& p) { return p.get() == b; });
        }
    }
    // Drop the slots of destroyed behaviours so the update list does not grow with churn.
    if (updateHoles_ > 0) {
        updateHoles_ = 0;
        std::erase(updateList_, nullptr);
        // Stored indices must match positions again, or destroyBehaviourNow would fail to blank
        // the right slot.
        for (std::size_t i = 0; i < updateList_.size(); ++i)
            updateList_[i]->updateIndex_ = i;
    }
    compactStartQueue();
    std::erase_if(delayed_, [](const Delayed& d) { return d.dead; });
}

void World::unloadScene() {
    // The index moves on just for kept roots, since destroying one shifts the next into its place.
    // With roots A (kept), B and C, i takes the values 0, 1, 1.
    for (std::size_t i = 0; i < roots_.size();) {
        if (roots_[i]->keepAcrossLoads) {
            ++i;
            continue;
        }
        destroyNow(roots_[i].get());
    }
    // Systems are told after the objects are gone, so notices that destruction hooks gave to
    // SeamNotices are cleared too.
    eachSystem([&](System& s) { s.onSceneUnloaded(*this); });
}

// ---- Templates

void World::addTemplate(std::shared_ptr<Template> t) {
    // A template of the same name is replaced, and a pointer findTemplate gave for the old one
    // dangles unless someone else shares ownership.
    std::string n = t->name;
    templates_[n] = std::move(t);
}

const Template* World::findTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

GameObject* World::instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
    Instantiator inst(*this);
    GameObject* o = inst.add(t.root, parent, t.name + "(Clone)");
    o->transform.setPosition(position);
    o->transform.setRotation(rotation);
    // Messages from finish() are logged and the object is returned all the same.
    for (auto& e : inst.finish())
        log(e);
    return o;
}

GameObject* World::instantiate(const Template& t, GameObject* parent) {
    Instantiator inst(*this);
    GameObject* o = inst.add(t.root, parent, t.name + "(Clone)");
    for (auto& e : inst.finish())
        log(e);
    return o;
}

// ---- Look-ups

namespace {
// Depth first in scene order. An inactive or destroyed object hides its whole branch, even if a
// match lies deeper.
template <class Pred> GameObject* findIn(GameObject& o, const Pred& pred) {
    if (!o.activeInHierarchy() || o.isDestroyed()) return nullptr;
    if (pred(o)) return &o;
    for (auto& c : o.childList())
        if (auto* f = findIn(*c, pred)) return f;
    return nullptr;
}
} // namespace

GameObject* World::findWithTag(std::string_view tag) const {
    for (auto& r : roots_)
        if (auto* f = findIn(*r, [&](GameObject& o) { return o.tag == tag; })) return f;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> all, out;
    for (auto& r : roots_)
        collect(*r, all, true);
    // collect filters on activity alone, so objects awaiting destruction are dropped here.
    for (auto* o : all)
        if (!o->destroyed_ && o->tag == tag) out.push_back(o);
    return out;
}

GameObject* World::findByName(std::string_view name) const {
    for (auto& r : roots_)
        if (auto* f = findIn(*r, [&](GameObject& o) { return o.name == name; })) return f;
    return nullptr;
}

GameObject* World::findPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // Several roots may share a name, so a miss under one goes on to the next. For "/a/b/c" the
    // root sought is "a" and find receives "b/c". A root matches even when inactive.
    for (auto& r : roots_)
        if (r->name == first) {
            if (slash == std::string_view::npos) return r.get();
            if (auto* f = r->find(path.substr(slash + 1))) return f;
        }
    return nullptr;
}

Behaviour* World::findFirstOfType(const TypeInfo& type) const {
    Behaviour* found = nullptr;
    for (auto& r : roots_) {
        // findIn returns the object, so the predicate keeps the behaviour itself in found.
        findIn(*r, [&](GameObject& o) {
            found = o.getByType(type);
            return found != nullptr;
        });
        if (found) return found;
    }
    return nullptr;
}

// ---- Routines

Behaviour::RoutineId World::startRoutine(Behaviour& b, Routine r, std::string_view name) {
    // Id 0 means no routine, and stopRoutines never matches it.
    if (!r.valid()) return 0;
    if (!b.object_->activeInHierarchy_ || b.object_->destroyed_) {
        log("Routine '", name, "' couldn't be started because the game object '", b.object_->name,
            "' is inactive!");
        // r still owns its frame here and frees it on return.
        return 0;
    }
    Behaviour::RoutineId id = nextRoutineId_++;
    tasks_.push_back(Task{r.release(), &b, id, std::string(name)});
    ++b.routineCount_;
    // A routine runs at once up to its first wait.
    resumeTask(tasks_.size() - 1);
    // Returned even if the routine has already run to its end.
    return id;
}

void World::resumeTask(std::size_t index) {
    gClock = {time_.time, time_.unscaledTime, time_.frameCount};
    Routine::Handle leaf = tasks_[index].root;
    // Just the innermost child is waiting on a clock or condition, so it is the one to resume.
    // When it ends, FinalAwaiter passes control to its parent within the same resume.
    while (leaf.promise().child)
        leaf = leaf.promise().child;
    // Tells stopRoutines to leave the frame alone, since destroying a coroutine while it executes
    // is undefined behaviour.
    tasks_[index].running = true;
    leaf.resume();
    // Fetched again because the routine may have started others, which moves the elements of
    // tasks_. The index still holds, as finished tasks are erased at the end of resumeRoutines.
    Task& t = tasks_[index];
    t.running = false;
    if (t.dead) {
        if (t.root) t.root.destroy();
        t.root = {};
    } else if (t.root.done()) {
        t.dead = true;
        --t.owner->routineCount_;
        t.root.destroy();
        t.root = {};
    }
}

void World::stopRoutines(Behaviour& b, Behaviour::RoutineId id, std::string_view name, bool all) {
    if (b.routineCount_ == 0) return;
    for (auto& t : tasks_) {
        if (t.dead || t.owner != &b) continue;
        // A name stops all of the behaviour's routines that carry it; an empty name matches none.
        if (!(all || (id && t.id == id) || (!name.empty() && t.name == name))) continue;
        t.dead = true;
        --b.routineCount_;
        // A routine that stops itself is freed once it has suspended.
        if (!t.running) {
            // This frees a running chain too, as an awaited temporary Routine lives in its
            // parent's frame.
            t.root.destroy();
            t.root = {};
        }
    }
}

void World::killRoutines(Behaviour& b) {
    stopRoutines(b, 0, {}, true);
}

std::size_t World::routineCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t.dead; }));
}

void World::resumeRoutines() {
    // Routines started during the pass lie beyond n. They have already run to their first wait and
    // are looked at next frame.
    const std::size_t n = tasks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Task& t = tasks_[i];
        if (t.dead) continue;
        Routine::Handle leaf = t.root;
        while (leaf.promise().child)
            leaf = leaf.promise().child;
        WaitState& w = leaf.promise().wait;
        bool ready = false;
        switch (w.type) {
        case WaitState::Type::None:
            ready = true;
            break;
        case WaitState::Type::Frame:
            ready = time_.frameCount > w.frame;
            break;
        case WaitState::Type::Scaled:
            // Suspended in frame 10, a wait of 0 s has reached its time at once but is not ready
            // until frame 11.
            ready = time_.frameCount > w.frame && time_.time + kTimeEpsilon >= w.until;
            break;
        case WaitState::Type::Unscaled:
            ready = time_.frameCount > w.frame && time_.unscaledTime + kTimeEpsilon >= w.until;
            break;
        case WaitState::Type::Until: {
            if (time_.frameCount <= w.frame) break;
            auto pred = w.pred; // the predicate may start routines, which moves the task list
            ready = !pred || pred();
            break;
        }
        case WaitState::Type::Child:
            break;
        }
        // Read through the index, as the predicate may have moved the list, and tested again
        // because it may have stopped this very routine.
        if (ready && !tasks_[i].dead) resumeTask(i);
    }
    std::erase_if(tasks_, [](const Task& t) { return t.dead && !t.running; });
}

// ---- Delayed calls

void World::invoke(Behaviour& b, std::string_view method, float seconds) {
    // The life record tells runDelayedCalls that the owner is gone without touching the raw
    // pointer. The frame number keeps even a delay of 0 from running in the current frame.
    delayed_.push_back(Delayed{&b, b.life_, std::string(method), time_.time + seconds, time_.frameCount});
}

void World::cancelInvoke(Behaviour& b, std::string_view method, bool all) {
    // Marked, not erased, since a method called from runDelayedCalls may cancel others while that
    // loop is under way.
    for (auto& d : delayed_)
        if (d.owner == &b && (all || d.method == method)) d.dead = true;
}

bool World::isInvoking(const Behaviour& b, std::string_view method) const {
    return std::any_of(delayed_.begin(), delayed_.end(),
                       [&](const Delayed& d) { return !d.dead && d.owner == &b && d.method == method; });
}

void World::runDelayedCalls() {
    // Calls added during the loop lie beyond n and wait for a later frame.
    const std::size_t n = delayed_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Delayed& d = delayed_[i];
        if (d.dead) continue;
        if (!d.life->alive) {
            d.dead = true;
            continue;
        }
        if (time_.frameCount <= d.frame || time_.time + kTimeEpsilon < d.due) continue;
        // Marked before the call, so the method sees isInvoking as false for itself and can queue
        // its own repeat.
        d.dead = true;
        Behaviour* owner = d.owner;
        std::string method = d.method; // the call may add delayed calls, which moves this list
        if (const MethodInfo* m = owner->typeInfo().findMethod(method, {}))
            m->call(*owner, {});
        else
            log("Trying to invoke method: ", owner->typeInfo().name, ".", method, " couldn't be called.");
    }
}

// ---- The frame

void World::runStarts() {
    // The size is read on each turn, so starts queued by an onStart run in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i];
        // A skipped entry stays queued, so a behaviour that is switched off now gets its start in
        // the first pass after it is on again.
        if (!b || b->started_ || !b->created_ || !b->enabled_ || !b->object_->activeInHierarchy_ ||
            b->object_->destroyed_)
            continue;
        startQueue_[i] = nullptr;
        b->startQueued_ = false;
        b->started_ = true;
        b->onStart();
    }
    compactStartQueue();
}

void World::compactStartQueue() {
    std::erase(startQueue_, nullptr);
    // destroyBehaviourNow finds the entry by this slot, so it must follow each shift.
    for (std::size_t i = 0; i < startQueue_.size(); ++i)
        startQueue_[i]->startSlot_ = i;
}

void World::frame(float dt) {
    if (dt < 0) dt = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;

    input_.beginFrame();
    eachSystem([&](System& s) { s.beginFrame(*this); });

    // Fixed physics steps in scaled time; at time scale 0 nothing steps.
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    // With a step of 0.02 and 0.05 gathered, two steps run and 0.01 carries over to the next
    // frame. A step of 0 would never drain the accumulator, hence the second test.
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        eachSystem([&](System& s) { s.fixedStep(*this, time_.fixedDeltaTime); });
        if (++steps == 8) { // a long stall is dropped rather than replayed
            fixedAccumulator_ = 0;
            break;
        }
    }

    runStarts();
    inUpdatePhase_ = true;
    // Behaviours added during the pass get their first update next frame, once they have started.
    const std::size_t n = updateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = updateList_[i];
        if (b && b->started_ && b->enabled_ && b->object_->activeInHierarchy_ && !b->object_->destroyed_)
            b->onUpdate();
    }
    inUpdatePhase_ = false;

    resumeRoutines();
    runDelayedCalls();
    eachSystem([&](System& s) { s.update(*this); });

    // Counted anew, but a behaviour created since the start pass is skipped until its onStart has
    // run.
    const std::size_t m = updateList_.size();
    for (std::size_t i = 0; i < m; ++i) {
        Behaviour* b = updateList_[i];
        if (b && b->started_ && b->enabled_ && b->object_->activeInHierarchy_ && !b->object_->destroyed_)
            b->onLateUpdate();
    }
    eachSystem([&](System& s) { s.lateUpdate(*this); });

    // Freed after the late hooks, so objects destroyed earlier in the frame stay in memory for
    // them, while endFrame sees the tree without them.
    processDestroys();
    eachSystem([&](System& s) { s.endFrame(*this); });
}

} // namespace ape
