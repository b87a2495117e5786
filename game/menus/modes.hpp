#pragma once
// The mode choice (career or free roam, with the free-roam lock and its offer panel) and the
// loading scene that loads the scene stored under "Scene" behind a progress bar.
#include "platform/core/object.hpp"
#include "platform/reward/reward.hpp"

#include <memory>
#include <string>

namespace ape {
struct SceneLoadOperation;
}

namespace game {

class Modes : public ape::Behaviour, public ape::RewardReceiver {
    APE_TYPE(Modes)
  public:
    ape::Ref<ape::GameObject> CnvFreeMode; // the offer panel for trying free roam while locked
    ape::Ref<ape::GameObject> lockImage;   // over the free-roam button while it is locked
    ape::Ref<ape::BonusPanel> bonusPanel;  // the break the offer panel's button starts

    void onCreate() override;
    void playCareerMode();
    void playFreeMode();
    void showCnvFreeMode();
    void hideCnvFreeMode();
    // Hides the offer and the lock for this visit only.
    void watchVideo();
    // The offer panel's button: a bonus break, and free roam opens for this visit when it ends.
    void requestBonus();
    void rewardFinished(ape::RewardOutcome outcome) override;
};

class loadingscene : public ape::Behaviour {
    APE_TYPE(loadingscene)
  public:
    ape::Ref<ape::GameObject> loadobj;          // the loading panel
    ape::Ref<ape::GameObject> loadingBarFiller; // its bar
    std::string levelName = "Enter Scene Name"; // the scene being loaded, read from "Scene"
    float holdSeconds = 0.8f;                   // real seconds on screen before the load starts

    void onCreate() override;
    float shownFill() const;

  private:
    ape::Routine Load();
};

} // namespace game
