/*
 * Lets player code reach quest, vehicle, interaction, weapon and minimap behaviours without
 * including their headers. Most functions find a behaviour by type name on a given object or in
 * the world, pack the arguments into values and call a method or read a field by name. The strings
 * are therefore the contract: they must match the registered names exactly, and the compiler
 * cannot check them.
 */
#include "game/player/links.hpp"

#include "game/player/controller_body.hpp"
#include "platform/core/by_name.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics.hpp"
#include "platform/touch/touch.hpp"

#include <vector>

namespace game::links {

namespace {

ape::Behaviour* findOn(const ape::GameObject* o, std::string_view type) {
    return ape::byname::find(o, type);
}
using ape::byname::call;
using ape::byname::findInWorld;
using ape::byname::objectField;
using ape::byname::objectList;

ape::Value text(const std::string& s) {
    return ape::Value::of(s);
}

} // namespace

// The caller owns the returned body, which refers to the controller on o and must not outlive it.
// Null means o has no controller.
std::unique_ptr<MotorBody> characterBodyOf(ape::GameObject& o) {
    auto* cc = o.get<ape::CharacterController>();
    return cc ? makeControllerBody(*cc) : nullptr;
}

ape::GameObject* colliderObject(ape::Collider& c) {
    return &c.gameObject();
}

ape::Behaviour* questManager(ape::World& w) {
    return findInWorld(w, "QuestManager");
}
void reached(ape::Behaviour* m, const std::string& name) {
    // The quest functions take the behaviour itself, so a caller can look it up once with
    // questManager and use it for several calls.
    call(m, "reached", {text(name)});
}
void consumed(ape::Behaviour* m, const std::string& name) {
    call(m, "consumed", {text(name)});
}
void targetKilled(ape::Behaviour* m, const std::string& name) {
    call(m, "targetKilled", {text(name)});
}
void hideGUI(ape::Behaviour* m) {
    call(m, "hideGUI");
}
void showGUI(ape::Behaviour* m) {
    call(m, "showGUI");
}
bool pauseMenu(ape::Behaviour* m) {
    // The method is checked for first, so a null behaviour or one without PauseMenu gives false.
    return m && m->typeInfo().hasMethod("PauseMenu") && call(m, "PauseMenu");
}
ape::GameObject* panelInteract(ape::Behaviour* m) {
    return objectField(m, "panelInteract");
}
int runningQuestId(ape::Behaviour* m) {
    auto v = ape::byname::get(m, "questId");
    // A missing field or one that is not an integer reads as -1.
    return v && v->kind == ape::Kind::Int ? v->i : -1;
}

ape::Behaviour* collectionQuest(ape::World& w) {
    return findInWorld(w, "CollectionQuest");
}
void gotOne(ape::Behaviour* q, ape::GameObject* food) {
    call(q, "gotOne", {ape::Value::of(food)});
}

void onTriggerVehicle(ape::GameObject* hub, ape::GameObject* vehicle, bool touched) {
    call(findOn(hub, "DrivingManager"), "OnTriggerVehicle",
         {ape::Value::of(vehicle), ape::Value::of(touched)});
}
void interactActivate(ape::GameObject* hub, ape::GameObject* object) {
    ape::Behaviour* b = findOn(hub, "Interactable");
    if (!b) return;
    // OnInteractActivate exists in two forms. The one taking the object and the hub is preferred,
    // and the one taking only the object is used when the lookup finds no match for both
    // arguments.
    std::vector<ape::Value> withManager{ape::Value::of(object), ape::Value::of(hub)};
    if (b->typeInfo().findMethod("OnInteractActivate", withManager))
        call(b, "OnInteractActivate", withManager);
    else
        call(b, "OnInteractActivate", {ape::Value::of(object)});
}
void interactDeactivate(ape::GameObject* hub) {
    call(findOn(hub, "Interactable"), "OnInteractDeactivate");
}
void playPickObjectSound(ape::GameObject* hub) {
    call(findOn(hub, "SoundContainer"), "PlayPickObjectSound");
}
void stopJoystick(ape::GameObject* hub, bool disable) {
    // The flag decides whether the joystick is also hidden; its speeds are zeroed either way.
    call(findOn(hub, "dogsactive"), "StopJoystick", {ape::Value::of(disable)});
}
void resumeJoystick(ape::GameObject* hub) {
    call(findOn(hub, "dogsactive"), "ResumeJoystick");
}
std::vector<ape::GameObject*> squad1Models(ape::GameObject* hub) {
    return objectList(findOn(hub, "dogsactive"), "squad1Models");
}
void showNext(ape::GameObject* hub, ape::GameObject* item) {
    call(findOn(hub, "PointsAndDestinations"), "showNext", {ape::Value::of(item)});
}

void enableArea(ape::GameObject* area, int on) {
    // on is passed as an integer, not a bool, so EnableArea has to accept that kind of value.
    call(findOn(area, "EnableAreaC"), "EnableArea", {ape::Value::of(on)});
}

void saveWeapon(ape::GameObject* player, int id) {
    call(findOn(player, "WeaponSwitch"), "saveWeapon", {ape::Value::of(id)});
}
std::vector<ape::GameObject*> weaponsOnHand(ape::GameObject* player) {
    return objectList(findOn(player, "WeaponSwitch"), "weaponsOnHand");
}
void rifleToMelee(ape::GameObject* player) {
    call(findOn(player, "WeaponSwitch"), "rifleToMelee");
}

ape::GameObject* allyModel(ape::GameObject* mate) {
    ape::GameObject* model = objectField(findOn(mate, "AIfriendC"), "mainModel");
    // Falls back to the mate itself, so the result is null only when mate is null.
    return model ? model : mate;
}

void minimapFollow(ape::GameObject* minimapObject, ape::GameObject* player) {
    if (!minimapObject || !player) return;
    // The minimap switch's camera carries the map; a map on the tagged object itself also counts.
    ape::GameObject* cam = objectField(findOn(minimapObject, "MinimapOnOffC"), "minimapCam");
    // Tries the switch's camera first and then the object itself, skipping a null camera. Only the
    // first map found is retargeted, and if neither has one nothing changes.
    for (ape::GameObject* o : {cam, minimapObject})
        if (auto* map = o ? o->getInChildren<ape::Minimap>(true) : nullptr) {
            map->setTarget(player);
            return;
        }
}

} // namespace game::links
