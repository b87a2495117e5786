#pragma once
// The player object as the game scene builds it, on a flat ground, with the real active-model
// selector and stand-ins for the other subsystems' behaviours the player code reaches through their
// seams. Every call the stand-ins receive is written to one journal with the scaled time it came at.
#include "fixture.hpp"

#include "game/common/seams.hpp"
#include "game/npc/seams.hpp"
#include "game/player/attack_trigger_c.hpp"
#include "game/player/character_motor_c.hpp"
#include "game/player/dogsactive.hpp"
#include "game/player/player_input_controller_c.hpp"
#include "game/player/player_kinemo_animation_c.hpp"
#include "game/player/seams.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "game/status/status_c.hpp"
#include "game/vehicles/seams.hpp"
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

// Stand-ins for the behaviours of other subsystems that the player reaches through their seams,
// each noting what it receives under the name of the class it stands in for.
class QuestManager : public ape::Behaviour,
                     public game::MissionEvents,
                     public game::MissionHud,
                     public game::MissionObjects {
    APE_TYPE(QuestManager)
  public:
    ape::Ref<ape::GameObject> panelInteract;
    int questId = 0;
    void reached(std::string n) override { note(*this, "QuestManager.reached(" + n + ")"); }
    void consumed(std::string n) override { note(*this, "QuestManager.consumed(" + n + ")"); }
    void targetKilled(std::string n) override { note(*this, "QuestManager.targetKilled(" + n + ")"); }
    void targetGoal(std::string n) override { note(*this, "QuestManager.targetGoal(" + n + ")"); }
    void GameOver() override { note(*this, "QuestManager.GameOver"); }
    void GameOver(std::string r) override { note(*this, "QuestManager.GameOver(" + r + ")"); }
    int getQuestID() override { return questId; }
    void hideGUI() override { note(*this, "QuestManager.hideGUI"); }
    void showGUI() override { note(*this, "QuestManager.showGUI"); }
    void PauseMenu() override {
        note(*this, "QuestManager.PauseMenu");
        world().setTimeScale(0);
    }
    ape::GameObject* touchControls() const override { return nullptr; }
    ape::GameObject* interactPanel() const override { return panelInteract.get(); }
    ape::GameObject* screenFader() const override { return nullptr; }
};
class CollectionQuest : public ape::Behaviour, public game::FoodCollection {
    APE_TYPE(CollectionQuest)
  public:
    void gotOne(ape::GameObject* o) override {
        note(*this, "CollectionQuest.gotOne(" + (o ? o->name : "null") + ")");
    }
};
class DrivingManager : public ape::Behaviour, public game::VehicleDriving {
    APE_TYPE(DrivingManager)
  public:
    void OnTriggerVehicle(ape::GameObject* o, bool touched) override {
        note(*this, "DrivingManager.OnTriggerVehicle(" + (o ? o->name : "null") + "," +
                        (touched ? "true" : "false") + ")");
    }
    bool inVehicleMode() const override { return false; }
};
class Interactable : public ape::Behaviour, public game::InteractionHub {
    APE_TYPE(Interactable)
  public:
    void OnInteractActivate(ape::GameObject* o, ape::GameObject* manager) override {
        note(*this, "Interactable.OnInteractActivate(" + (o ? o->name : "null") + "," +
                        (manager ? manager->name : "null") + ")");
    }
    void OnInteractDeactivate() override { note(*this, "Interactable.OnInteractDeactivate"); }
    ape::GameObject* submitText() const override { return nullptr; }
};
class SoundContainer : public ape::Behaviour, public game::SceneSounds {
    APE_TYPE(SoundContainer)
  public:
    void PlayPickObjectSound() override { note(*this, "SoundContainer.PlayPickObjectSound"); }
    void PlayKickSound() override { note(*this, "SoundContainer.PlayKickSound"); }
    void PlayOpenDoorSound() override { note(*this, "SoundContainer.PlayOpenDoorSound"); }
    void PlayfallSound() override { note(*this, "SoundContainer.PlayfallSound"); }
    void PlayBullyLaughSound() override { note(*this, "SoundContainer.PlayBullyLaughSound"); }
    void PlayTeacherHitSound() override { note(*this, "SoundContainer.PlayTeacherHitSound"); }
    ape::SoundRef drinkSound() const override { return {}; }
};
class PointsAndDestinations : public ape::Behaviour, public game::DestinationChain {
    APE_TYPE(PointsAndDestinations)
  public:
    void showNext(ape::GameObject* o) override {
        note(*this, "PointsAndDestinations.showNext(" + (o ? o->name : "null") + ")");
    }
};
class EnableAreaC : public ape::Behaviour, public game::AreaSwitch {
    APE_TYPE(EnableAreaC)
  public:
    void EnableArea(int on) override {
        note(*this, "EnableAreaC.EnableArea(" + gameObject().name + "," + std::to_string(on) + ")");
    }
};
class MinimapOnOffC : public ape::Behaviour, public game::MinimapCamera {
    APE_TYPE(MinimapOnOffC)
  public:
    ape::Ref<ape::GameObject> minimapCam;
    ape::GameObject* minimapCamera() const override { return minimapCam.get(); }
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
    game::dogsactive* selector = nullptr;
    ape::GameObject* joystick = nullptr; // the selector's virtual joystick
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
    // What the selector last did to the joystick: "acting" (resumed), "stopped", or "untouched".
    std::string stick() const;
    void resetStick(); // back to "untouched", to see the next call

    // A loose object with a tag, for contacts.
    ape::GameObject& thing(const std::string& name, const std::string& tag = "Untagged", ape::Vec3 at = {});
};

} // namespace playertest
