#pragma once
// Calls the mission manager makes into other subsystems' behaviours, one function per call. Those
// classes sit in lower libraries and are called directly; the ones not written yet (DrivingManager,
// arrow, Interactable, HUDEventHandler, PerformanceManager, SoundContainer) are reached through the
// seams their subsystems declare, and a missing one is said once in the log.
#include "platform/core/object.hpp"
#include "platform/core/types.hpp"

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
void setFollowing(ape::GameObject* ally, bool follow); // AIfriendC.allowFollowing
void showFuriousTargets(ape::GameObject* player);      // FuriousAttack.showTargets
void playDrinkAnim(ape::GameObject* player);           // PlayerKinemoAnimationC.PlayDrinkAnim
void trackOnMinimap(ape::GameObject* minimap, ape::GameObject* tracked); // the minimap facility

// Through seams; `manager` is the calling mission manager, whose object holds the hub's behaviours.
bool inVehicleMode(const ape::Behaviour& manager); // DrivingManager
void setArrowTarget(const ape::Behaviour& manager, ape::GameObject* arrow, ape::GameObject* target); // arrow
void showSubmitText(const ape::Behaviour& manager);               // Interactable
void setScoreText(const ape::Behaviour& manager, int score);      // HUDEventHandler
void setPerformance(const ape::Behaviour& manager, int questId);  // PerformanceManager
void playDrinkSound(const ape::Behaviour& manager, float volume); // SoundContainer

} // namespace game::outside
