/*
 * Advances the player through a sequence of models and places, one step for each switch point
 * used. A touch by an object tagged "Player", or a direct call to Reach, starts a routine that may
 * fade the screen first, then toggles the listed objects, advances the PlayerSwitching on the
 * quest manager's object and reports the switch. InitialSetting has to run before the first
 * SwitchPlayer unless the scene supplies maxCount, because a maxCount of 0 makes the first advance
 * count as past the end.
 */
#include "game/player/player_switching.hpp"

#include "game/common/helpers.hpp"
#include "game/common/scene_calls.hpp"
#include "game/player/dogsactive.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/collider.hpp"

namespace game {

// ---- PlayerSwitching

void PlayerSwitching::InitialSetting() {
    // A reference that is already set wins; the lookup on this object is only the fallback.
    if (!dogsActive) dogsActive = get<dogsactive>();
    if (!dogsActive) {
        ape::log("PlayerSwitching on ", gameObject().name, ": no dogsactive on this object");
        return;
    }
    maxCount = static_cast<int>(dogsActive->squad1Models.size());
    playerModels.assign(dogsActive->squad1Models.begin(), dogsActive->squad1Models.begin() + maxCount);
    player = dogsActive->germanshepherds;
}

void PlayerSwitching::SwitchPlayer() {
    // Counting up first means index 0 is never applied here. With maxCount 3 and counter 0, two
    // calls select models 1 and 2, the third hides model 2, and later calls find no model to hide.
    counter += 1;
    if (counter >= maxCount) {
        // Past the last model the player is left without a visible one.
        std::size_t old = static_cast<std::size_t>(counter - 1);
        if (old < playerModels.size()) fx::show(playerModels[old], false);
        return;
    }
    if (dogsActive) dogsActive->SetModelAtRunTime(counter);
    std::size_t i = static_cast<std::size_t>(counter);
    // The model has already changed at this point, so a missing position skips only the move.
    ape::GameObject* place = i < playerPositions.size() ? playerPositions[i].get() : nullptr;
    if (!place) {
        ape::log("PlayerSwitching on ", gameObject().name, ": no position ", counter,
                 " to move the player to");
        return;
    }
    if (player) {
        player->transform.setPosition(place->transform.position());
        player->transform.setRotation(place->transform.rotation());
    }
}

APE_REGISTER(PlayerSwitching, t) {
    t.field("playerModels", &PlayerSwitching::playerModels)
        .field("playerPositions", &PlayerSwitching::playerPositions)
        .field("player", &PlayerSwitching::player)
        .field("dogsActive", &PlayerSwitching::dogsActive)
        .field("counter", &PlayerSwitching::counter)
        .field("maxCount", &PlayerSwitching::maxCount);
    t.method("InitialSetting", &PlayerSwitching::InitialSetting)
        .method("SwitchPlayer", &PlayerSwitching::SwitchPlayer);
}

// ---- SwitcherC

void SwitcherC::onCreate() {
    if (!questManager) questManager = ape::findSeam<MissionEvents>(world());
}

void SwitcherC::onTriggerEnter(ape::Collider& other) {
    if (other.gameObject().tag == "Player") Reach();
}

void SwitcherC::Reach() {
    if (switching_) return;
    // Never cleared again, since the routine ends by destroying this object.
    switching_ = true;
    start(switchRoutine(), "switchRoutine");
}

ape::Routine SwitcherC::switchRoutine() {
    if (fade) {
        auto* objects = ape::seamOn<MissionObjects>(questManager.object());
        if (ape::GameObject* screen = objects ? objects->screenFader() : nullptr) {
            screen->setActive(true);
            if (auto* f = ape::seamOn<ScreenFade>(screen, *this)) f->ExecuteFading();
        }
        // The wait depends on the fade flag alone, so it passes even when no fader was found.
        co_await ape::waitSeconds(1);
    }
    if (questManager) playPickObjectSound(questManager.object(), *this);
    Reached();
}

void SwitcherC::Reached() {
    for (auto& o : enableObject)
        fx::show(o, true);
    for (auto& o : disableObject)
        fx::show(o, false);
    if (MissionEvents* m = questManager.get()) {
        // The player is moved before the mission hears that the point was reached.
        if (auto* switching = questManager.object()->get<PlayerSwitching>()) switching->SwitchPlayer();
        m->reached(gameObject().name);
    } else {
        ape::log("SwitcherC ", gameObject().name, ": no QuestManager to report the switch to");
    }
    world().destroy(&gameObject());
}

APE_REGISTER(SwitcherC, t) {
    t.field("questManager", &SwitcherC::questManager)
        .field("enableObject", &SwitcherC::enableObject)
        .field("disableObject", &SwitcherC::disableObject)
        .field("fade", &SwitcherC::fade);
    t.method("Reach", &SwitcherC::Reach).method("Reached", &SwitcherC::Reached);
}

} // namespace game
