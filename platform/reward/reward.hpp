#pragma once
// The rewarded break: this game shows no advertising, so where a reward would wait for a video the
// player gets a short break instead. A panel counts down a few seconds; waiting to the end reports
// Watched, closing it early NotWatched. The outcome reaches whoever asked through one typed call on
// the receiver it passed, never a method name.
//
//   struct Shop : ape::Behaviour, ape::RewardReceiver {
//       void rewardFinished(ape::RewardOutcome o) override { ... }
//   };
//   bonusPanel->begin(*this, *this);
#include "platform/core/world.hpp"

namespace ape {

enum class RewardOutcome { Watched, NotWatched };

class RewardReceiver {
  public:
    virtual void rewardFinished(RewardOutcome outcome) = 0;

  protected:
    ~RewardReceiver() = default;
};

// On the panel's own object, which the scene keeps hidden until a break begins.
class BonusPanel : public Behaviour {
    APE_TYPE(BonusPanel)
  public:
    float duration = 5;             // seconds of real time, so a paused game still counts down
    Ref<GameObject> countdownLabel; // shows the whole seconds left
    Ref<GameObject> progressBar;    // an image whose fill rises to 1 at the end

    // Shows the panel and starts the countdown. `owner` is the behaviour behind the receiver: once
    // it is gone nothing is reported. False (nothing changes) while a break is already running.
    bool begin(Behaviour& owner, RewardReceiver& receiver);
    // The close button: ends the break early.
    void Close();

    bool running() const { return running_; }
    float remaining() const { return left_; }

    void onUpdate() override;
    // Hidden by something else (a scene change): the break ends and reports nothing.
    void onDisable() override { running_ = false; }

  private:
    void finish(RewardOutcome outcome);
    void showProgress();
    Ref<Behaviour> owner_;
    RewardReceiver* receiver_ = nullptr;
    float left_ = 0;
    bool running_ = false;
};

} // namespace ape

APE_ENUM(ape::RewardOutcome, "Watched", "NotWatched")
