// The bonus break that stands in for rewarded videos: its countdown, its two outcomes and the one
// typed call that reports them.
#include "platform/core/world.hpp"
#include "platform/reward/reward.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

namespace {

// The component that asks for the bonus and the interface that hears its result are one object
// here. Every report is kept in order, so a test can tell one report from two or from none.
struct Receiver : ape::Behaviour, ape::RewardReceiver {
    APE_TYPE(Receiver)
  public:
    std::vector<ape::RewardOutcome> outcomes;
    void rewardFinished(ape::RewardOutcome o) override { outcomes.push_back(o); }
};
APE_REGISTER(Receiver, t) {
    (void)t;
}

// The panel's object starts inactive, so the tests can see that begin shows it.
struct Break : ::testing::Test {
    ape::World w;
    ape::BonusPanel* panel = nullptr;
    Receiver* receiver = nullptr;
    ape::Text* count = nullptr;
    ape::Image* bar = nullptr;
    void SetUp() override {
        auto& p = w.createObject("Break");
        p.setActive(false);
        panel = &p.add<ape::BonusPanel>();
        auto& label = w.createObject("Count", &p);
        count = &label.add<ape::Text>();
        auto& fill = w.createObject("Fill", &p);
        bar = &fill.add<ape::Image>();
        panel->countdownLabel = &label;
        panel->progressBar = &fill;
        panel->duration = 3;
        receiver = &w.createObject("Shop").add<Receiver>();
    }
    // Rounds to the nearest whole frame: run(1.5f) steps 90 frames.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            w.frame();
    }
};

TEST_F(Break, WaitingToTheEndReportsWatchedOnceAndHidesThePanel) {
    ASSERT_TRUE(panel->begin(*receiver, *receiver));
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(count->text, "3");
    run(1.5f);
    // 90 of the 180 frames have passed, so 1.5 of the 3 seconds are left and the bar stands at
    // half.
    EXPECT_EQ(count->text, "2");
    EXPECT_NEAR(bar->fillAmount, 0.5f, 0.02f);
    EXPECT_TRUE(receiver->outcomes.empty());
    // Together 3.1 seconds, a little past the end, so frame rounding cannot leave the countdown
    // unfinished.
    run(1.6f);
    ASSERT_EQ(receiver->outcomes.size(), 1u);
    EXPECT_EQ(receiver->outcomes[0], ape::RewardOutcome::Watched);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    run(1);
    EXPECT_EQ(receiver->outcomes.size(), 1u);
}

TEST_F(Break, ClosingEarlyReportsNotWatched) {
    panel->begin(*receiver, *receiver);
    run(1);
    panel->Close();
    ASSERT_EQ(receiver->outcomes.size(), 1u);
    EXPECT_EQ(receiver->outcomes[0], ape::RewardOutcome::NotWatched);
    EXPECT_FALSE(panel->running());
    panel->Close(); // nothing running: nothing more
    EXPECT_EQ(receiver->outcomes.size(), 1u);
}

TEST_F(Break, ASecondRequestWhileOneRunsIsRefused) {
    EXPECT_TRUE(panel->begin(*receiver, *receiver));
    run(1);
    EXPECT_FALSE(panel->begin(*receiver, *receiver));
    // One outcome after 3.1 seconds in all shows that the refused request did not restart the
    // clock, which would then have run to 4 seconds.
    run(2.1f);
    EXPECT_EQ(receiver->outcomes.size(), 1u);
    EXPECT_TRUE(panel->begin(*receiver, *receiver)); // and a new one after it ends
}

TEST_F(Break, ARealTimeCountdownRunsThroughAPause) {
    w.setTimeScale(0);
    panel->begin(*receiver, *receiver);
    run(3.1f);
    ASSERT_EQ(receiver->outcomes.size(), 1u);
}

TEST_F(Break, AReceiverThatIsGoneHearsNothing) {
    panel->begin(*receiver, *receiver);
    // From here on receiver points to a destroyed object, so the checks below look only at the
    // panel.
    w.destroy(&receiver->gameObject());
    run(3.2f);
    EXPECT_FALSE(panel->running());
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(Break, HiddenBySomethingElseItEndsWithoutAReport) {
    panel->begin(*receiver, *receiver);
    run(1);
    panel->gameObject().setActive(false);
    EXPECT_FALSE(panel->running());
    // Runs past the moment the countdown would have ended, so a late report would be caught.
    run(3);
    EXPECT_TRUE(receiver->outcomes.empty());
}

} // namespace
