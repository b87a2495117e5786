#include "game/npc/npc_body.hpp"

#include <cmath>

namespace game::npc {

namespace {
constexpr float kCoincide = 1e-6f;
}

void faceFlat(ape::Transform& t, ape::Vec3 target) {
    ape::Vec3 p = t.position();
    ape::Vec3 d = flatPoint(target, p.y) - p;
    if (glm::dot(d, d) < kCoincide) return;
    t.lookAt(p + d);
}

void lookAtPoint(ape::Transform& t, ape::Vec3 target) {
    ape::Vec3 d = target - t.position();
    if (glm::dot(d, d) < kCoincide) return;
    t.lookAt(target);
}

void NpcBody::bind(ape::GameObject& self, ape::GameObject* model) {
    self_ = &self;
    model_ = model ? model : &self;
}

// Awaits the physics layer's CharacterController: until then the object moves freely.
void NpcBody::move(ape::Vec3 motion) {
    if (!self_) return;
    self_->transform.translate(motion);
}

void NpcBody::moveWithGravity(ape::Vec3 velocity, float dt) {
    if (!self_) return;
    velocity.y = 0;
    move(velocity * dt);
}

// Awaits the animation layer's legacy Animation component.
void NpcBody::play(const ape::AnimClipRef&) {}
void NpcBody::crossFade(const ape::AnimClipRef&, float) {}
void NpcBody::playQueuedNow(const ape::AnimClipRef&) {}
void NpcBody::setLayer(const ape::AnimClipRef&, int) {}

// Awaits the animation layer's Animator.
bool NpcBody::hasStateMachine() const { return false; }
void NpcBody::setBool(std::string_view, bool) {}
void NpcBody::playState(std::string_view) {}

// Awaits the audio layer's AudioSource.
void NpcBody::playOneShot(const ape::SoundRef&) {}

// Awaits the physics layer's sphere overlap: until then every tagged object counts by its position.
void overlapTagged(ape::World& world, ape::Vec3 centre, float radius, std::string_view tag,
                   std::vector<ape::GameObject*>& out) {
    out.clear();
    for (ape::GameObject* o : world.findAllWithTag(tag)) {
        ape::Vec3 d = o->transform.position() - centre;
        if (glm::dot(d, d) <= radius * radius) out.push_back(o);
    }
}

} // namespace game::npc
