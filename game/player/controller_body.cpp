/*
 * Adapts a capsule character controller to the motor's body interface. Moves go straight to the
 * controller, and when it reports contact below, a downward ray supplies the ground normal that it
 * does not give.
 */
#include "game/player/controller_body.hpp"

#include "platform/physics/physics.hpp"

namespace game {

namespace {

class ControllerBody : public MotorBody {
  public:
    explicit ControllerBody(ape::CharacterController& cc) : cc_(cc) {}

    ape::Vec3 position() const override { return cc_.gameObject().transform.position(); }

    MoveResult move(ape::Vec3 motion) override {
        MoveResult r;
        r.flags = static_cast<unsigned>(cc_.move(motion));
        if (r.flags & Below) {
            r.touchedGround = true;
            r.groundNormal = groundNormal();
        }
        return r;
    }

    unsigned collisionFlags() const override { return static_cast<unsigned>(cc_.collisionFlags()); }
    float slopeLimit() const override { return cc_.slopeLimit; }
    float stepOffset() const override { return cc_.stepOffset; }

  private:
    // The controller reports ground contact but not its slope: look straight down from the
    // capsule's middle past its foot.
    ape::Vec3 groundNormal() const {
        // Starting inside the capsule means the ray can meet the character itself, so its own
        // collider and child objects are skipped.
        ape::GameObject& self = cc_.gameObject();
        ape::Vec3 middle = self.transform.transformPoint(cc_.center);
        // Half the scaled height reaches the foot, and the rest covers a step plus a margin:
        // height 2, scale 1 and step 0.3 give 1.4.
        float reach = cc_.height * 0.5f * std::abs(self.transform.lossyScale().y) + cc_.stepOffset + 0.1f;
        for (const ape::RaycastHit& h :
             ape::PhysicsWorld::raycastAll(self.world(), middle, {0, -1, 0}, reach)) {
            if (h.collider == &cc_ || (h.object && (h.object == &self || h.object->isChildOf(self))))
                continue;
            if (h.normal.y > 0) return glm::normalize(h.normal);
        }
        // Contact without a ray hit, such as a capsule resting on a ledge by its rim, counts as
        // level ground, so the motor stays grounded.
        return {0, 1, 0};
    }

    // Not owned; the controller must outlive this body.
    ape::CharacterController& cc_;
};

} // namespace

std::unique_ptr<MotorBody> makeControllerBody(ape::CharacterController& cc) {
    return std::make_unique<ControllerBody>(cc);
}

} // namespace game
