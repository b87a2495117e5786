#pragma once
// A constant spinner about the object's own axes; the store's display models turn on it. One of the
// small motion behaviours scenes attach to props; it lives beside the store, its only user so far.
#include "platform/core/object.hpp"

namespace game {

class RotateObjectC : public ape::Behaviour {
    APE_TYPE(RotateObjectC)
  public:
    float rotateX = 0, rotateY = 5, rotateZ = 0; // degrees per second
    bool inAppModel = false;                     // a store model: faces the same way whenever shown

    void onEnable() override;
    void onUpdate() override;
};

} // namespace game
