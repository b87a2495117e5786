#pragma once
// What a character brain drives on its own object: the character controller, the model's legacy
// clips or animation state machine, and the audio source. Also the flat geometry the brains share.
#include "platform/core/world.hpp"

#include <string_view>
#include <vector>

namespace ape {
class Animation;
class Animator;
class AudioSource;
class CharacterController;
} // namespace ape

namespace game::npc {

// The point (p x, height, p z): where a brain measures its horizontal distances to.
inline ape::Vec3 flatPoint(ape::Vec3 p, float height) {
    return {p.x, height, p.z};
}
// Turns t about the vertical axis only, towards `target`.
void faceFlat(ape::Transform& t, ape::Vec3 target);
// Turns t to look at `target`; skipped when the two points coincide.
void lookAtPoint(ape::Transform& t, ape::Vec3 target);

class NpcBody {
  public:
    // Binds to the object's controller and audio source and to the model's legacy clips; the state
    // machine is `animator`, or with `takeModelAnimator` the model's own when that is empty.
    void bind(ape::GameObject& self, ape::GameObject* model, ape::Animator* animator, bool takeModelAnimator);
    ape::Animator* animator() const;

    // Collision-aware move by `motion`, no gravity.
    void move(ape::Vec3 motion);
    // Collision-aware move at `velocity` (units per second) for this frame, with gravity.
    void moveWithGravity(ape::Vec3 velocity, float dt);

    // Legacy clips on the model.
    void play(const ape::AnimClipRef& clip);
    void crossFade(const ape::AnimClipRef& clip, float seconds);
    // Queued to play at once, over what is playing.
    void playQueuedNow(const ape::AnimClipRef& clip);
    void setLayer(const ape::AnimClipRef& clip, int layer);

    // The model's animation state machine.
    bool hasStateMachine() const;
    void setBool(std::string_view parameter, bool value);
    void playState(std::string_view state);

    void playOneShot(const ape::SoundRef& clip);

  private:
    ape::GameObject* self_ = nullptr;
    ape::Ref<ape::CharacterController> controller_;
    ape::Ref<ape::Animation> clips_;
    ape::Ref<ape::Animator> animator_;
    ape::Ref<ape::AudioSource> audio_;
};

// The active objects carrying the tag, gathered once per frame for all brains; an object tagged
// during a frame is seen from the next one.
const std::vector<ape::Ref<ape::GameObject>>& taggedThisFrame(ape::World& world, std::string_view tag);

// Objects carrying the tag whose solid colliders touch the sphere (controller capsules, capsules,
// spheres); an object with none of these counts by its position.
void overlapTagged(ape::World& world, ape::Vec3 centre, float radius, std::string_view tag,
                   std::vector<ape::GameObject*>& out);

// Creates a brain's attack object at its attack point (its own object without one) and hands it
// the attack values, the side and the attacker; logs a missing template or hit carrier.
void spawnAttack(ape::Behaviour& attacker, const ape::TemplateRef& attackTemplate,
                 ape::GameObject* attackPoint, int atk, int magic, const char* side);

} // namespace game::npc
