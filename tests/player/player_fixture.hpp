#pragma once
// The player object as the game scene builds it, on a flat ground, with stand-ins for the mission
// manager's object and the other subsystems' behaviours the player code reaches by name. Every call
// they receive is written to one journal with the scaled time it came at.
#include "fixture.hpp"

#include "game/player/attack_trigger_c.hpp"
#include "game/player/character_motor_c.hpp"
#include "game/player/player_input_controller_c.hpp"
#include "game/player/player_kinemo_animation_c.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "game/status/status_c.hpp"
#include "platform/anim/animator.hpp"

#include <memory>
#include <string>
#include <vector>

namespace playertest {

struct Call {
    double time;
    std::string what;
};
std::vector<Call>& calls();
// The calls whose text starts with `prefix`, in order.
std::vector<std::string> callsTo(const std::string& prefix);
void note(const ape::Behaviour& b, const std::string& what);

// Stand-ins, registered under the names of the classes they replace.
class QuestManager : public ape::Behaviour {
    APE_TYPE(QuestManager)
  public:
    ape::Ref<ape::GameObject> panelInteract;
    int questId = 0;
    void reached(std::string n) { note(*this, "QuestManager.reached(" + n + ")"); }
    void consumed(std::string n) { note(*this, "QuestManager.consumed(" + n + ")"); }
    void targetKilled(std::string n) { note(*this, "QuestManager.targetKilled(" + n + ")"); }
    void hideGUI() { note(*this, "QuestManager.hideGUI"); }
    void showGUI() { note(*this, "QuestManager.showGUI"); }
    void PauseMenu() {
        note(*this, "QuestManager.PauseMenu");
        world().setTimeScale(0);
    }
};
class CollectionQuest : public ape::Behaviour {
    APE_TYPE(CollectionQuest)
  public:
    void gotOne(ape::GameObject* o) { note(*this, "CollectionQuest.gotOne(" + (o ? o->name : "null") + ")"); }
};
class DrivingManager : public ape::Behaviour {
    APE_TYPE(DrivingManager)
  public:
    void OnTriggerVehicle(ape::GameObject* o, bool touched) {
        note(*this, "DrivingManager.OnTriggerVehicle(" + (o ? o->name : "null") + "," +
                        (touched ? "true" : "false") + ")");
    }
};
class Interactable : public ape::Behaviour {
    APE_TYPE(Interactable)
  public:
    void OnInteractActivate(ape::GameObject* o, ape::GameObject* manager) {
        note(*this, "Interactable.OnInteractActivate(" + (o ? o->name : "null") + "," +
                        (manager ? manager->name : "null") + ")");
    }
    void OnInteractDeactivate() { note(*this, "Interactable.OnInteractDeactivate"); }
};
class SoundContainer : public ape::Behaviour {
    APE_TYPE(SoundContainer)
  public:
    void PlayPickObjectSound() { note(*this, "SoundContainer.PlayPickObjectSound"); }
};
class dogsactive : public ape::Behaviour {
    APE_TYPE(dogsactive)
  public:
    std::vector<ape::Ref<ape::GameObject>> squad1Models;
    void StopJoystick(bool disable) {
        note(*this, std::string("dogsactive.StopJoystick(") + (disable ? "true" : "false") + ")");
    }
    void ResumeJoystick() { note(*this, "dogsactive.ResumeJoystick"); }
};
class PointsAndDestinations : public ape::Behaviour {
    APE_TYPE(PointsAndDestinations)
  public:
    void showNext(ape::GameObject* o) {
        note(*this, "PointsAndDestinations.showNext(" + (o ? o->name : "null") + ")");
    }
};
class EnableAreaC : public ape::Behaviour {
    APE_TYPE(EnableAreaC)
  public:
    void EnableArea(int on) {
        note(*this, "EnableAreaC.EnableArea(" + gameObject().name + "," + std::to_string(on) + ")");
    }
};
class WeaponSwitch : public ape::Behaviour {
    APE_TYPE(WeaponSwitch)
  public:
    std::vector<ape::Ref<ape::GameObject>> weaponsOnHand;
    void saveWeapon(int id) { note(*this, "WeaponSwitch.saveWeapon(" + std::to_string(id) + ")"); }
    void rifleToMelee() { note(*this, "WeaponSwitch.rifleToMelee"); }
};
class MinimapOnOffC : public ape::Behaviour {
    APE_TYPE(MinimapOnOffC)
  public:
    ape::Ref<ape::GameObject> minimapCam;
};
class AIfriendC : public ape::Behaviour {
    APE_TYPE(AIfriendC)
  public:
    ape::Ref<ape::GameObject> mainModel;
};

// An animator with the states the player plays.
ape::Animator& addAnimator(ape::GameObject& model);

class Player : public World {
  protected:
    ape::GameObject* hub = nullptr;
    ape::GameObject* player = nullptr;
    ape::GameObject* model = nullptr;
    ape::GameObject* attackPoint = nullptr;
    std::unique_ptr<PlaneBody> ground;
    // Stand on a physics box with a capsule character controller instead of the plane.
    bool physicsBody = false;
    QuestManager* quest = nullptr;
    dogsactive* selector = nullptr;
    ape::Animator* animator = nullptr;
    game::StatusC* status = nullptr;
    game::NewHealthBarC* meters = nullptr;
    game::CharacterMotorC* motor = nullptr;
    game::AttackTriggerC* attack = nullptr;
    game::PlayerKinemoAnimationC* driver = nullptr;
    game::PlayerInputControllerC* controller = nullptr;

    void SetUp() override;
    void TearDown() override;
    // Builds the hub and the player; `configure` runs before the player's behaviours come live.
    void build(const std::function<void()>& configure = {});

    ape::Input& in() { return world.input(); }
    // A loose object with a tag, for contacts.
    ape::GameObject& thing(const std::string& name, const std::string& tag = "Untagged", ape::Vec3 at = {});
};

} // namespace playertest
