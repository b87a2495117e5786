#include "game/npc/npc_body.hpp"

#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"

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

void NpcBody::bind(ape::GameObject& self, ape::GameObject* model, ape::Animator* animator,
                   bool takeModelAnimator) {
    self_ = &self;
    ape::GameObject& m = model ? *model : self;
    clips_ = m.getInChildren<ape::Animation>(true);
    if (!animator && takeModelAnimator) animator = m.getInChildren<ape::Animator>(true);
    animator_ = animator;
    audio_ = self.get<ape::AudioSource>();
}

ape::Animator* NpcBody::animator() const { return animator_.get(); }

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

// An empty clip is one the scene left unset: nothing to play, rather than the default clip.
void NpcBody::play(const ape::AnimClipRef& clip) {
    if (clip && clips_) clips_->play(clip.name);
}
void NpcBody::crossFade(const ape::AnimClipRef& clip, float seconds) {
    if (clip && clips_) clips_->crossFade(clip.name, seconds);
}
void NpcBody::playQueuedNow(const ape::AnimClipRef& clip) {
    if (clip && clips_) clips_->playQueued(clip.name, ape::QueueMode::PlayNow);
}
void NpcBody::setLayer(const ape::AnimClipRef& clip, int layer) {
    if (clip && clips_) clips_->setLayer(clip.name, layer);
}

bool NpcBody::hasStateMachine() const { return static_cast<bool>(animator_); }
void NpcBody::setBool(std::string_view parameter, bool value) {
    if (animator_) animator_->setBool(parameter, value);
}
void NpcBody::playState(std::string_view state) {
    if (animator_ && !state.empty()) animator_->play(state);
}

void NpcBody::playOneShot(const ape::SoundRef& clip) {
    if (clip && audio_) audio_->playOneShot(clip);
}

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
