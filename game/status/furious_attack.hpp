#pragma once
// The furious attack of a selectable player: the mission offers it, the player taps an enemy, the
// ape charges it in slow motion under an orbiting action camera and kills it with a bite.
#include "game/common/seams.hpp"
#include "platform/core/world.hpp"

#include <vector>

namespace game {

class FuriousAttack : public ape::Behaviour {
    APE_TYPE(FuriousAttack)
  public:
    static constexpr float kChargeTimeScale = 0.5f;
    static constexpr float kChargeSpeed = 14; // units per second of scaled time
    static constexpr float kBiteDistance = 3;
    static constexpr float kOrbitSpeed = 70; // degrees per second about the ape
    static constexpr float kBiteFieldOfView = 22;
    static constexpr float kActionFieldOfView = 31;
    static constexpr int kRunningLayer = 20;

    ape::Ref<ape::GameObject> mainModel;
    std::vector<ape::Ref<ape::GameObject>> Enemies;
    ape::Ref<ape::GameObject> ActionCamera;
    std::vector<ape::Ref<ape::GameObject>> Cams = std::vector<ape::Ref<ape::GameObject>>(3);
    std::vector<ape::Ref<ape::GameObject>> players = std::vector<ape::Ref<ape::GameObject>>(3);
    ape::Ref<ape::GameObject> player;
    ape::Ref<ape::GameObject> MainCam;
    ape::AnimClipRef running;
    ape::AnimClipRef attack;
    ape::Ref<ape::GameObject> biteImage;
    ape::Ref<ape::GameObject> PreyObject;
    bool enableAttack = false;
    bool run = true;
    bool rotate = false;
    bool startFollow = true;
    ape::Seam<MissionHud> questM;

    void showTargets();
    ape::Routine AttackCombo();
    ape::Routine BiteImageStay();

    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;

  private:
    MissionHud* hud(); // the mission manager's HUD, looked up again when it was not there
    void resolvePlayer();
    void tryTap(ape::Vec2 screenPoint);
    void chargeStep();
    void endCharge();
    void abandonCharge();
    void playClip(const ape::AnimClipRef& clip, int layer);
    void stopRunning();
    void setActionFieldOfView(float fov);
    bool biting_ = false; // between arrival and the end of the bite
};

} // namespace game
