/*
 * Counts a break down in real time and tells the receiver how it ended. begin stores the receiver
 * and shows the panel, and onUpdate lowers the time left. Running out and Close both lead to
 * finish, and running_ lets a break end just once.
 */
#include "platform/reward/reward.hpp"

#include "platform/log/log.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace ape {

APE_REGISTER(BonusPanel, t) {
    t.field("duration", &BonusPanel::duration)
        .field("countdownLabel", &BonusPanel::countdownLabel)
        .field("progressBar", &BonusPanel::progressBar);
    t.method("Close", &BonusPanel::Close);
}

bool BonusPanel::begin(Behaviour& owner, RewardReceiver& receiver) {
    if (running_) return false;
    owner_ = Ref<Behaviour>(&owner);
    receiver_ = &receiver;
    left_ = std::max(0.0f, duration);
    gameObject().setActive(true);
    running_ = true;
    showProgress();
    return true;
}

void BonusPanel::Close() {
    if (running_) finish(RewardOutcome::NotWatched);
}

void BonusPanel::onUpdate() {
    if (!running_) return;
    left_ = std::max(0.0f, left_ - time().unscaledDeltaTime);
    showProgress();
    if (left_ <= 0) finish(RewardOutcome::Watched);
}

void BonusPanel::showProgress() {
    if (GameObject* label = countdownLabel.get()) {
        Text* t = label->get<Text>() ? label->get<Text>() : label->getInChildren<Text>(true);
        if (t) t->setText(std::to_string(static_cast<int>(std::ceil(left_ - 1e-4f))));
    }
    if (GameObject* bar = progressBar.get())
        if (auto* img = bar->get<Image>()) img->setFillAmount(duration > 0 ? 1 - left_ / duration : 1);
}

void BonusPanel::finish(RewardOutcome outcome) {
    running_ = false;
    // The receiver is copied, the members cleared and the panel hidden before the call, so
    // rewardFinished may start a new break with begin. The bare pointer is used just when its
    // owner is still alive.
    RewardReceiver* receiver = receiver_;
    bool alive = owner_.get() != nullptr;
    receiver_ = nullptr;
    owner_ = nullptr;
    log("Bonus break ", outcome == RewardOutcome::Watched ? "watched to the end" : "closed early");
    gameObject().setActive(false);
    if (alive && receiver) receiver->rewardFinished(outcome);
}

} // namespace ape
