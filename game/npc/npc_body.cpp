/*
 * Gives a non-player character its movement, animation and sound, and gives attack code a way to
 * find tagged targets and spawn hits. NpcBody must be bound first; after that each call goes to
 * whichever component was found and does nothing, or falls back to moving the transform, when it
 * is absent. Target search runs from a per-frame cache of tagged objects, through a liveness
 * check, to an exact sphere test against each object's collider shapes. Spawned attacks receive
 * their values only after they have been created.
 */
#include "game/npc/npc_body.hpp"

#include "game/status/bullet_status_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace game::npc {

namespace {
// Compared with squared lengths, so it corresponds to a distance of 0.001 units.
constexpr float kCoincide = 1e-6f;
}

// Raising or lowering the target to the object's own height first leaves a level direction, so a
// target overhead or underfoot causes no tilt. One straight above or below flattens to zero length
// and leaves the facing as it was.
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

// Must run before the other calls have any effect, since they test what is stored here. A null
// model means the object carries its own clips. An explicit animator takes precedence; the model
// is searched for one only when none is given and takeModelAnimator is set.
void NpcBody::bind(ape::GameObject& self, ape::GameObject* model, ape::Animator* animator,
                   bool takeModelAnimator) {
    self_ = &self;
    controller_ = self.get<ape::CharacterController>();
    ape::GameObject& m = model ? *model : self;
    clips_ = m.getInChildren<ape::Animation>(true);
    if (!animator && takeModelAnimator) animator = m.getInChildren<ape::Animator>(true);
    animator_ = animator;
    audio_ = self.get<ape::AudioSource>();
}

ape::Animator* NpcBody::animator() const {
    return animator_.get();
}

// Without a controller (or once it is gone) the object moves freely.
void NpcBody::move(ape::Vec3 motion) {
    if (!self_) return;
    if (controller_)
        controller_->move(motion);
    else
        self_->transform.translate(motion);
}

