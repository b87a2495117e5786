// The mission countdown: its label, its time-up frame, pauses, and the second countdown.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

using namespace missiontest;

namespace {

struct FormatCase {
    float t;
    const char* shown;
};
class Label : public ::testing::TestWithParam<FormatCase> {};

// The label adds a second and then cuts to whole seconds: 119.983 becomes 120.983 and shows 02:00,
// while exactly 120 shows 02:01. Just below zero the sum is under one and shows 00:00; times
// further down, such as -30, also stay at 00:00 instead of turning negative.
TEST_P(Label, ShowsMinutesAndSecondsOfOneSecondMore) {
    EXPECT_EQ(game::TimerMission::format(GetParam().t), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Times, Label,
                         ::testing::Values(FormatCase{119.983f, "02:00"}, FormatCase{120, "02:01"},
                                           FormatCase{0.5f, "00:01"}, FormatCase{0, "00:01"},
                                           FormatCase{-0.01f, "00:00"}, FormatCase{59.0f, "01:00"},
                                           FormatCase{58.99f, "00:59"}, FormatCase{199.5f, "03:20"},
                                           FormatCase{-30, "00:00"}));

// Both settings are in the store before begin is called, and the list has nineteen equal quests so
// that number 8 has an entry.
struct Countdown : ::testing::Test {
    MissionScene s;
    void SetUp() override {
        s.world.store().setInt(game::keys::Tutorial, 0);
        s.world.store().setInt(game::keys::Quest, 8);
        s.begin(std::vector<game::AllQuests>(19, quest("Reach the checkpoint", {{"Checkpoint", 1}})));
        s.confirm(4);
        s.qm->RateUsResume(); // quest 8 opens the rate prompt
    }
};

TEST_F(Countdown, FirstFrameOf120SecondsShows0200) {
    EXPECT_EQ(s.timer->timeRemaining, 120);
    // One frame takes 1/60 s off, so 119.983 is the first value shown; without that step the label
    // would read 02:01.
    s.world.frame();
    EXPECT_EQ(s.text("timerPanel"), "02:00");
}

TEST_F(Countdown, TimeUpComesTheFrameAfterTheTimeFirstDropsToZero) {
    // 0.02 s outlast one frame of 0.0167 and leave 0.0033; the second frame takes the time to
    // -0.0133, and the third finds it used up, logs, resets it to 0 and pauses the game.
    s.timer->timeRemaining = 0.02f;
    s.world.frame();
    EXPECT_GT(s.timer->timeRemaining, 0.0f);
    s.world.frame();
    EXPECT_LE(s.timer->timeRemaining, 0.0f);
    EXPECT_TRUE(s.timer->timerIsRunning);
    EXPECT_EQ(s.text("timerPanel"), "00:00");
    EXPECT_FALSE(s.qm->pause);
    ape::LogCapture log;
    s.world.frame();
    EXPECT_EQ(log.count("Time has run out!"), 1u);
    EXPECT_EQ(s.timer->timeRemaining, 0.0f);
    EXPECT_FALSE(s.timer->timerIsRunning);
    EXPECT_TRUE(s.qm->pause);
    s.world.frame();
    EXPECT_EQ(log.count("Time has run out!"), 1u);
}

TEST_F(Countdown, APausedGameLosesNoTime) {
    runSeconds(s.world, 1);
    float left = s.timer->timeRemaining;
    // PauseMenu is a toggle: this call pauses and the same call below resumes.
    s.qm->PauseMenu();
    runSeconds(s.world, 30);
    EXPECT_EQ(s.timer->timeRemaining, left);
    s.qm->PauseMenu();
    runSeconds(s.world, 1);
    EXPECT_NEAR(s.timer->timeRemaining, left - 1, 1e-3);
}

TEST_F(Countdown, AHiddenHudStopsTheClock) {
    float left = s.timer->timeRemaining;
    s.qm->hideGUI();
    runSeconds(s.world, 5);
    EXPECT_EQ(s.timer->timeRemaining, left);
}

struct SecondCase {
    int counter;
    bool succeeded;
    float endsAfter; // seconds until the last step
};
class SecondCountdown : public ::testing::TestWithParam<SecondCase> {};

// The label still holds the starting number just after the first second, and the end comes counter
// + 1 seconds in: for 2 after 3 s, for 0 after 1 s. A won quest stays at 0, a lost one turns to
// Time Over.
TEST_P(SecondCountdown, CountsWholeSecondsThenEndsTheGameUnlessWon) {
    const SecondCase c = GetParam();
    MissionScene s;
    s.world.store().setInt(game::keys::Tutorial, 0);
    s.world.store().setInt(game::keys::Quest, 6);
    s.begin(std::vector<game::AllQuests>(19, quest("Any", {{"X", 1}})));
    s.confirm(7);
    s.qm->succeed = c.succeeded;
    s.timer->questM = s.qm;
    s.timer->counter = c.counter;
    s.timer->runTimer = true;
    s.ui("timerPanel")->setActive(true); // an untimed quest hides the box; switching a counter on shows it
    runSeconds(s.world, 1 + 1.0f / 60);  // the first step starts on the next frame
    // From 0 the count may already be over by now, with its text changed, so the number is checked
    // for higher counters alone.
    if (c.counter > 0) {
        EXPECT_EQ(s.text("timerPanel"), std::to_string(c.counter));
    }
    // Together with the run above this comes to endsAfter plus four frames.
    runSeconds(s.world, c.endsAfter - 1 + 3.0f / 60);
    if (c.succeeded) {
        EXPECT_EQ(s.text("timerPanel"), "0");
        EXPECT_FALSE(s.qm->death);
    } else {
        EXPECT_EQ(s.text("timerPanel"), "Time Over");
        EXPECT_TRUE(s.qm->failed);
    }
    EXPECT_FALSE(s.timer->runTimer);
}

INSTANTIATE_TEST_SUITE_P(Counters, SecondCountdown,
                         ::testing::Values(SecondCase{0, false, 1}, SecondCase{0, true, 1},
                                           SecondCase{2, false, 3}));

} // namespace
