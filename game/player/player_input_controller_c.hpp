#pragma once
// The player controller: movement, jumping and sprinting from the input; the reactions to trigger
// contacts (vehicles, interaction points, areas, pick-ups, destinations, food); picking things up,
// eating and sleeping.
#include "game/common/seams.hpp"
#include "game/player/seams.hpp"
#include "platform/core/world.hpp"

#include <string>

namespace ape {
class CharacterController;
}

namespace game {

class AttackTriggerC;
class CharacterMotorC;
class dogsactive;
class PlayerKinemoAnimationC;
class StatusC;

class PlayerInputControllerC : public ape::Behaviour {
    APE_TYPE(PlayerInputControllerC)
  public:
    static constexpr float kJumpLock = 0.5f;
    static constexpr float kSleepGlideStep = 0.1f; // units per frame
    static constexpr int kFoodHunger = 20;

    ape::Ref<ape::GameObject> mainModel;
    ape::Ref<ape::GameObject> fpsCam;
    bool canSprint = true;
    bool sprint = false;
    float sprintSpeed = 12;
    float walkSpeed = 6;
    float useStamina = 0.04f;
    float maxStamina = 1;
    float stamina = 1;
    // Share of maxStamina regained per second while not sprinting.
    float staminaRefill = 0.25f;
    bool alwJump = false;
    float RotationSpeed = 1;
    ape::Vec3 _direction{0.0f};
    bool rotating = false;
    ape::Quat _lookRotation{1, 0, 0, 0};
    bool useKinemo = true;
    ape::Ref<ape::GameObject> home;
    ape::Ref<ape::GameObject> maleSleepPos, femaleSleepPos;
    ape::Ref<ape::GameObject> mate;
    bool moveSleep = false;
    ape::Seam<MissionEvents> questM;    // the mission manager
    ape::Seam<FoodCollection> colQuest; // the collection side quest
    ape::Ref<CharacterMotorC> motor;
    ape::Ref<ape::CharacterController> controller;
    bool eats = false;
    bool runr = false;
    bool tutorial = true;
    int tutorialprogress = 0;

    void enableFpsCam();
    void disableFpsCam();
    void rotateTowards(ape::GameObject* node);
    void Sleep();
    bool sleeping() const { return sleeping_; }

    // Mission checks of eating and of picking wood.
    void checkIfFoodQuest();
    void checkIfPickObjectQuest();

    // Trigger contacts of the player's collider, by the other object.
    void triggerEnter(ape::GameObject& other);
    void triggerExit(ape::GameObject& other);

    ape::Routine jumping();
    ape::Routine Dasher();
    ape::Routine rotateDelay();
    ape::Routine picked(ape::Ref<ape::GameObject> pickedObject);
    ape::Routine SleepRoutine();

    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;
    void onTriggerEnter(ape::Collider& other) override;
    void onTriggerExit(ape::Collider& other) override;

  private:
    void sleepGlide();
    bool touchedGround() const;
    void endSprint();
    ape::GameObject* hub() const; // the mission manager's object
    dogsactive* selector() const; // the active-model selector on it
    // The mission manager and the side quest, looked up again (and missed once in the log) when
    // they were not there at creation.
    MissionEvents* mission();
    FoodCollection* collection();
    // A seam on the mission manager's object; a missing one is said once in the log.
    template <class I> I* onHub() const { return ape::seamOn<I>(hub(), *this); }
    AttackTriggerC* attack() const;
    PlayerKinemoAnimationC* driver() const;
    StatusC* status() const;

    bool sleeping_ = false;
    bool winded_ = false; // stamina ran out; a new sprint needs a fresh press
};

} // namespace game
