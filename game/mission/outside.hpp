#pragma once
// Calls this subsystem makes into classes that other subsystems own. Each function is the one call
// site for its class; it reaches the class through the type registry by the names the classes are
// registered with, and does nothing while no such behaviour is on the object.
#include "platform/core/object.hpp"

namespace game::outside {

// StatusC (character status).
void setHealth(ape::GameObject* player, int health);
// NewHealthBarC (survival meters).
void setHungerAndThirst(ape::GameObject* player, float hunger, float thirst);
void fillThirst(ape::GameObject* player, float amount);
// PlayerInputControllerC (player controller).
ape::Behaviour* playerController(ape::GameObject* player);
void setEats(ape::Behaviour* controller, bool eats);
// WeaponSwitch (weapons), on the player object or above the model passed.
void activateEquipmentForTime(ape::GameObject* player, int equipID, float time, bool disableActiveWeapon);
void nextWeapon(ape::GameObject* player);

// Other subsystems' classes the mission code calls; those not in the tree yet (DrivingManager,
// arrow, Interactable, HUDEventHandler, PerformanceManager, SoundContainer) are reached by their
// registered names.
bool inVehicleMode(ape::GameObject* hub);                             // DrivingManager.ModeVehicle
void setFollowing(ape::GameObject* ally, bool follow);                // AIfriendC.allowFollowing
void showFuriousTargets(ape::GameObject* player);                     // FuriousAttack.showTargets
void setArrowTarget(ape::GameObject* arrow, ape::GameObject* target); // arrow.target
void showSubmitText(ape::GameObject* hub);                            // Interactable.submitText
void setScoreText(ape::Behaviour* hudEventHandler, int score);        // HUDEventHandler.controlsA.scoreText
void setPerformance(ape::GameObject* hub, int questId);               // PerformanceManager.SetPerformance
void playDrinkAnim(ape::GameObject* player);                          // PlayerKinemoAnimationC.PlayDrinkAnim
void playDrinkSound(ape::GameObject* hub, float volume);              // SoundContainer.drinkSound
void playPickObjectSound(ape::GameObject* hub);                       // SoundContainer.PlayPickObjectSound
void trackOnMinimap(ape::GameObject* minimap, ape::GameObject* tracked); // minimap controller
ape::Behaviour* findOnObject(ape::GameObject* o, const char* type);

} // namespace game::outside
