/*
 * Turns each request of the mission manager into a lookup followed by one call or field write.
 * Player and ally functions search around the object they are given, while the seam functions look
 * on the manager's own object, except the arrow, which has its own. No result is cached, so every
 * call sees the scene as it is now, and most requests simply do nothing when the behaviour is not
 * found.
 */
#include "game/mission/outside.hpp"

#include "game/common/scene_calls.hpp"
#include "game/common/seams.hpp"
#include "game/hud/seams.hpp"
#include "game/menus/seams.hpp"
#include "game/npc/ai_friend_c.hpp"
#include "game/player/player_input_controller_c.hpp"
#include "game/player/player_kinemo_animation_c.hpp"
#include "game/player/seams.hpp"
#include "game/status/furious_attack.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "game/status/status_c.hpp"
#include "game/status/weapon_switch.hpp"
#include "game/vehicles/seams.hpp"
#include "platform/log/log.hpp"
#include "platform/touch/touch.hpp"

namespace game::outside {

namespace {
// A player model may be the player object itself or a model inside it.
template <class T> T* onPlayer(ape::GameObject* o) {
    if (!o) return nullptr;
    // The search goes upwards first, so a behaviour on the player object wins over one on a model
    // below it. Callers may therefore pass either the player or its model.
    if (T* t = o->getInParent<T>()) return t;
    return o->getInChildren<T>(true);
}
} // namespace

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
    // The controller travels as a plain Behaviour so callers need not know its class. The cast
    // gives null for a null pointer or another type, and then nothing is written.
    if (auto* c = dynamic_cast<PlayerInputControllerC*>(controller)) c->eats = eats;
}

// ---- WeaponSwitch

void activateEquipmentForTime(ape::GameObject* player, int equipID, float time, bool disableActiveWeapon) {
    // Unlike onPlayer, this looks only upwards: a WeaponSwitch sitting on a child of the passed
    // object is not found.
    if (auto* ws = player ? player->getInParent<WeaponSwitch>() : nullptr)
        ws->activateEquipmentForTime(equipID, time, disableActiveWeapon);
}

void nextWeapon(ape::GameObject* player) {
    if (auto* ws = player ? player->getInParent<WeaponSwitch>() : nullptr) ws->nextWeapon();
}

// ---- other subsystems

void setFollowing(ape::GameObject* ally, bool follow) {
    // The ally brain may sit on the ally's object or on its model.
    auto* brain = ally ? ally->getInChildren<AIfriendC>(true) : nullptr;
    if (brain) brain->allowFollowing = follow;
}

void showFuriousTargets(ape::GameObject* player) {
    if (auto* fa = player ? player->getInParent<FuriousAttack>() : nullptr) fa->showTargets();
}

void playDrinkAnim(ape::GameObject* player) {
    if (auto* anim = onPlayer<PlayerKinemoAnimationC>(player)) anim->PlayDrinkAnim();
}

void trackOnMinimap(ape::GameObject* minimap, ape::GameObject* tracked) {
    if (auto* map = minimap ? minimap->getInChildren<ape::Minimap>(true) : nullptr) map->setTarget(tracked);
}

// ---- seams

bool inVehicleMode(const ape::Behaviour& manager) {
    auto* driving = ape::seamOn<VehicleDriving>(&manager.gameObject(), manager);
    // A hub without a driving behaviour counts as not driving, so callers such as showGUI then
    // treat the player as on foot.
    return driving && driving->inVehicleMode();
}

void setArrowTarget(const ape::Behaviour& manager, ape::GameObject* arrowObject, ape::GameObject* target) {
    if (!arrowObject) return;
    if (auto* arrow = ape::seamOn<TargetArrow>(arrowObject, manager)) arrow->setTarget(target);
}

void showSubmitText(const ape::Behaviour& manager) {
    auto* interaction = ape::seamOn<InteractionHub>(&manager.gameObject(), manager);
    fx::show(interaction ? interaction->submitText() : nullptr, true);
}

void setScoreText(const ape::Behaviour& manager, int score) {
    auto* texts = ape::seamOn<HudEventTexts>(&manager.gameObject(), manager);
    if (texts) fx::setText(texts->scoreText(), std::to_string(score));
}

void setPerformance(const ape::Behaviour& manager, int questId) {
    if (auto* performance = ape::seamOn<PerformanceSwitch>(&manager.gameObject(), manager))
        performance->SetPerformance(questId);
}

void playDrinkSound(const ape::Behaviour& manager, float volume) {
    auto* sounds = ape::seamOn<SceneSounds>(&manager.gameObject(), manager);
    // The clip comes from the sounds behaviour, but it is played on the manager's object.
    if (sounds) fx::playOneShot(&manager.gameObject(), sounds->drinkSound(), volume);
}

} // namespace game::outside
