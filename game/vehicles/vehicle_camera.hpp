#pragma once
// The car chase camera: follows the target's heading at a fixed pitch, pulls in when its view is
// blocked or its trigger volume touches something, and cycles through fixed view points on C.
// Also the fly-to camera for scripted shots and the pointer that keeps facing a target.
#include "platform/core/world.hpp"

#include <vector>

namespace game {

// Eases an angle (degrees) toward a target along the shorter way round, as a critically damped
// spring with the given smoothing time; `velocity` is its state.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);

class VehicleCamera : public ape::Behaviour {
    APE_TYPE(VehicleCamera)
  public:
    ape::Ref<ape::GameObject> target;
    float smooth = 0.3f;
    float distance = 5;
    float height = 1;
    float Angle = 20;
    bool cameraCollision = false;
    float minDistance = 1;
    float maxDistance = 0;
    float tempDistance = 0;
    float lerpSpeed = 3;
    std::vector<ape::Ref<ape::GameObject>> cameraSwitchView;
    int lineOfSightMask = 0; // layers that block the view; none by default
    float yVelocity = 0;
    int Switch = 0;

    void CamSwitch();

    void onCreate() override;
    void onLateUpdate() override;
    void onTriggerEnter(ape::Collider&) override;
    void onTriggerExit(ape::Collider&) override;
};

class CameraCode : public ape::Behaviour {
    APE_TYPE(CameraCode)
  public:
    bool MoveForward = false;
    ape::Ref<ape::GameObject> Target;
    float Speed = 10;

    void onUpdate() override;
};

class lookAt : public ape::Behaviour {
    APE_TYPE(lookAt)
  public:
    ape::Ref<ape::GameObject> enemy;

    void onLateUpdate() override;
};

} // namespace game
