/*
 * Declares the enemy's scene settings next to the state its routines share. The public flags are
 * how the frame update, the attack and skill routines and the hit reaction coordinate, so changing
 * one from outside affects whichever of them is running.
 */
#pragma once
// The enemy brain of guards and police: waits, notices the player, chases it, attacks in cycles,
// is pushed back by hits, gives up and heals. A flee switch makes it back away instead.
#include "game/npc/npc_body.hpp"
#include "game/status/seams.hpp"
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace ape {
class Animator;
}

namespace game {

class StatusC;

class AIsetC : public ape::Behaviour, public ChaseTarget {
    APE_TYPE(AIsetC)
  public:
    enum class AIState { Moving, Pausing, Idle, Patrol };

    ape::Ref<ape::GameObject> mainModel;
    ape::Ref<ape::GameObject> followTarget;
    // The three distances are meant to grow in this order. With lostSight below detectRange, an
    // enemy between the two would give up and notice its target again by turns.
    float approachDistance = 2;
    float detectRange = 15;
    float lostSight = 100;
    float speed = 4;
    bool useKinemo = false;
    ape::Ref<ape::Animator> animator;
    bool constantAxis = false;
    ape::AnimClipRef movingAnimation;
    ape::AnimClipRef idleAnimation;
    ape::AnimClipRef attackAnimation;
    ape::AnimClipRef hurtAnimation;
    bool flinch = false;
    bool fleeModeOn = false;
    bool stability = false;
    // Stops the state machine but not the target search or a knock-back; Attack and UseSkill set
    // it and must clear it on each way out.
    bool freeze = false;
    ape::TemplateRef attackTemplate;
    ape::Ref<ape::GameObject> attackPoint;
    float attackCast = 0.3f;
    float attackDelay = 0.5f;
    AIState followState = AIState::Moving;
    // Set by Flinch and read once the wind-up is over; a hit after that no longer stops the
    // strike.
    bool cancelAttack = false;
    ape::SoundRef attackVoice;
    ape::SoundRef hurtVoice;

    // Read by tests and tools; the scene does not set these.
    float distance = 0;
    int atk = 0;
    int matk = 0;
    // Push direction, fixed at the moment of the hit so that later turning does not bend it.
    ape::Vec3 knock{0.0f};
    // Guards against overlapping attack cycles; castSkill does the same for skills.
    bool attacking = false;
    bool castSkill = false;
    std::vector<ape::Ref<ape::GameObject>> gos;
    float yPos = 0;

    void Flinch(ape::Vec3 dir);
    void setFollowTarget(ape::GameObject* target) override { followTarget = target; }
    void enemyRunAway();
    void ActivateSkill(ape::GameObject* skill, float castTime, float delay, std::string anim, float dist);
    ape::Routine UseSkill(ape::GameObject* skill, float castTime, float delay, std::string anim, float dist);
    void FindClosest();

    void onStart() override;
    void onUpdate() override;
    void onEnable() override;

  private:
    npc::NpcBody body_;
    ape::Ref<StatusC> status_;
    std::vector<ape::GameObject*> scan_;

    ape::Vec3 GetDestination() const;
    void FindClosestEnemy();
    void CheckDistance();
    ape::Routine Attack();
    ape::Routine KnockBack();

    void startAttack();
    void faceTarget();
    void setRunning();
    void setStanding();
    void spawnAttack();
    bool hurt() const;
    bool statusFrozen() const;
};

} // namespace game

// The names follow the order of the enumerators in AIState; keep the two in step.
APE_ENUM(game::AIsetC::AIState, "Moving", "Pausing", "Idle", "Patrol")
