#pragma once
// Seams of the driving manager (DrivingManager, on the hub), which the player and the mission
// manager call. Implemented by the behaviour named in kImplementer, deriving from ape::Behaviour
// first and the interface next.
#include "platform/core/seam.hpp"

#include <string_view>

namespace game {

class VehicleDriving {
  public:
    static constexpr std::string_view kImplementer = "DrivingManager";
    virtual ~VehicleDriving() = default;
    // The player's trigger touched (true) or left (false) an object tagged "Vehicle" or "Bike".
    virtual void OnTriggerVehicle(ape::GameObject* vehicle, bool touched) = 0;
    // The player sits in a vehicle (showing the HUD then keeps the on-foot joystick off).
    virtual bool inVehicleMode() const = 0;
};

} // namespace game
