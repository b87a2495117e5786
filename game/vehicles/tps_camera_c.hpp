#pragma once
// The on-foot camera rig's swipe orbit: the horizontal look axis turns the target; in shoot mode
// the camera's own pitch follows the vertical look axis within limits.
#include "platform/core/world.hpp"

namespace game {

// An angle in degrees brought into -180..180.
float signedAngle(float degrees);

class TPSCameraC : public ape::Behaviour {
    APE_TYPE(TPSCameraC)
  public:
    ape::Ref<ape::GameObject> target;
    float angularSpeed = 50;
    float minY = -30, maxY = 30; // pitch limits
    float minX = -30, maxX = 30; // yaw limits
    bool lockOn = false;
    float RotLeftRight = 0;
    float RotUpDown = 0;
    ape::Vec3 euler{0.0f};

    void shoot();
    void melee();
    void shootMode() {}

    void onUpdate() override;

  private:
    void storePose();
};

// The simpler swipe orbit.
class TPSCamera : public ape::Behaviour {
    APE_TYPE(TPSCamera)
  public:
    ape::Ref<ape::GameObject> target;
    float XSpeed = 1;
    float YSpeed = 1;
    bool enableYAxis = false;

    void shootMode() { enableYAxis = !enableYAxis; }
    void onUpdate() override;
};

} // namespace game
