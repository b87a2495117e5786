/*
 * Turns its object a little each frame, scaling the three rates by the frame time so that the
 * speed does not depend on the frame rate.
 */
#include "game/menus/rotate_object_c.hpp"

#include "platform/core/world.hpp"

namespace game {

APE_REGISTER(RotateObjectC, t) {
    t.field("rotateX", &RotateObjectC::rotateX)
        .field("rotateY", &RotateObjectC::rotateY)
        .field("rotateZ", &RotateObjectC::rotateZ)
        .field("inAppModel", &RotateObjectC::inAppModel);
}

void RotateObjectC::onEnable() {
    if (inAppModel) transform().setLocalEulerAngles({0, 99, 0});
}

void RotateObjectC::onUpdate() {
    transform().rotate(ape::Vec3(rotateX, rotateY, rotateZ) * time().deltaTime);
}

} // namespace game
