#pragma once
// The ally brain of the apes that fight beside the player: follows its master, looks for the
// nearest enemy every few seconds, fights in combos (with a short dash per swing if told to), is
// pushed back by hits, and is put back beside its master when it strays too far.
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

class AIfriendC : public ape::Behaviour, public PetBrain {
    APE_TYPE(AIfriendC)
  public:
    enum class AIStatef { Moving, Pausing, Escape, Idle, FollowMaster };
    enum class AIatkType { Immobile, MeleeDash };

    std::vector<ape::Ref<ape::GameObject>> masterList;
    ape::Ref<ape::GameObject> master;
    bool searchEnemy = true;
    ape::Ref<ape::GameObject> mainModel;
    bool useKinemo = false;
    ape::Ref<ape::Animator> animator;
    ape::Ref<ape::GameObject> followTarget;
    float approachDistance = 3;
    float detectRange = 15;
    float lostSight = 100;
    float speed = 4;
    float minMasterDistance = 5;
    float maxMasterDistance = 18;
    ape::AnimClipRef movingAnimation;
    ape::AnimClipRef idleAnimation;
    ape::AnimClipRef hurtAnimation;
    std::vector<ape::AnimClipRef> attackAnimation = std::vector<ape::AnimClipRef>(1);
    bool stability = false;
    bool freeze = false;
    bool allowFollowing = true;
    bool allowAttack = true;
    ape::TemplateRef attackTemplate;
    ape::Ref<ape::GameObject> attackPoint;
    float attackCast = 0.5f;
    float attackDelay = 1;
    float continueAttackDelay = 0.8f;
    AIatkType attackType = AIatkType::Immobile;
    std::vector<ape::SoundRef> attackVoice = std::vector<ape::SoundRef>(3);
    ape::SoundRef hurtVoice;

    // Read by tests and tools; the scene does not set these.
    bool flinch = false;
    bool startFollow = true;
    int continueAttack = 1;
    AIStatef followState = AIStatef::Moving;
    float distance = 0;
    float masterDistance = 0;
    int atk = 0;
    int mag = 0;
    bool cancelAttack = false;
    bool meleefwd = false;

    void Flinch(ape::Vec3 dir);
    void setMaster(ape::GameObject* m) override { master = m; }

    void onStart() override;
    void onUpdate() override;
    void onEnable() override;

  private:
    npc::NpcBody body_;
    ape::Ref<StatusC> status_;
    bool comboRunning_ = false;
    bool died_ = false;

    // The frame, one method per state.
    void dieWithoutMaster();
    bool heldThisFrame(float dt);
    void putBackBesideMaster();
    void updateMoving(float dt);
    void updatePausing();
    void updateIdle();
    void updateFollowMaster(float dt);

    ape::Vec3 GetDestination() const;
    ape::Vec3 GetMasterPosition() const;
    void FindClosest();
    void CheckDistance();
    ape::Routine Attack();
    ape::Routine MeleeDash();
    ape::Routine KnockBack();
    ape::Routine searchEnemyRoutine();

    void startAttack();
    void face(const ape::GameObject* node);
    void setRunning();
    void setStanding();
    void spawnAttack();
    void refreshAttack();
    bool statusFrozen() const;
    bool isMaster(const ape::GameObject* o) const;
};

} // namespace game

APE_ENUM(game::AIfriendC::AIStatef, "Moving", "Pausing", "Escape", "Idle", "FollowMaster")
APE_ENUM(game::AIfriendC::AIatkType, "Immobile", "MeleeDash")
