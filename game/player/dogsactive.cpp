/*
 * Keeps one visible model of the player in step with the components that animate it, and controls
 * the joystick and camera rig around it. Creation or SetModelAtRunTime chooses currentModel, and
 * bindModel then hands it to the attack, animation and fury components. The joystick methods look
 * the stick up on each call and do nothing to it when there is none. Hiding the joystick object
 * and zeroing its speeds are separate actions, which the methods combine in different ways.
 */
#include "game/player/dogsactive.hpp"

#include "game/common/process_wide.hpp"
#include "game/common/scene_calls.hpp"
#include "game/player/attack_trigger_c.hpp"
#include "game/player/player_kinemo_animation_c.hpp"
#include "game/status/furious_attack.hpp"
#include "game/vehicles/vehicle_camera.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/touch/touch.hpp"

namespace game {

namespace {
ape::VirtualJoystick* stickOn(ape::GameObject* joy) {
    return joy ? joy->getInChildren<ape::VirtualJoystick>(true) : nullptr;
}
} // namespace

void dogsactive::onCreate() {
    world().setTimeScale(1);
    fx::show(germanshepherds, true);
    // Only character 0 picks its model by the process-wide count. For other characters
    // currentModel stays as it was set on the component.
    if (process::CharacterSelection.characterID == 0) {
        int i = process::gameplay.count;
        if (i >= 0 && i < static_cast<int>(squad1Models.size()) &&
            squad1Models[static_cast<std::size_t>(i)]) {
            currentModel = squad1Models[static_cast<std::size_t>(i)];
            currentModel->setActive(true);
        } else {
            // A bad index or empty slot is only logged, and currentModel keeps its earlier value
            // for bindModel.
            ape::log("dogsactive on ", gameObject().name, ": no model ", i, " in squad1Models");
        }
    }
    bindModel();
}

void dogsactive::onStart() {
    fx::show(joysticks, true);
}

// Must run after every change of currentModel, or the components would go on driving the previous
// model. Each component is optional on the player.
void dogsactive::bindModel() {
    ape::GameObject* player = germanshepherds;
    if (!player || !currentModel) return;
    if (auto* attack = player->get<AttackTriggerC>()) attack->mainModel = currentModel;
    if (auto* driver = player->get<PlayerKinemoAnimationC>())
        driver->animator = static_cast<ape::Animator*>(fx::animatorOf(currentModel));
    // The furious attack's charge and bite play on the model the player sees.
    if (auto* fury = player->get<FuriousAttack>()) fury->mainModel = currentModel;
}

void dogsactive::SetModelAtRunTime(int modelNum) {
    // Rejected before anything is hidden, so a bad number leaves the present model showing.
    if (modelNum < 0 || modelNum >= static_cast<int>(squad1Models.size())) {
        ape::log("dogsactive on ", gameObject().name, ": no model ", modelNum, " in squad1Models");
        return;
    }
    // Hides the whole list first, so the previous model does not remain visible beside the new
    // one.
    for (auto& m : squad1Models)
        fx::show(m, false);
    currentModel = squad1Models[static_cast<std::size_t>(modelNum)];
    fx::show(currentModel, true);
    bindModel();
}

void dogsactive::StopJoystick(bool disableJoystick) {
    // Zero speeds stop the movement while the stick can stay on screen; hiding it is up to the
    // flag.
    if (auto* stick = stickOn(joysticks)) stick->setSpeeds(0, 0);
    if (disableJoystick) fx::show(joysticks, false);
}

void dogsactive::ResumeJoystick() {
    // Restores the fixed acting speeds, not those in force before the stop, so values given to
    // JoystickValueSetting must be set again.
    if (auto* stick = stickOn(joysticks)) stick->setSpeeds(ActingSpeedX, ActingSpeedY);
    fx::show(joysticks, true);
}

void dogsactive::enableComponents() {
    ResumeJoystick();
    fx::show(joysticks, true);
}

void dogsactive::disableComponents() {
    // The work runs as a routine behind a wait, so callers should not count on the joystick being
    // hidden when this returns.
    start(disable(), "disable");
}

ape::Routine dogsactive::disable() {
    co_await ape::waitSeconds(0);
    // Passing false only zeroes the speeds; the next line does the hiding.
    StopJoystick(false);
    fx::show(joysticks, false);
}

void dogsactive::JoystickValueSetting(ape::GameObject* target, float xSpeed, float ySpeed, bool enable,
                                      std::string setting) {
    if (auto* stick = stickOn(joysticks)) {
        stick->setTargets(target);
        stick->setSpeeds(xSpeed, ySpeed);
        // Swaps the axes, so horizontal stick movement drives Y and vertical drives X. Any other
        // setting leaves the axes as they are, including an earlier swap.
        if (setting == "settingA") {
            stick->horizontalAxis = ape::Axis::Y;
            stick->verticalAxis = ape::Axis::X;
        }
    }
    // False does not hide the joystick; it leaves its visibility unchanged.
    if (enable) fx::show(joysticks, true);
}

void dogsactive::setJoystickVerticalSpeed(float speed) {
    if (auto* stick = stickOn(joysticks)) stick->verticalSpeed = speed;
}

void dogsactive::setJoystickEnabled(bool on) {
    if (auto* stick = stickOn(joysticks)) stick->setEnabled(on);
}

void dogsactive::CameraRefresh() {
    start(CamRefreshRoutine(), "CamRefreshRoutine");
}

ape::Routine dogsactive::CamRefreshRoutine() {
    // Switches the rig off for a tenth of a second and on again. Without a rig the routine just
    // waits for the next frame and ends.
    if (auto* rig = cams ? cams->get<VehicleCamera>() : nullptr) {
        rig->setEnabled(false);
        co_await ape::waitSeconds(0.1f);
        rig->setEnabled(true);
    }
    co_await ape::nextFrame();
}

void dogsactive::StopJoystickPlayer() {
    if (!currentModel) return;
    // The flag is cleared before idle is played, so a running combo is not left requested in the
    // animator.
    fx::setAnimatorBool(currentModel, "Combo1", false);
    fx::playState(currentModel, "idle");
}

void dogsactive::FpsCamera() {
    ape::GameObject* action = germanshepherds ? germanshepherds->find("ActionCamera") : nullptr;
    // Each call flips between the two cameras. tps is true while the cams rig is the one shown, so
    // it must match the scene's starting state for the first call to have an effect.
    if (tps) {
        fx::show(action, true);
        fx::show(cams, false);
        tps = false;
    } else {
        fx::show(action, false);
        fx::show(cams, true);
        tps = true;
    }
}

APE_REGISTER(dogsactive, t) {
    t.field("germanshepherds", &dogsactive::germanshepherds)
        .field("joysticks", &dogsactive::joysticks)
        .field("cams", &dogsactive::cams)
        .field("actionCam", &dogsactive::actionCam)
        .field("squad1Models", &dogsactive::squad1Models)
        .field("currentModel", &dogsactive::currentModel)
        .field("tps", &dogsactive::tps);
    // These strings are used for calls by name: links.cpp reaches StopJoystick and ResumeJoystick
    // this way, so renaming one here means changing it there too.
    t.method("SetModelAtRunTime", &dogsactive::SetModelAtRunTime)
        .method("StopJoystick", &dogsactive::StopJoystick)
        .method("ResumeJoystick", &dogsactive::ResumeJoystick)
        .method("enableComponents", &dogsactive::enableComponents)
        .method("disableComponents", &dogsactive::disableComponents)
        .method("JoystickValueSetting", &dogsactive::JoystickValueSetting)
        .method("CameraRefresh", &dogsactive::CameraRefresh)
        .method("StopJoystickPlayer", &dogsactive::StopJoystickPlayer)
        .method("FpsCamera", &dogsactive::FpsCamera);
}

} // namespace game
