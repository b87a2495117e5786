/*
 * Turns an attack into damage on whatever its trigger volume touches. Setting rolls the damage
 * once and stores it, and hit later applies that stored total to victims on the other side, judged
 * by object tags. BulletShotC flies the object forward until a wall or its time limit ends it,
 * BulletChildGetDamageC copies a master's total into a fragment, and DamageAreaC hurts the player
 * with a fixed amount. The trigger handlers strike only when their own contacts_ accepts the
 * entering object, so exits must be passed on to it as well.
 */
#include "game/status/bullet_status_c.hpp"

#include "game/common/helpers.hpp"
#include "game/status/arith.hpp"
#include "game/status/glue.hpp"
#include "game/status/status_c.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <array>

namespace game {

// ---- BulletStatusC

void BulletStatusC::Setting(int str, int mag, std::string tag, ape::GameObject* owner) {
    shooterTag = std::move(tag);
    shooter = owner;
    // The same AttackType test in damageVictim picks the victim's matching damage call, so
    // strength goes with OnDamage and magic with OnMagicDamage.
    playerAttack = AttackType == AtkType::Physic ? str : mag;
    int roll = random().range(damage, damageMax);
    // Widened so an extreme variance cannot overflow the bounds.
    int spread = random().range(arith::clamp32(100LL - variance), arith::clamp32(100LL + variance));
    // The spread is a percentage. With playerAttack 40, a roll of 10 and a spread of 90 the total
    // is 90 * 50 / 100 = 45, and the division drops any fraction. The sum and product are formed
    // in 64 bits and only the result is clamped.
    totalDamage =
        arith::clamp32(static_cast<long long>(spread) * (static_cast<long long>(playerAttack) + roll) / 100);
}

void BulletStatusC::onStart() {
    // Raises 0 to 1 and caps at 100, so the lower bound 100 - variance of a later Setting does not
    // fall below zero.
    variance = std::clamp(variance, 1, 100);
}

void BulletStatusC::onTriggerEnter(ape::Collider& other) {
    ape::GameObject& o = colliderObject(other);
    if (contacts_.enter(o)) hit(o);
}

void BulletStatusC::onTriggerExit(ape::Collider& other) {
    contacts_.exit(colliderObject(other));
}

// The returned text is what hit stores in popDamage and writes on the pop-up.
std::string BulletStatusC::damageVictim(StatusC& victim) {
    int el = static_cast<int>(element);
    return AttackType == AtkType::Physic ? victim.OnDamage(totalDamage, el)
                                         : victim.OnMagicDamage(totalDamage, el);
}

// Runs after the damage is dealt. The flinch direction is a unit vector from the attack to the
// victim: an offset of (3, 0, 4) has length 5 and is sent as (0.6, 0, 0.8).
void BulletStatusC::afterHit(ape::GameObject& victim) {
    ape::World& w = world();
    if (hitEffect) w.instantiate(*hitEffect.ptr, transform().position(), transform().rotation());
    if (flinch) {
        ape::Vec3 d = victim.transform.position() - transform().position();
        float len = glm::length(d);
        // Coincident positions have no direction; push nowhere rather than send NaN.
        ape::Vec3 dir = len > 0 ? d / len : ape::Vec3(0.0f);
        victim.sendMessage("Flinch", ape::Value::of(dir));
    }
    // A penetrating object stays alive and can strike further victims with the same total.
    if (!penetrate) w.destroy(&gameObject());
}

// Only opposing tags deal damage: a "Player" attack hurts "Enemy", an "Enemy" attack hurts
// "Player" and "Ally". Other pairs are ignored, apart from a player's attack on a "Tree".
void BulletStatusC::hit(ape::GameObject& other) {
    // A spent attack object waiting for the end of the frame hits nothing more.
    if (gameObject().isDestroyed()) return;
    ape::World& w = world();
    const bool playerSide = shooterTag == "Player";
    const bool enemySide = shooterTag == "Enemy";
    if ((playerSide && other.tag == "Enemy") ||
        (enemySide && (other.tag == "Player" || other.tag == "Ally"))) {
        StatusC* victim = other.get<StatusC>();
        if (!victim) {
            ape::log("BulletStatusC on ", gameObject().name, ": ", other.name, " has no StatusC");
            return;
        }
        ape::GameObject* popup = nullptr;
        if (playerSide) {
            // Made before the damage is applied, so its text is filled in further down, once
            // popDamage is known.
            if (Popup) popup = w.instantiate(*Popup.ptr, other.transform.position(), transform().rotation());
            popDamage = damageVictim(*victim);
            // The shooter may be gone by the time the attack lands, in which case the victim's
            // health is reported to nobody.
            if (ape::GameObject* owner = shooter.get()) {
                std::array<ape::Value, 3> args{ape::Value::of(victim->maxHealth), ape::Value::of(&other),
                                               ape::Value::of(other.name)};
                owner->sendMessage("GetHP", args);
            }
        } else {
            popDamage = damageVictim(*victim);
            if (Popup) popup = w.instantiate(*Popup.ptr, transform().position(), transform().rotation());
        }
        if (popup) setPopupText(*popup, popDamage);
        afterHit(other);
        return;
    }
    // A tree takes no damage; it shows the wood effect and stops an attack that does not
    // penetrate.
    if (playerSide && other.tag == "Tree") {
        if (woodEffect) w.instantiate(*woodEffect.ptr, transform().position(), transform().rotation());
        if (!penetrate) w.destroy(&gameObject());
    }
}

// ---- BulletShotC

void BulletShotC::onStart() {
    // A BulletStatusC on the same object overrides the hit effect set on this behaviour.
    if (auto* carrier = get<BulletStatusC>()) hitEffect = carrier->hitEffect;
    makeKinematic(gameObject());
    // The time limit also bounds the range: Speed 20 for 1 second along a unit direction covers
    // about 20 units.
    world().destroy(&gameObject(), duration);
}

void BulletShotC::onUpdate() {
    // relativeDirection is in the object's own space and is not normalised, so its length scales
    // the speed. With a unit direction, Speed 20 and a frame of 0.02 seconds the step is 0.4
    // units.
    ape::Vec3 step = transform().rotation() * relativeDirection * Speed * time().deltaTime;
    float len = glm::length(step);
    // A fast shot can pass a thin wall between two physics steps: look along this frame's path.
    if (ape::PhysicsWorld* physics = world().system<ape::PhysicsWorld>(); physics && len > 0) {
        for (const ape::RaycastHit& h : physics->raycastAll(transform().position(), step, len)) {
            if (!h.object || h.object->tag != "Wall") continue;
            // Moved to the wall first because hit creates the wall effect at the object's own
            // position.
            transform().setPosition(h.point);
            hit(*h.object);
            return;
        }
    }
    transform().translate(step);
}

void BulletShotC::onTriggerEnter(ape::Collider& other) {
    ape::GameObject& o = colliderObject(other);
    if (contacts_.enter(o)) hit(o);
}

void BulletShotC::onTriggerExit(ape::Collider& other) {
    contacts_.exit(colliderObject(other));
}

void BulletShotC::hit(ape::GameObject& other) {
    // The path check and a trigger contact can both report the same wall; the destroyed test keeps
    // the second from adding another effect.
    if (gameObject().isDestroyed() || other.tag != "Wall") return;
    if (wallEffect) world().instantiate(*wallEffect.ptr, transform().position(), transform().rotation());
    world().destroy(&gameObject());
}

// ---- BulletChildGetDamageC

void BulletChildGetDamageC::onStart() {
    // Copies once, at start, so the master's total must be set by then. Attack type, element and
    // effects stay the fragment's own.
    BulletStatusC* mine = get<BulletStatusC>();
    BulletStatusC* theirs = master ? master->get<BulletStatusC>() : nullptr;
    if (!mine || !theirs) return;
    mine->totalDamage = theirs->totalDamage;
    mine->shooterTag = theirs->shooterTag;
}

// ---- DamageAreaC

void DamageAreaC::onTriggerEnter(ape::Collider& other) {
    ape::GameObject& o = colliderObject(other);
    if (contacts_.enter(o)) hit(o);
}

void DamageAreaC::onTriggerExit(ape::Collider& other) {
    contacts_.exit(colliderObject(other));
}

// Called on entry only, so standing in the area does not repeat the damage. The element passed is
// 0, which is Normal in Elementala.
void DamageAreaC::hit(ape::GameObject& other) {
    if (other.tag != "Player") return;
    if (auto* s = other.get<StatusC>()) s->OnDamage(damage, 0);
}

// ---- Registration

APE_REGISTER(BulletStatusC, t) {
    t.field("damage", &BulletStatusC::damage)
        .field("damageMax", &BulletStatusC::damageMax)
        .field("playerAttack", &BulletStatusC::playerAttack)
        .field("totalDamage", &BulletStatusC::totalDamage)
        .field("variance", &BulletStatusC::variance)
        .field("shooterTag", &BulletStatusC::shooterTag)
        .field("shooter", &BulletStatusC::shooter)
        .field("Popup", &BulletStatusC::Popup)
        .field("hitEffect", &BulletStatusC::hitEffect)
        .field("woodEffect", &BulletStatusC::woodEffect)
        .field("flinch", &BulletStatusC::flinch)
        .field("penetrate", &BulletStatusC::penetrate)
        .field("popDamage", &BulletStatusC::popDamage)
        .field("AttackType", &BulletStatusC::AttackType)
        .field("element", &BulletStatusC::element);
    t.method("Setting", &BulletStatusC::Setting);
}

APE_REGISTER(BulletShotC, t) {
    t.field("Speed", &BulletShotC::Speed)
        .field("relativeDirection", &BulletShotC::relativeDirection)
        .field("duration", &BulletShotC::duration)
        .field("shooterTag", &BulletShotC::shooterTag)
        .field("hitEffect", &BulletShotC::hitEffect)
        .field("wallEffect", &BulletShotC::wallEffect);
}

APE_REGISTER(BulletChildGetDamageC, t) {
    t.field("master", &BulletChildGetDamageC::master);
}

APE_REGISTER(DamageAreaC, t) {
    t.field("damage", &DamageAreaC::damage);
}

} // namespace game