// The two branches take different units: simpleMove gets the velocity per second, while the
// fallback scales by dt itself. The fallback also drops the vertical part, so (2, 5, 0) with dt
// 0.5 shifts the object by (1, 0, 0) and it neither rises nor falls.
void NpcBody::moveWithGravity(ape::Vec3 velocity, float dt) {
    if (!self_) return;
    if (controller_) {
        controller_->simpleMove(velocity);
        return;
    }
    velocity.y = 0;
    self_->transform.translate(velocity * dt);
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

bool NpcBody::hasStateMachine() const {
    return static_cast<bool>(animator_);
}
void NpcBody::setBool(std::string_view parameter, bool value) {
    if (animator_) animator_->setBool(parameter, value);
}
void NpcBody::playState(std::string_view state) {
    if (animator_ && !state.empty()) animator_->play(state);
}

void NpcBody::playOneShot(const ape::SoundRef& clip) {
    if (clip && audio_) audio_->playOneShot(clip);
}

namespace {

// The tagged objects of this frame, gathered once however many brains scan for them.
class TaggedThisFrame : public ape::System {
  public:
    // The first request for a tag in a frame runs the world search and later ones reuse the list.
    // The reference points into entries_, so it holds only until a new tag is added or the scene
    // unloads; finish with one list before asking for another tag.
    const std::vector<ape::Ref<ape::GameObject>>& of(ape::World& world, std::string_view tag) {
        const std::uint64_t frame = world.time().frameCount;
        for (auto& e : entries_)
            if (e.tag == tag) {
                if (e.frame != frame) fill(world, e, frame);
                return e.objects;
            }
        // The zero frame is only a placeholder: the entry is filled straight away, without the
        // frame comparison, so a first request during frame 0 works too.
        entries_.push_back({std::string(tag), 0, {}});
        fill(world, entries_.back(), frame);
        return entries_.back().objects;
    }
    void onSceneUnloaded(ape::World&) override { entries_.clear(); }

  private:
    struct Entry {
        std::string tag;
        std::uint64_t frame;
        std::vector<ape::Ref<ape::GameObject>> objects;
    };
    static void fill(ape::World& world, Entry& e, std::uint64_t frame) {
        e.frame = frame;
        e.objects.clear();
        for (ape::GameObject* o : world.findAllWithTag(e.tag))
            e.objects.emplace_back(o);
    }
    std::vector<Entry> entries_;
};

// Distance test of a sphere against a capsule given by its segment and radius.
bool segmentTouches(ape::Vec3 a, ape::Vec3 b, float capRadius, ape::Vec3 centre, float radius) {
    const ape::Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Projects the centre onto the segment and clamps to its ends; a zero-length segment gives t =
    // 0 and acts as a sphere. For a = (0,0,0), b = (0,2,0) and centre (1,3,0), 6/4 clamps to 1,
    // the squared distance is 2, and radii 1 and 0.5 reach 2.25, so they touch.
    const float t = len2 > 0 ? std::clamp(glm::dot(centre - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const ape::Vec3 d = centre - (a + ab * t);
    const float reach = radius + capRadius;
    return glm::dot(d, d) <= reach * reach;
}

// Whether one of the object's solid colliders touches the sphere, with the shapes the physics
// layer builds: the upright capsule of a character controller, capsules, spheres. Objects with
// none of these count by their position.
bool touches(const ape::GameObject& o, ape::Vec3 centre, float radius) {
    const ape::Transform& t = o.transform;
    const ape::Vec3 s = glm::abs(t.lossyScale());
    bool anyShape = false;
    for (const auto& b : o.behaviours()) {
        auto* c = dynamic_cast<const ape::Collider*>(b.get());
        // Skipped colliders do not set anyShape, so an object with nothing but triggers or
        // disabled colliders is still judged by its position.
        if (!c || c->isTrigger || !c->isActiveAndEnabled()) continue;
        const ape::Vec3 mid = t.position() + t.rotation() * (c->center * s);
        if (auto* cc = dynamic_cast<const ape::CharacterController*>(c)) {
            const float r = std::abs(cc->radius) * std::max(s.x, s.z);
            // The height includes both round ends, so they come off before halving. Height 2 and
            // radius 0.5 at scale 1 give 0.5 either side of the middle; a height below the
            // diameter gives 0, a plain sphere.
            const float half = std::max(std::abs(cc->height) * s.y - 2 * r, 0.0f) * 0.5f;
            if (segmentTouches(mid - ape::Vec3(0, half, 0), mid + ape::Vec3(0, half, 0), r, centre, radius))
                return true;
            anyShape = true;
        } else if (auto* cap = dynamic_cast<const ape::CapsuleCollider*>(c)) {
            const int axis = std::clamp(cap->direction, 0, 2);
            // The radius grows with the larger scale of the two axes across the capsule, while the
            // height uses the scale along it.
            const float side = axis == 0   ? std::max(s.y, s.z)
                               : axis == 1 ? std::max(s.x, s.z)
                                           : std::max(s.x, s.y);
            const float r = std::abs(cap->radius) * side;
            const float half = std::max(std::abs(cap->height) * s[axis] - 2 * r, 0.0f) * 0.5f;
            ape::Vec3 along(0.0f);
            along[axis] = half;
            along = t.rotation() * along;
            if (segmentTouches(mid - along, mid + along, r, centre, radius)) return true;
            anyShape = true;
        } else if (auto* sph = dynamic_cast<const ape::SphereCollider*>(c)) {
            const float r = std::abs(sph->radius) * std::max({s.x, s.y, s.z});
            if (segmentTouches(mid, mid, r, centre, radius)) return true;
            anyShape = true;
        }
    }
    // A real shape that missed settles the matter; without this, an object whose origin lies
    // inside the sphere would count despite its collider being clear of it.
    if (anyShape) return false;
    const ape::Vec3 d = t.position() - centre;
    return glm::dot(d, d) <= radius * radius;
}

} // namespace

// The physics layer's sphere query would narrow-test every character in a crowd for every guard
// every frame; only the few tagged objects matter, so only their shapes are tested.
const std::vector<ape::Ref<ape::GameObject>>& taggedThisFrame(ape::World& world, std::string_view tag) {
    return world.systemOrAdd<TaggedThisFrame>().of(world, tag);
}

void overlapTagged(ape::World& world, ape::Vec3 centre, float radius, std::string_view tag,
                   std::vector<ape::GameObject*>& out) {
    out.clear();
    for (const ape::Ref<ape::GameObject>& ref : taggedThisFrame(world, tag)) {
        ape::GameObject* o = ref.get();
        // The list may date from earlier in the frame, so objects destroyed, retagged or
        // deactivated since then are filtered out here.
        if (!o || o->isDestroyed() || o->tag != tag || !o->activeInHierarchy()) continue;
        if (touches(*o, centre, radius)) out.push_back(o);
    }
}

// The attacker's type and object name go into the log so that a badly set up scene can be traced.
// An attack without a BulletStatusC still stays in the world, but carries no values from here.
void spawnAttack(ape::Behaviour& attacker, const ape::TemplateRef& attackTemplate,
                 ape::GameObject* attackPoint, int atk, int magic, const char* side) {
    const std::string& type = attacker.typeInfo().name;
    ape::GameObject& self = attacker.gameObject();
    if (!attackTemplate) {
        ape::log(type, " on ", self.name, ": no attack template set");
        return;
    }
    ape::GameObject* point = attackPoint ? attackPoint : &self;
    ape::GameObject* hit = self.world().instantiate(*attackTemplate.ptr, point->transform.position(),
                                                    point->transform.rotation());
    if (!hit) return;
    if (auto* carrier = hit->get<BulletStatusC>())
        carrier->Setting(atk, magic, side, &self);
    else
        ape::log(type, " on ", self.name, ": attack template \"", attackTemplate.name,
                 "\" has no BulletStatusC");
}

} // namespace game::npc
