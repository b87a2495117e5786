#pragma once
// The active-model selector: knows the player object, the visible ape model in it, the on-foot
// camera rig and the virtual joystick; picks the model chosen in the store and retargets, stops,
// resumes and hides the joystick for the actions and scripted moments of the missions.
#include "platform/core/object.hpp"

#include <string>
#include <vector>

namespace game {

class dogsactive : public ape::Behaviour {
    APE_TYPE(dogsactive)
  public:
    using ObjRef = ape::Ref<ape::GameObject>;

    ObjRef germanshepherds; // the player object
    ObjRef joysticks;       // the virtual joystick
    ObjRef cams;            // the on-foot camera rig
    ObjRef actionCam;
    std::vector<ObjRef> squad1Models;
    ObjRef currentModel;
    bool tps = true;

    // Joystick speeds when acting.
    static constexpr float ActingSpeedX = 70;
    static constexpr float ActingSpeedY = 4;

    void onCreate() override;
    void onStart() override;

    ape::GameObject* getActivePlayer() { return germanshepherds.get(); }
    ape::GameObject* getActiveJoystick() { return joysticks.get(); }
    ape::GameObject* getActiveCamera() { return cams.get(); }
    void SetModelAtRunTime(int modelNum);
    void StopJoystick(bool disableJoystick);
    void ResumeJoystick();
    void enableComponents();
    void disableComponents();
    void JoystickValueSetting(ape::GameObject* target, float xSpeed, float ySpeed, bool enable,
                              std::string setting);
    void CameraRefresh();
    void StopJoystickPlayer();
    void FpsCamera();
    ape::Routine disable();
    ape::Routine CamRefreshRoutine();

    // The joystick's vertical speed alone (the drink routine stops walking this way).
    void setJoystickVerticalSpeed(float speed);
    void setJoystickEnabled(bool on);

  private:
    void bindModel();
};

} // namespace game
