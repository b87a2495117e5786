#pragma once
// Seams of the non-player characters' subsystem that higher subsystems implement or call: the area
// switches the player and the cars step into, and the control events a pushed victim reports. Each
// interface is implemented by the behaviour named in kImplementer, deriving from ape::Behaviour
// first and the interface next.
#include "platform/core/seam.hpp"

#include <string_view>

namespace game {

// An area's switch (EnableAreaC, on an object tagged "Area"): 1 when a player or a driven car
// enters its trigger volume, 0 when it leaves.
class AreaSwitch {
  public:
    static constexpr std::string_view kImplementer = "EnableAreaC";
    virtual ~AreaSwitch() = default;
    virtual void EnableArea(int status) = 0;
};

// The leg-push mini-game's handler (ControlEventHandler, on the hub), told by each victim that falls.
class LegPushEvents {
  public:
    static constexpr std::string_view kImplementer = "ControlEventHandler";
    virtual ~LegPushEvents() = default;
    virtual void LegPushResult() = 0;
};

} // namespace game
