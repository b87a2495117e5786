#pragma once
// Seams of the menus and display subsystem that the mission manager calls. Implemented by the
// behaviour named in kImplementer, deriving from ape::Behaviour first and the interface next.
#include "platform/core/seam.hpp"

#include <string_view>

namespace game {

// The performance switch (PerformanceManager, on the hub): which parts of the map a mission needs.
class PerformanceSwitch {
  public:
    static constexpr std::string_view kImplementer = "PerformanceManager";
    virtual ~PerformanceSwitch() = default;
    virtual void SetPerformance(int questNum) = 0; // called as the mission manager sets a mission up
};

} // namespace game
