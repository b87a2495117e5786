#pragma once
// The few places combat touches the engine's UI and physics.
#include "platform/core/world.hpp"

#include <string>
#include <utility>
#include <vector>

namespace game {

// Puts a hit's result on a damage pop-up's text element.
void setPopupText(ape::GameObject& popup, const std::string& text);
// Makes the object's rigid body kinematic, if it has one.
void makeKinematic(ape::GameObject& o);

// Trigger contacts arrive per pair of colliders; an object touching with two colliders must still
// count as one entry. Counts the touching colliders per object.
class ContactCount {
  public:
    // True when this is the object's first touching collider.
    bool enter(ape::GameObject& o);
    void exit(ape::GameObject& o);

  private:
    std::vector<std::pair<ape::Ref<ape::GameObject>, int>> touching_;
};

} // namespace game
