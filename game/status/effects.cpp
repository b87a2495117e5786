/*
 * Places, fades and removes damage pop-ups, and removes other objects after a set time. A pop-up
 * notes its text's alpha, moves clear of its neighbours and schedules its own removal at start,
 * then rises and fades by age each frame.
 */
#include "game/status/effects.hpp"

#include "platform/camera/camera.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

#include <cmath>
#include <vector>

namespace game {

void DamagePopupC::onStart() {
    if (auto* t = gameObject().getInChildren<ape::Text>(true)) startAlpha_ = t->colour.a;
    standClear();
    world().destroy(&gameObject(), lifetime);
}

// Hits in quick succession land at one spot; each new number stacks above the ones still shown.
void DamagePopupC::standClear() {
    std::vector<DamagePopupC*> others = world().findAll<DamagePopupC>();
    ape::Vec3 p = transform().position();
    // Rising above one pop-up can run into another, so the check repeats until a pass moves
    // nothing; the pass limit guarantees an end. With spacing 0.5 and numbers at heights 2.0 and
    // 2.25, a new one at 2.0 ends at 2.75.
    for (std::size_t tries = 0; tries <= others.size(); ++tries) {
        bool moved = false;
        for (DamagePopupC* o : others) {
            if (o == this || !o->isActiveAndEnabled()) continue;
            ape::Vec3 q = o->transform().position();
            float across = glm::length(ape::Vec2(q.x - p.x, q.z - p.z));
            if (across < spacing * 2 && std::abs(q.y - p.y) < spacing) {
                p.y = q.y + spacing;
                moved = true;
            }
        }
        if (!moved) break;
    }
    transform().setPosition(p);
}

void DamagePopupC::onUpdate() {
    float dt = time().deltaTime;
    age_ += dt;
    transform().translate({0, riseSpeed * dt, 0});
    auto* t = gameObject().getInChildren<ape::Text>(true);
    if (!t) return;
    // A start alpha of 0.8 and a lifetime of 1 give 0.6 at age 0.25. The test avoids dividing by
    // zero.
    float left = lifetime > 0 ? 1 - age_ / lifetime : 0;
    float alpha = startAlpha_ * (left < 0 ? 0 : left);
    // Over a panel or a button the number would hide what the player reads there.
    if (ape::Camera* cam = ape::Camera::active(world())) {
        ape::Vec3 at = cam->worldToScreenPoint(t->gameObject().transform.position());
        if (at.z > 0 && ape::UiEventSystem::of(world()).isPointerOverUi(world(), ape::Vec2(at.x, at.y)))
            alpha = 0;
    }
    t->colour.a = alpha;
}

void LifetimeC::onStart() {
    world().destroy(&gameObject(), lifetime);
}

APE_REGISTER(DamagePopupC, t) {
    t.field("riseSpeed", &DamagePopupC::riseSpeed).field("lifetime", &DamagePopupC::lifetime);
}

APE_REGISTER(LifetimeC, t) {
    t.field("lifetime", &LifetimeC::lifetime);
}

} // namespace game
