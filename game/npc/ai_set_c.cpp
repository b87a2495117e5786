/*
 * Drives an enemy through a small state machine: each frame it looks for the nearest object tagged
 * Player, then idles, chases or holds its place by distance. Attacks, skills and knock-backs are
 * routines that span frames and talk to the frame update through shared flags: freeze stops the
 * state machine while a swing or cast runs, flinch replaces it with a push, and cancelAttack, set
 * by a hit, is read after the wind-up. A finished attack decides through CheckDistance whether to
 * strike again or resume the chase. onStart has to bind the body before any of this can animate or
 * move it.
 */
#include "game/npc/ai_set_c.hpp"

#include "game/status/bullet_status_c.hpp"
#include "game/status/status_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/log/log.hpp"

namespace game {

APE_REGISTER(AIsetC, t) {
    t.field("mainModel", &AIsetC::mainModel)
        .field("followTarget", &AIsetC::followTarget)
        .field("approachDistance", &AIsetC::approachDistance)
        .field("detectRange", &AIsetC::detectRange)
        .field("lostSight", &AIsetC::lostSight)
        .field("speed", &AIsetC::speed)
        .field("useKinemo", &AIsetC::useKinemo)
        .field("constantAxis", &AIsetC::constantAxis)
        .field("animator", &AIsetC::animator)
        .field("movingAnimation", &AIsetC::movingAnimation)
        .field("idleAnimation", &AIsetC::idleAnimation)
        .field("attackAnimation", &AIsetC::attackAnimation)
        .field("hurtAnimation", &AIsetC::hurtAnimation)
        .field("flinch", &AIsetC::flinch)
        .field("fleeModeOn", &AIsetC::fleeModeOn)
        .field("stability", &AIsetC::stability)
        .field("freeze", &AIsetC::freeze)
        .field("attackTemplate", &AIsetC::attackTemplate)
        .field("attackPoint", &AIsetC::attackPoint)
        .field("attackCast", &AIsetC::attackCast)
        .field("attackDelay", &AIsetC::attackDelay)
        .field("followState", &AIsetC::followState)
        .field("cancelAttack", &AIsetC::cancelAttack)
        .field("attackVoice", &AIsetC::attackVoice)
        .field("hurtVoice", &AIsetC::hurtVoice);
    t.method("Flinch", &AIsetC::Flinch)
        .method("enemyRunAway", &AIsetC::enemyRunAway)
        .method("ActivateSkill", &AIsetC::ActivateSkill)
        .method("UseSkill", &AIsetC::UseSkill)
        .method("FindClosest", &AIsetC::FindClosest);
}

void AIsetC::onStart() {
    gameObject().tag = "Enemy";
    yPos = transform().position().y;
    // Both fallbacks have to come before the status and the body are handed mainModel below.
    if (!attackPoint) attackPoint = &gameObject();
    if (!mainModel) mainModel = &gameObject();
    status_ = get<StatusC>();
    if (status_) {
        status_->useKinemo = useKinemo;
        status_->mainModel = mainModel;
        // Copied once at start; spawnAttack works from these copies.
        atk = status_->atk;
        matk = status_->matk;
    } else {
        ape::log("AIsetC on ", gameObject().name, ": no StatusC on this object");
    }
    followState = AIState::Idle;
    body_.bind(gameObject(), mainModel.get(), animator.get(), useKinemo);
    animator = body_.animator();
    if (!useKinemo) body_.play(idleAnimation);
}

void AIsetC::onEnable() {
    // Routines end when the object is switched off; flags they held must not freeze it for good.
    if (runningRoutines() == 0) {
        freeze = false;
        flinch = false;
        attacking = false;
        castSkill = false;
    }
}

// Counts as unhurt without a StatusC. Being hurt widens the target search and sends an idle enemy
// after its target at any distance.
bool AIsetC::hurt() const {
    return status_ && status_->health < status_->maxHealth;
}
bool AIsetC::statusFrozen() const {
    return status_ && status_->freeze;
}

// Needs a followTarget; both uses sit behind the early return in onUpdate that leaves when there
// is none.
ape::Vec3 AIsetC::GetDestination() const {
    return npc::flatPoint(followTarget->transform.position(), transform().position().y);
}

void AIsetC::faceTarget() {
    if (followTarget) npc::faceFlat(transform(), followTarget->transform.position());
}

void AIsetC::setRunning() {
    if (useKinemo)
        body_.setBool("run", true);
    else
        body_.crossFade(movingAnimation, 0.2f);
}

void AIsetC::setStanding() {
    if (useKinemo)
        body_.setBool("run", false);
    else
        body_.crossFade(idleAnimation, 0.2f);
}

void AIsetC::FindClosestEnemy() {
    // A hurt enemy searches much farther, so a shot from outside its normal range still finds the
    // shooter: with the defaults 15 + (100 + 3) = 118 units instead of 15.
    float radius = hurt() ? detectRange + (lostSight + 3) : detectRange;
    ape::Vec3 here = transform().position();
    npc::overlapTagged(world(), here, radius, "Player", scan_);
    ape::GameObject* best = nullptr;
    float bestSq = 0;
    for (ape::GameObject* o : scan_) {
        ape::Vec3 d = o->transform.position() - here;
        // Squared lengths order the candidates just as well and save the root; on a tie the first
        // one found stays.
        float sq = glm::dot(d, d);
        if (!best || sq < bestSq) {
            best = o;
            bestSq = sq;
        }
    }
    // Finding nobody keeps the old target, so a chase goes on outside the search radius until
    // lostSight ends it.
    if (best) followTarget = best;
}

// Unlike FindClosestEnemy this has no radius: it picks the nearest among the objects the world
// returns for the Player tag, and likewise keeps the old target if there are none.
void AIsetC::FindClosest() {
    gos.clear();
    for (ape::GameObject* o : world().findAllWithTag("Player"))
        gos.emplace_back(o);
    ape::Vec3 here = transform().position();
    ape::GameObject* best = nullptr;
    float bestSq = 0;
    for (ape::GameObject* o : gos) {
        ape::Vec3 d = o->transform.position() - here;
        float sq = glm::dot(d, d);
        if (!best || sq < bestSq) {
            best = o;
            bestSq = sq;
        }
    }
    if (best) followTarget = best;
}

void AIsetC::onUpdate() {
    const float dt = time().deltaTime;
    if (constantAxis) {
        ape::Vec3 p = transform().position();
        // Pins the height to the one recorded in onStart, undoing vertical movement since the last
        // frame.
        transform().setPosition({p.x, yPos, p.z});
    }
    // Runs ahead of the checks below, so the target stays current even while the enemy is pushed
    // or frozen.
    FindClosestEnemy();
    if (useKinemo) body_.setBool("hurt", flinch);
    if (flinch) {
        // KnockBack holds flinch for 0.2 seconds, so at 6 units a second the push covers about 1.2
        // units.
        body_.move(knock * 6.0f * dt);
        return;
    }
    // The states below use followTarget without checking it again.
    if (freeze || statusFrozen() || !followTarget) return;

    ape::Vec3 here = transform().position();
    ape::Vec3 there = followTarget->transform.position();
    switch (followState) {
    case AIState::Idle:
        distance = glm::length(GetDestination() - here);
        // Damage overrides both the range and the limit of 4 units in height.
        if (hurt() || (distance < detectRange && std::abs(here.y - there.y) <= 4.0f)) {
            followState = AIState::Moving;
            setRunning();
        }
        break;
    case AIState::Moving: {
        float d = glm::length(there - here);
        if (d <= approachDistance) {
            followState = AIState::Pausing;
            setStanding();
            if (!fleeModeOn) startAttack();
        } else if (d >= lostSight) {
            // Healing is also what lets the enemy rest: with health still below the maximum, Idle
            // would send it straight back to Moving.
            if (status_) status_->health = status_->maxHealth;
            followState = AIState::Idle;
            if (mainModel) npc::lookAtPoint(mainModel->transform, there);
            setStanding();
        } else if (!fleeModeOn) {
            body_.move(transform().forward() * speed * dt);
            faceTarget();
        } else {
            // Taken before enemyRunAway turns mainModel. When that is this object itself, as
            // onStart sets by default, forward would already point away and its reverse would lead
            // to the target.
            ape::Vec3 back = -transform().forward();
            enemyRunAway();
            body_.move(back * speed * dt);
            faceTarget();
        }
        break;
    }
    case AIState::Pausing:
        faceTarget();
        distance = glm::length(GetDestination() - transform().position());
        if (distance > approachDistance) {
            followState = AIState::Moving;
            setRunning();
        }
        break;
    case AIState::Patrol:
        break;
    }
}

void AIsetC::enemyRunAway() {
    if (!mainModel || !followTarget) return;
    ape::Transform& m = mainModel->transform;
    ape::Vec3 p = m.position();
    // Looks at the target's mirror image through the model's own position: a model at x = 5 with
    // the target at x = 8 looks towards 5 - 3 = 2.
    npc::lookAtPoint(m, p - (followTarget->transform.position() - p));
}

void AIsetC::startAttack() {
    start(Attack(), "Attack");
}

void AIsetC::spawnAttack() {
    npc::spawnAttack(*this, attackTemplate, attackPoint.get(), atk, matk, "Enemy");
}

ape::Routine AIsetC::Attack() {
    // One cycle at a time: a second start while one runs would double the hits.
    if (attacking) co_return;
    // Drops a cancel left by an earlier hit, which would otherwise end this swing after its
    // wind-up.
    cancelAttack = false;
    freeze = true;
    attacking = true;
    if (useKinemo)
        body_.playState(attackAnimation.name);
    else
        body_.play(attackAnimation);
    co_await ape::waitSeconds(attackCast);
    // A hit during the wind-up lands here and the strike is never spawned. Both flags must be
    // released on this path too, or the enemy would stay frozen and refuse later attacks.
    if (cancelAttack) {
        freeze = false;
        attacking = false;
        co_return;
    }
    if (attackVoice && !flinch) body_.playOneShot(attackVoice);
    spawnAttack();
    co_await ape::waitSeconds(attackDelay);
    // Released before CheckDistance, since the Attack it may start would return at once while
    // attacking is set. With the default times a full cycle takes 0.3 + 0.5 = 0.8 seconds.
    freeze = false;
    attacking = false;
    if (!useKinemo) body_.crossFade(movingAnimation, 0.2f);
    CheckDistance();
}

// In reach, the next cycle starts directly and followState stays as it is; otherwise the chase
// resumes, or the enemy idles if the target is gone.
void AIsetC::CheckDistance() {
    if (!followTarget) {
        setStanding();
        followState = AIState::Idle;
        return;
    }
    if (glm::length(followTarget->transform.position() - transform().position()) <= approachDistance) {
        faceTarget();
        startAttack();
        return;
    }
    followState = AIState::Moving;
    setRunning();
}

void AIsetC::Flinch(ape::Vec3) {
    // The blow that kills also pushes; an object on its way out takes no more routines.
    if (stability || gameObject().isDestroyed()) return;
    if (hurtVoice && status_ && status_->health > 0) body_.playOneShot(hurtVoice);
    cancelAttack = true;
    // Facing the target first makes the reversed forward below push away from it. With no target
    // the push goes against the current facing.
    faceTarget();
    knock = -transform().forward();
    start(KnockBack(), "KnockBack");
    if (useKinemo) {
        body_.setBool("run", true);
    } else {
        body_.playQueuedNow(hurtAnimation);
        body_.crossFade(movingAnimation, 0.2f);
    }
    // Sends even an idle enemy into the chase once the push is over.
    followState = AIState::Moving;
}

ape::Routine AIsetC::KnockBack() {
    flinch = true;
    if (body_.hasStateMachine()) body_.playState("hurt");
    co_await ape::waitSeconds(0.2f);
    flinch = false;
    // Leaves the hurt state another 0.2 seconds after the push ends; an attack under way by then
    // keeps its own animation.
    co_await ape::waitSeconds(0.2f);
    if (!attacking && body_.hasStateMachine()) body_.playState("idle");
}

void AIsetC::ActivateSkill(ape::GameObject* skill, float castTime, float delay, std::string anim,
                           float dist) {
    start(UseSkill(skill, castTime, delay, std::move(anim), dist), "UseSkill");
}

// The refusals come before freeze and castSkill are set, so a refused cast has neither to release.
// The target must be strictly nearer than dist: at exactly dist the cast is refused.
ape::Routine AIsetC::UseSkill(ape::GameObject*, float castTime, float delay, std::string anim, float dist) {
    cancelAttack = false;
    if (flinch || !followTarget) co_return;
    if (!(glm::length(followTarget->transform.position() - transform().position()) < dist)) co_return;
    if ((status_ && status_->silence) || statusFrozen() || castSkill) co_return;
    freeze = true;
    castSkill = true;
    if (useKinemo)
        body_.playState(anim);
    else
        body_.play(ape::AnimClipRef{anim});
    co_await ape::waitSeconds(castTime);
    // Flinch cancels a cast during castTime just as it does a swing.
    if (cancelAttack) {
        freeze = false;
        castSkill = false;
        co_return;
    }
    spawnAttack();
    co_await ape::waitSeconds(delay);
    freeze = false;
    castSkill = false;
    setRunning();
}

} // namespace game
