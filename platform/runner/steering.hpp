#pragma once
// Steers what the player controls toward a point with the controls a person uses, frame by frame,
// seeing only what the screen shows: on foot the object tagged "Player" walks with "Horizontal" and
// "Vertical" in its own frame and turns with "Mouse X"; in a car (an enabled CarController) it
// steers with "Horizontal" and throttles and brakes with "Vertical". No path finding: it heads
// straight for the point and stops within the distance asked for. Distances are horizontal.
#include "platform/core/world.hpp"

#include <string>

namespace ape {

class CarController;

class Steering {
  public:
    explicit Steering(World& world) : world_(world) {}

    enum class State { Moving, Arrived, NoPlayer };
    // Sets the controls for the coming frame; Arrived once it stands (or the car stops) within
    // `within` of the goal.
    State step(Vec3 goal, float within);
    // After the frame: learns how far the look axis turned the player.
    void observe();
    // Lets go of every control it set.
    void release();

    float distanceLeft() const { return distance_; }
    Vec3 position() const { return position_; }
    const char* mover() const { return car_ ? "the car" : "the player"; }

  private:
    State walk(GameObject& player, Vec3 goal, float within);
    State drive(CarController& car, Vec3 goal, float within);
    float measuredSpeed(Vec3 now);

    World& world_;
    CarController* car_ = nullptr;
    const GameObject* moving_ = nullptr;
    float distance_ = 0;
    Vec3 position_{0.0f};
    Vec3 lastPosition_{0.0f};
    bool havePosition_ = false;
    // The look axis: degrees turned per unit of "Mouse X" in one frame, learnt from what happens.
    float lookGain_ = 0;
    int lookSamples_ = 0;
    int lookMisses_ = 0;
    float lookApplied_ = 0;
    float yawBefore_ = 0;
    bool reversing_ = false; // the car backs up to get a goal out of its turning circle
};

} // namespace ape
