#pragma once
// Calls from the player code into classes other subsystems own and that are reached through the
// type registry by their registered names (the class either lives in a library the player code
// must not depend on, or is not in the tree yet). Each function is the one call site for its class
// and does nothing when no such behaviour is there.
#include "game/player/motor_body.hpp"
#include "platform/core/object.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ape {
class World;
}

namespace game::links {

// ---- Physics: the capsule character controller on an object, adapted for the motor.
std::unique_ptr<MotorBody> characterBodyOf(ape::GameObject& o);
// The object a trigger contact came from.
ape::GameObject* colliderObject(ape::Collider& c);

// ---- QuestManager (mission flow). `manager` is the mission manager behaviour.
ape::Behaviour* questManager(ape::World& w);
void reached(ape::Behaviour* manager, const std::string& name);
void consumed(ape::Behaviour* manager, const std::string& name);
void targetKilled(ape::Behaviour* manager, const std::string& name);
void hideGUI(ape::Behaviour* manager);
void showGUI(ape::Behaviour* manager);
// Opens the pause window; false when the manager cannot.
bool pauseMenu(ape::Behaviour* manager);
ape::GameObject* panelInteract(ape::Behaviour* manager);
// The running mission's id (the manager's questId); -1 without a manager.
int runningQuestId(ape::Behaviour* manager);

// ---- CollectionQuest (side quests).
ape::Behaviour* collectionQuest(ape::World& w);
void gotOne(ape::Behaviour* quest, ape::GameObject* food);

// ---- Behaviours on the mission manager's object.
void onTriggerVehicle(ape::GameObject* hub, ape::GameObject* vehicle, bool touched); // DrivingManager
void interactActivate(ape::GameObject* hub, ape::GameObject* object);                // Interactable
void interactDeactivate(ape::GameObject* hub);                                       // Interactable
void playPickObjectSound(ape::GameObject* hub);                                      // SoundContainer
void stopJoystick(ape::GameObject* hub, bool disable);                               // dogsactive
void resumeJoystick(ape::GameObject* hub);                                           // dogsactive
std::vector<ape::GameObject*> squad1Models(ape::GameObject* hub);                    // dogsactive
void showNext(ape::GameObject* hub, ape::GameObject* item);                          // PointsAndDestinations

// ---- Area activation.
void enableArea(ape::GameObject* area, int on); // EnableAreaC.EnableArea

// ---- Weapon switching, on the player object.
void saveWeapon(ape::GameObject* player, int id);
std::vector<ape::GameObject*> weaponsOnHand(ape::GameObject* player);
void rifleToMelee(ape::GameObject* player);

// ---- Allies: the visible model of the mate's AIfriendC (the mate itself when it has none).
ape::GameObject* allyModel(ape::GameObject* mate);

// ---- Minimap: the map on the minimap camera of the object tagged "Minimap" (its MinimapOnOffC's
// minimapCam) follows `player`.
void minimapFollow(ape::GameObject* minimapObject, ape::GameObject* player);

} // namespace game::links
