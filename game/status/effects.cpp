#include "game/status/effects.hpp"

#include "platform/ui/ui.hpp"

namespace game {

void DamagePopupC::onStart() {
    if (auto* t = gameObject().getInChildren<ape::Text>(true)) startAlpha_ = t->colour.a;
    world().destroy(&gameObject(), lifetime);
}

void DamagePopupC::onUpdate() {
    float dt = time().deltaTime;
    age_ += dt;
    transform().translate({0, riseSpeed * dt, 0});
    if (auto* t = gameObject().getInChildren<ape::Text>(true)) {
        float left = lifetime > 0 ? 1 - age_ / lifetime : 0;
        t->colour.a = startAlpha_ * (left < 0 ? 0 : left);
    }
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
