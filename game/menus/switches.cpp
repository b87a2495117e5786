/*
 * Holds small independent switches, each acting at its own moment: on creation for the cursor and
 * the kept root object, on enable for the link to the mission manager, each frame for the
 * full-screen key, and on request for the two halves of the map. None of them calls another.
 */
#include "game/menus/switches.hpp"

#include "game/common/scene_calls.hpp"
#include "platform/core/world.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/log/log.hpp"

namespace game {

// ---- PerformanceManager

APE_REGISTER(PerformanceManager, t) {
    t.field("objects", &PerformanceManager::objects)
        .field("hospitalObjects", &PerformanceManager::hospitalObjects);
    t.method("SetPerformance", &PerformanceManager::SetPerformance);
}

bool PerformanceManager::hospitalMission(int questNum) {
    return questNum == 2 || questNum == 3 || questNum == 4 || questNum == 6 || questNum == 7;
}

void PerformanceManager::SetPerformance(int questNum) {
    // The two lists get opposite states: quest 3 shows hospitalObjects and hides objects, quest 5
    // does the reverse. An object in both lists ends as the second loop leaves it.
    bool hospital = hospitalMission(questNum);
    for (auto& o : objects)
        fx::show(o, !hospital);
    for (auto& o : hospitalObjects)
        fx::show(o, hospital);
}

// ---- FullScreenOption

APE_REGISTER(FullScreenOption, t) {
    (void)t;
}

void FullScreenOption::onUpdate() {
    if (!input().getKeyDown("F5")) return;
    ape::Desktop& d = ape::Desktop::of(world());
    if (!d.fullScreen())
        d.setResolution(world().screen().width, world().screen().height, true);
    else
        d.setResolution(1280, 720, false);
}

// ---- LockMouseC

APE_REGISTER(LockMouseC, t) {
    t.field("lock", &LockMouseC::lock);
}

void LockMouseC::onCreate() {
    ape::Desktop::of(world()).lockCursor(lock);
}

// ---- DontDestroyOnloadC

APE_REGISTER(DontDestroyOnloadC, t) {
    (void)t;
}

void DontDestroyOnloadC::onCreate() {
    ape::GameObject& o = gameObject();
    if (o.parent()) {
        ape::log("DontDestroyOnloadC on ", o.path(), ": only a root object can be kept across loads");
        return;
    }
    for (auto& r : world().roots()) {
        ape::GameObject* other = r.get();
        // Only a root that already carries the flag counts as the kept one, so the newcomer must
        // compare before it sets its own flag.
        if (other != &o && other->keepAcrossLoads && !other->isDestroyed() && other->name == o.name &&
            other->get<DontDestroyOnloadC>()) {
            world().destroy(&o);
            return;
        }
    }
    o.keepAcrossLoads = true;
}

// ---- Manager

APE_REGISTER(Manager, t) {
    t.field("gameManager", &Manager::gameManagerObject);
}

void Manager::onEnable() {
    questManager = ape::seamOn<MissionEvents>(gameManagerObject.get(), *this);
}

} // namespace game
