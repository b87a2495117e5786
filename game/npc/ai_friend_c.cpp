#include "game/npc/ai_friend_c.hpp"

#include "game/status/bullet_status_c.hpp"
#include "game/status/status_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/log/log.hpp"

#include <algorithm>

namespace game {

APE_REGISTER(AIfriendC, t) {
    t.field("masterList", &AIfriendC::masterList)
        .field("master", &AIfriendC::master)
        .field("searchEnemy", &AIfriendC::searchEnemy)
        .field("mainModel", &AIfriendC::mainModel)
        .field("useKinemo", &AIfriendC::useKinemo)
        .field("animator", &AIfriendC::animator)
        .field("followTarget", &AIfriendC::followTarget)
        .field("approachDistance", &AIfriendC::approachDistance)
        .field("detectRange", &AIfriendC::detectRange)
        .field("lostSight", &AIfriendC::lostSight)
        .field("speed", &AIfriendC::speed)
        .field("minMasterDistance", &AIfriendC::minMasterDistance)
        .field("maxMasterDistance", &AIfriendC::maxMasterDistance)
        .field("movingAnimation", &AIfriendC::movingAnimation)
        .field("idleAnimation", &AIfriendC::idleAnimation)
        .field("hurtAnimation", &AIfriendC::hurtAnimation)
        .field("attackAnimation", &AIfriendC::attackAnimation)
        .field("stability", &AIfriendC::stability)
        .field("freeze", &AIfriendC::freeze)
        .field("allowFollowing", &AIfriendC::allowFollowing)
        .field("allowAttack", &AIfriendC::allowAttack)
        .field("attackTemplate", &AIfriendC::attackTemplate)
        .field("attackPoint", &AIfriendC::attackPoint)
        .field("attackCast", &AIfriendC::attackCast)
        .field("attackDelay", &AIfriendC::attackDelay)
        .field("continueAttackDelay", &AIfriendC::continueAttackDelay)
        .field("attackType", &AIfriendC::attackType)
        .field("attackVoice", &AIfriendC::attackVoice)
        .field("hurtVoice", &AIfriendC::hurtVoice);
    t.method("Flinch", &AIfriendC::Flinch);
}

namespace {
constexpr float kLeash = 40;         // beyond this the ally is put back beside its master
constexpr float kPausingLeash = 12;  // a resting-at-target ally goes back beyond this
constexpr float kSearchInterval = 5; // seconds between enemy searches with a live target
} // namespace

void AIfriendC::onStart() {
    gameObject().tag = "Ally";
    if (!mainModel) mainModel = &gameObject();
    status_ = get<StatusC>();
    if (status_) status_->mainModel = mainModel;
    if (!master) ape::log("Please Assign It's Master first");
    if (!attackPoint) attackPoint = &gameObject();
    if (status_)
        status_->useKinemo = useKinemo;
    else
        ape::log("AIfriendC on ", gameObject().name, ": no StatusC on this object");
    if (attackAnimation.empty())
        ape::log("AIfriendC on ", gameObject().name, ": attackAnimation is empty, swinging once unanimated");
    continueAttack = std::max<int>(1, static_cast<int>(attackAnimation.size()));
    refreshAttack();
    followState = AIStatef::FollowMaster;
    body_.bind(gameObject(), mainModel.get(), animator.get(), useKinemo);
    animator = body_.animator();
    if (useKinemo) {
        body_.setBool("run", true);
    } else {
        body_.play(movingAnimation);
        if (hurtAnimation) body_.setLayer(hurtAnimation, 10);
    }
}

void AIfriendC::onEnable() {
    // Routines end when the object is switched off; flags they held must not freeze it for good.
    if (runningRoutines() == 0) {
        freeze = false;
        flinch = false;
        meleefwd = false;
        comboRunning_ = false;
        searchEnemy = true;
    }
}

void AIfriendC::refreshAttack() {
    if (!status_) return;
    atk = status_->atk;
    mag = status_->matk;
}

bool AIfriendC::statusFrozen() const {
    return status_ && status_->freeze;
}
bool AIfriendC::isMaster(const ape::GameObject* o) const {
    return o && o == master.get();
}

ape::Vec3 AIfriendC::GetDestination() const {
    return npc::flatPoint(followTarget->transform.position(), transform().position().y);
}

ape::Vec3 AIfriendC::GetMasterPosition() const {
    if (!master) return ape::Vec3(0.0f);
    return npc::flatPoint(master->transform.position(), transform().position().y);
}

void AIfriendC::face(const ape::GameObject* node) {
    if (node) npc::faceFlat(transform(), node->transform.position());
}

void AIfriendC::setRunning() {
    if (useKinemo)
        body_.setBool("run", true);
    else
        body_.crossFade(movingAnimation, 0.2f);
}

void AIfriendC::setStanding() {
    if (useKinemo)
        body_.setBool("run", false);
    else
        body_.crossFade(idleAnimation, 0.2f);
}

// ---- Per frame: what holds the ally this frame, then one method per state.

void AIfriendC::onUpdate() {
    if (!master) {
        dieWithoutMaster();
        return;
    }
    const float dt = time().deltaTime;
    if (heldThisFrame(dt)) return;
    putBackBesideMaster();
    if (searchEnemy || !followTarget) FindClosest();
    if (!allowFollowing) {
        setStanding();
        return;
    }
    switch (followState) {
    case AIStatef::Moving:
        updateMoving(dt);
        break;
    case AIStatef::Pausing:
        updatePausing();
        break;
    case AIStatef::Escape:
        break;
    case AIStatef::Idle:
        updateIdle();
        break;
    case AIStatef::FollowMaster:
        updateFollowMaster(dt);
        break;
    }
}

// An ally whose master is gone dies once.
void AIfriendC::dieWithoutMaster() {
    if (died_) return;
    died_ = true;
    if (status_)
        status_->Death();
    else
        world().destroy(&gameObject());
}

// A dashing swing, a frozen combo or a knock-back moves the ally (or holds it) instead of its state.
bool AIfriendC::heldThisFrame(float dt) {
    if (meleefwd && !statusFrozen()) {
        body_.move(transform().forward() * 5.0f * dt);
        return true;
    }
    if (freeze || statusFrozen()) return true;
    if (useKinemo) body_.setBool("hurt", flinch);
    if (flinch) {
        cancelAttack = true;
        body_.moveWithGravity(-transform().forward() * 5.0f, dt);
        return true;
    }
    return false;
}

// Strayed too far from a master it follows: put back a few units from it.
void AIfriendC::putBackBesideMaster() {
    ape::Vec3 masterPos = master->transform.position();
    if (!allowFollowing || glm::length(masterPos - transform().position()) <= kLeash) return;
    float dx = random().range(3.0f, 9.0f);
    float dz = random().range(3.0f, 9.0f);
    transform().setPosition(masterPos + ape::Vec3(dx, 0.4f, dz));
}

// Going for the target: attack in reach, give up when it is far away or the master is.
void AIfriendC::updateMoving(float dt) {
    // A target gone with no enemy left to take its place: go back to the master.
    if (!followTarget) {
        followState = AIStatef::FollowMaster;
        setRunning();
        return;
    }
    const ape::Vec3 here = transform().position();
    ape::Vec3 there = followTarget->transform.position();
    masterDistance = glm::length(GetMasterPosition() - here);
    float d = glm::length(there - here);
    if (masterDistance > detectRange + 5) {
        followState = AIStatef::FollowMaster;
        setRunning();
    } else if (d <= approachDistance) {
        followState = AIStatef::Pausing;
        setStanding();
        if (followTarget->tag != "Player" && !isMaster(followTarget.get())) {
            startAttack();
            ape::log("Attacking");
        }
    } else if (d >= lostSight) {
        if (status_) status_->health = status_->maxHealth;
        followState = AIStatef::Idle;
        setStanding();
    } else {
        body_.move(transform().forward() * speed * dt);
        face(followTarget.get());
    }
}

// At the target: keep facing it; follow it when it moves off, go back when the master is far.
void AIfriendC::updatePausing() {
    if (!followTarget) {
        followState = AIStatef::FollowMaster;
        setRunning();
        return;
    }
    face(followTarget.get());
    distance = glm::length(GetDestination() - transform().position());
    masterDistance = glm::length(GetMasterPosition() - transform().position());
    if (masterDistance > kPausingLeash) {
        followState = AIStatef::FollowMaster;
        setRunning();
    } else if (distance > approachDistance + 10) {
        followState = AIStatef::Moving;
        setRunning();
    }
}

// Standing by: go for a target in range on about the same level, or after a master that left.
void AIfriendC::updateIdle() {
    const ape::Vec3 here = transform().position();
    if (followTarget) {
        ape::Vec3 there = followTarget->transform.position();
        distance = glm::length(GetDestination() - here);
        if (std::abs(there.y - here.y) <= 4.0f && distance < detectRange) {
            followState = AIStatef::Moving;
            setRunning();
            return;
        }
    }
    masterDistance = glm::length(GetMasterPosition() - here);
    if (masterDistance > maxMasterDistance) {
        followState = AIStatef::FollowMaster;
        setRunning();
    }
}

// Running after the master until close enough to stand by.
void AIfriendC::updateFollowMaster(float dt) {
    if (glm::length(master->transform.position() - transform().position()) <= minMasterDistance) {
        followState = AIStatef::Idle;
        setStanding();
    } else {
        body_.move(transform().forward() * speed * dt);
        face(master.get());
    }
}

void AIfriendC::FindClosest() {
    if (!allowAttack) {
        followTarget = master;
        return;
    }
    // One search timer per ally: a search restarts it, so searches come every five seconds while
    // a target lives, and never pile up while none does.
    stopRoutine("searchEnemyRoutine");
    start(searchEnemyRoutine(), "searchEnemyRoutine");
    ape::Vec3 here = transform().position();
    ape::GameObject* best = nullptr;
    float bestSq = 0;
    for (const ape::Ref<ape::GameObject>& ref : npc::taggedThisFrame(world(), "Enemy")) {
        ape::GameObject* e = ref.get();
        if (!e || e->isDestroyed() || e->tag != "Enemy" || !e->activeInHierarchy()) continue;
        ape::Vec3 d = e->transform.position() - here;
        float sq = glm::dot(d, d);
        if (!best || sq < bestSq) {
            best = e;
            bestSq = sq;
        }
    }
    if (!best) return; // no enemy at all: nothing changes
    if (!best->isDestroyed()) {
        followTarget = best;
    } else {
        followTarget = nullptr;
        followState = AIStatef::FollowMaster;
        setRunning();
    }
}

ape::Routine AIfriendC::searchEnemyRoutine() {
    searchEnemy = false;
    co_await ape::waitSeconds(kSearchInterval);
    searchEnemy = true;
}

void AIfriendC::startAttack() {
    start(Attack(), "Attack");
}

void AIfriendC::spawnAttack() {
    npc::spawnAttack(*this, attackTemplate, attackPoint.get(), atk, mag, "Player");
}

ape::Routine AIfriendC::Attack() {
    // One combo at a time: a knock-back can bring the ally back into reach while the last combo
    // is still recovering.
    if (comboRunning_) co_return;
    comboRunning_ = true;
    int counter = 0;
    refreshAttack();
    cancelAttack = false;
    for (;;) {
        if (counter >= continueAttack || !followTarget) {
            co_await ape::waitSeconds(attackDelay);
            freeze = false;
            comboRunning_ = false;
            CheckDistance();
            co_return;
        }
        freeze = true;
        if (attackType == AIatkType::MeleeDash) start(MeleeDash(), "MeleeDash");
        face(followTarget.get());
        if (counter < static_cast<int>(attackAnimation.size())) {
            const ape::AnimClipRef& swing = attackAnimation[static_cast<std::size_t>(counter)];
            if (useKinemo)
                body_.playState(swing.name);
            else
                body_.playQueuedNow(swing);
        }
        co_await ape::waitSeconds(attackCast);
        if (flinch || statusFrozen()) {
            freeze = false;
            counter = continueAttack;
        }
        if (cancelAttack && !statusFrozen()) {
            freeze = false;
            counter = continueAttack;
            continue;
        }
        spawnAttack();
        ++counter;
        co_await ape::waitSeconds(continueAttackDelay);
    }
}

void AIfriendC::CheckDistance() {
    const ape::Vec3 here = transform().position();
    masterDistance = glm::length(GetMasterPosition() - here);
    if (masterDistance > detectRange + 5) {
        followState = AIStatef::FollowMaster;
        setRunning();
        return;
    }
    if (!followTarget) {
        setStanding();
        followState = AIStatef::Idle;
        return;
    }
    if (glm::length(followTarget->transform.position() - here) <= approachDistance) {
        face(followTarget.get());
        startAttack();
        return;
    }
    followState = AIStatef::Moving;
    setRunning();
}

ape::Routine AIfriendC::MeleeDash() {
    meleefwd = true;
    co_await ape::waitSeconds(0.2f);
    meleefwd = false;
}

void AIfriendC::Flinch(ape::Vec3) {
    // The blow that kills also pushes; an object on its way out takes no more routines.
    if (stability || gameObject().isDestroyed()) return;
    if (hurtVoice && status_ && status_->health > 0) body_.playOneShot(hurtVoice);
    cancelAttack = true;
    face(followTarget.get());
    start(KnockBack(), "KnockBack");
    if (!useKinemo) {
        body_.playQueuedNow(hurtAnimation);
        body_.crossFade(movingAnimation, 0.2f);
    }
    followState = AIStatef::Moving;
}

ape::Routine AIfriendC::KnockBack() {
    flinch = true;
    co_await ape::waitSeconds(0.2f);
    flinch = false;
}

} // namespace game
