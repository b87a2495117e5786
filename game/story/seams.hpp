#pragma once
// Seams the story code calls into the mission manager. Implemented by the behaviour named in
// kImplementer, deriving from ape::Behaviour first and the interface next.
#include "platform/core/seam.hpp"

#include <string_view>

namespace game {

// The mission manager (QuestManager, on the same object as the opening cut-scene): the opening of
// the first mission hands over to its playable start.
class OpeningHandOver {
  public:
    static constexpr std::string_view kImplementer = "QuestManager";
    virtual ~OpeningHandOver() = default;
    virtual void FirstLevel() = 0;
};

} // namespace game
