#pragma once
// The on-foot camera rig's swipe orbit: the horizontal look axis turns the target; in shoot mode
// the camera's own pitch follows the vertical look axis within limits.
#include "platform/core/world.hpp"

namespace game {

// An angle in degrees brought into -180..180.
float signedAngle(float degrees);

// A solid object (or another character) between the target and the camera pulls the camera in
// along its line of sight, to just in front of what blocks it; clear again, it goes back to the
// place its rig gives it (the normal or the aim point).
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
    bool pullIn = true;
    float lookHeight = 1.6f;   // the line of sight starts this high above the target
    float pullInMargin = 0.3f; // kept between the camera and what blocks the view
    float minDistance = 0.5f;  // never closer than this to the look point

    void shoot();
    void melee();
    void shootMode() {}

    void onUpdate() override;
    void onLateUpdate() override;

  private:
    void storePose();
    bool placed_ = false;
    ape::Vec3 rest_{0.0f};     // local position the rig gave the camera
    ape::Vec3 placedAt_{0.0f}; // local position this pull-in wrote last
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
