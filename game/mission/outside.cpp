#include "game/mission/outside.hpp"

#include "game/mission/scene_calls.hpp"
#include "game/npc/ai_friend_c.hpp"
#include "game/player/player_input_controller_c.hpp"
#include "game/player/player_kinemo_animation_c.hpp"
#include "game/status/furious_attack.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "game/status/status_c.hpp"
#include "game/status/weapon_switch.hpp"
#include "platform/core/by_name.hpp"
#include "platform/log/log.hpp"
#include "platform/touch/touch.hpp"

namespace game::outside {

namespace {
// A player model may be the player object itself or a model inside it.
template <class T> T* onPlayer(ape::GameObject* o) {
    if (!o) return nullptr;
    if (T* t = o->getInParent<T>()) return t;
    return o->getInChildren<T>(true);
}
} // namespace

ape::Behaviour* findOnObject(ape::GameObject* o, const char* type) {
    return ape::byname::find(o, type);
}

// ---- StatusC

void setHealth(ape::GameObject* player, int health) {
    if (auto* s = onPlayer<StatusC>(player)) s->health = health;
}

// ---- NewHealthBarC

void setHungerAndThirst(ape::GameObject* player, float hunger, float thirst) {
    if (auto* m = onPlayer<NewHealthBarC>(player)) {
        m->hunger = hunger;
        m->thirst = thirst;
    }
}

void fillThirst(ape::GameObject* player, float amount) {
    if (auto* m = onPlayer<NewHealthBarC>(player)) m->fillThirst(amount);
}

// ---- PlayerInputControllerC

ape::Behaviour* playerController(ape::GameObject* player) {
    return onPlayer<PlayerInputControllerC>(player);
}

void setEats(ape::Behaviour* controller, bool eats) {
    if (auto* c = dynamic_cast<PlayerInputControllerC*>(controller)) c->eats = eats;
}

// ---- WeaponSwitch

void activateEquipmentForTime(ape::GameObject* player, int equipID, float time, bool disableActiveWeapon) {
    if (auto* ws = player ? player->getInParent<WeaponSwitch>() : nullptr)
        ws->activateEquipmentForTime(equipID, time, disableActiveWeapon);
}

void nextWeapon(ape::GameObject* player) {
    if (auto* ws = player ? player->getInParent<WeaponSwitch>() : nullptr) ws->nextWeapon();
}

// ---- other subsystems

bool inVehicleMode(ape::GameObject* hub) {
    auto v = ape::byname::get(hub, "DrivingManager", "ModeVehicle");
    return v && v->kind == ape::Kind::Bool && v->b;
}

void setFollowing(ape::GameObject* ally, bool follow) {
    // The ally brain may sit on the ally's object or on its model.
    auto* brain = ally ? ally->getInChildren<AIfriendC>(true) : nullptr;
    if (brain) brain->allowFollowing = follow;
}

void showFuriousTargets(ape::GameObject* player) {
    if (auto* fa = player ? player->getInParent<FuriousAttack>() : nullptr) fa->showTargets();
}

void setArrowTarget(ape::GameObject* arrowObject, ape::GameObject* target) {
    if (!arrowObject) return;
    if (!ape::byname::set(arrowObject, "arrow", "target", ape::Value::of(target)))
        ape::log("QuestManager: the arrow ", arrowObject->name, " has no arrow behaviour to point");
}

void showSubmitText(ape::GameObject* hub) {
    auto v = ape::byname::get(hub, "Interactable", "submitText");
    if (!v) return;
    if (v->kind == ape::Kind::Object && v->obj)
        v->obj->setActive(true);
    else if (v->kind == ape::Kind::Behaviour && v->beh)
        v->beh->gameObject().setActive(true);
}

void setScoreText(ape::Behaviour* hudEventHandler, int score) {
    auto controls = ape::byname::get(hudEventHandler, "controlsA");
    if (!controls) return;
    if (const ape::Value* label = controls->field("scoreText")) fx::setText(*label, std::to_string(score));
}

void setPerformance(ape::GameObject* hub, int questId) {
    ape::byname::call(hub, "PerformanceManager", "SetPerformance", {ape::Value::of(questId)});
}

void playDrinkAnim(ape::GameObject* player) {
    if (auto* anim = onPlayer<PlayerKinemoAnimationC>(player)) anim->PlayDrinkAnim();
}

void playDrinkSound(ape::GameObject* hub, float volume) {
    auto v = ape::byname::get(hub, "SoundContainer", "drinkSound");
    if (v && !v->s.empty()) fx::playOneShot(hub, ape::SoundRef{v->s}, volume);
}

void playPickObjectSound(ape::GameObject* hub) {
    ape::byname::call(hub, "SoundContainer", "PlayPickObjectSound");
}

void trackOnMinimap(ape::GameObject* minimap, ape::GameObject* tracked) {
    if (auto* map = minimap ? minimap->getInChildren<ape::Minimap>(true) : nullptr) map->setTarget(tracked);
}

} // namespace game::outside
