#pragma once
// A car on four (or more) suspension rays: the object needs a Rigidbody (the chassis, with its
// solid colliders). The controller drives only while it is enabled: it then reads the input model
// ("Horizontal" steers, "Vertical" accelerates, brakes and reverses, `handBrakeKey` locks the
// rear wheels). Disabled, the car is parked: no engine, brakes on every wheel, so it keeps still
// and can still be pushed.
#include "platform/core/world.hpp"
#include "platform/physics/physics_world.hpp"

#include <string>
#include <vector>

namespace ape {

namespace physics_detail {
struct Entry;
}

class CarController : public Behaviour {
    APE_TYPE(CarController)
  public:
    struct Wheel {
        Vec3 position{0.0f}; // suspension mount, in the car's own frame
        bool steer = false;
        bool motor = false;
        bool handBrake = false;
        static void reflect(RecordBuilder<Wheel>& b);
    };

    // Front wheels steer, rear wheels drive and take the hand brake.
    std::vector<Wheel> wheels = {
        {{-0.8f, 0.0f, 1.3f}, true, false, false},
        {{0.8f, 0.0f, 1.3f}, true, false, false},
        {{-0.8f, 0.0f, -1.3f}, false, true, true},
        {{0.8f, 0.0f, -1.3f}, false, true, true},
    };
    float wheelRadius = 0.35f;
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 25.0f; // per unit of chassis mass
    float suspensionDamping = 2.5f;
    float suspensionCompression = 4.0f;
    float friction = 2.5f;       // wheel grip
    float rollInfluence = 0.1f;  // 0 keeps the car from rolling over in turns
    float motorTorque = 4000.0f; // engine force at full throttle, newtons over all driving wheels
    float reverseTorque = 2000.0f;
    float brakeForce = 2500.0f;       // newtons per wheel at full brake
    float handBrakeForce = 5000.0f;   // newtons per hand-brake wheel
    float parkedBrakeForce = 3000.0f; // newtons per wheel while not driven
    float maxSteerAngle = 30.0f;      // degrees
    float steerSpeed = 120.0f;        // degrees per second the wheels turn
    float maxSpeed = 120.0f;          // km/h; no engine force above it
    std::string handBrakeKey = "Space";
    // The car's driving-controls canvas, shown and hidden by the vehicle code.
    Ref<GameObject> drivingControls;

    // Forward speed in km/h (negative when reversing).
    float forwardSpeed() const;
    // Speed in km/h over the ground, whatever the direction (the springs' bounce left out).
    float speed() const;
    bool driven() const { return isActiveAndEnabled(); }
    // Wheel world poses, for drawing.
    std::size_t wheelCount() const { return wheels.size(); }
    Mat4 wheelPose(std::size_t i) const;
    bool wheelOnGround(std::size_t i) const;
    // Current control values (after smoothing), for tests and the HUD.
    float steerAngle() const { return steer_; }
    float throttle() const { return throttle_; }
    float brake() const { return brake_; }

    void onCreate() override;
    void onDestroy() override;

  private:
    friend struct PhysicsWorld::Impl;
    physics_detail::Entry* entry_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    float steer_ = 0;    // degrees, + right
    float throttle_ = 0; // -1..1 engine share
    float brake_ = 0;    // brake force per wheel
    bool handBrake_ = false;
    bool warned_ = false; // about a missing Rigidbody
};

} // namespace ape
