#pragma once
// Seams the player code calls into behaviours of higher subsystems or not written yet: the
// interaction hub, the food collection side quest and the minimap switch. Each is implemented by
// the behaviour named in kImplementer, deriving from ape::Behaviour first and the interface next.
#include "platform/core/seam.hpp"

#include <string_view>

namespace game {

// The interaction hub (Interactable, on the hub) that owns the interact panel.
class InteractionHub {
  public:
    static constexpr std::string_view kImplementer = "Interactable";
    virtual ~InteractionHub() = default;
    // The player stands in (or left) an object tagged "Interact"; `manager` is the hub object.
    virtual void OnInteractActivate(ape::GameObject* object, ape::GameObject* manager) = 0;
    virtual void OnInteractDeactivate() = 0;
    // The submit text the mission shows for its hand-in missions, or null.
    virtual ape::GameObject* submitText() const = 0;
};

// The food collection side quest (CollectionQuest), told about every piece the player eats.
class FoodCollection {
  public:
    static constexpr std::string_view kImplementer = "CollectionQuest";
    virtual ~FoodCollection() = default;
    virtual void gotOne(ape::GameObject* piece) = 0;
};

// The minimap switch (MinimapOnOffC, on the object tagged "Minimap"): its camera carries the map.
class MinimapCamera {
  public:
    static constexpr std::string_view kImplementer = "MinimapOnOffC";
    virtual ~MinimapCamera() = default;
    virtual ape::GameObject* minimapCamera() const = 0;
};

} // namespace game
