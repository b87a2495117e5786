#pragma once
// Seams of the HUD markers that the mission manager calls. Implemented by the behaviour named in
// kImplementer, deriving from ape::Behaviour first and the interface next.
#include "platform/core/seam.hpp"

#include <string_view>

namespace game {

// The target arrow (arrow, one per selectable character): points the player at a place.
class TargetArrow {
  public:
    static constexpr std::string_view kImplementer = "arrow";
    virtual ~TargetArrow() = default;
    virtual void setTarget(ape::GameObject* target) = 0; // null: nothing to point at
};

} // namespace game
