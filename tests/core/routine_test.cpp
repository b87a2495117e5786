// Timed routines: waits under time scales, child routines, stopping, and safety on deactivation
// and destruction.
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"

#include <gtest/gtest.h>

using namespace ape;

namespace {

// Holds routines that write into marks as they pass each step, so a test can read off both the
// order and the frame of each resume.
class Runner : public Behaviour {
    APE_TYPE(Runner)
  public:
    std::vector<std::uint64_t> marks; // frame numbers at which the routine passed each step
    // Opens the waitUntil in parent(); the test sets it between frames.
    bool flag = false;

    // One mark after a single wait. The flag chooses between game time, which follows the time
    // scale, and real time, which does not.
    Routine waitThenMark(float seconds, bool scaled) {
        if (scaled)
            co_await waitSeconds(seconds);
        else
            co_await waitRealtime(seconds);
        marks.push_back(time().frameCount);
    }
    // Has no end of its own, so it runs until something stops it. It suspends before marking, so
    // starting it adds no mark and each later frame adds one.
    Routine forever() {
        for (;;) {
            co_await nextFrame();
            marks.push_back(time().frameCount);
        }
    }
    // The hundreds digit tells the step and the rest is the frame number: 101 is the first step on
    // frame 1, and 202 is the second step on frame 2. The first mark comes before any wait, which
    // shows that the body runs at once.
    Routine child() {
        marks.push_back(100 + time().frameCount);
        co_await nextFrame();
        marks.push_back(200 + time().frameCount);
    }
    // Goes on with the 300 and 400 marks, so child and parent steps can be told apart in one list.
    Routine parent() {
        co_await child();
        marks.push_back(300 + time().frameCount);
        co_await waitUntil([this] { return flag; });
        marks.push_back(400 + time().frameCount);
    }
    // Switches off its own object while it is running. The code up to the next co_await still
    // runs, so mark 1 is written, and the routine ends at that suspension.
    Routine deactivateSelf() {
        co_await nextFrame();
        gameObject().setActive(false);
        marks.push_back(1);
        co_await nextFrame();
        marks.push_back(2); // never reached
    }
    Routine Blink() {
        co_await waitSeconds(0.1f);
        marks.push_back(time().frameCount);
    }
};
// Only Blink is registered, since it is the one a test calls by name; the others are called
// directly.
APE_REGISTER(Runner, t) {
    t.method("Blink", &Runner::Blink);
}

struct WaitCase {
    float timeScale;
    float seconds;
    bool scaled;
    int expectedFrame; // frame on which the routine resumes; 0 = not within 200 frames
};

class RoutineWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, ResumeOnTheExpectedFrame) {
    const WaitCase c = GetParam();
    World world; // 60 frames a second
    // Set before the routine starts, so the whole wait passes under one scale.
    world.setTimeScale(c.timeScale);
    auto& r = world.createObject("R").add<Runner>();
    world.frame(); // frame 1: the routine starts here, after this frame
    r.start(r.waitThenMark(c.seconds, c.scaled));
    // Stops at the first mark, or gives up after 200 frames for waits that never end.
    for (int i = 0; i < 200 && r.marks.empty(); ++i)
        world.frame();
    if (c.expectedFrame == 0) {
        EXPECT_TRUE(r.marks.empty());
    } else {
        ASSERT_EQ(r.marks.size(), 1u);
        // The routine starts when the frame count is 1, so a wait of 6 frames leaves the mark 7.
        EXPECT_EQ(r.marks[0], static_cast<std::uint64_t>(1 + c.expectedFrame));
    }
}

// At 60 frames a second, 0.1 s is 6 frames, or 12 at half speed; 0.5 s at double speed is 15. A
// scaled wait at scale 0 never ends, unless it is for zero seconds, which resumes on the next
// frame. Real-time waits give the same count at any scale.
INSTANTIATE_TEST_SUITE_P(Table, RoutineWaits,
                         ::testing::Values(WaitCase{1.0f, 0.1f, true, 6}, WaitCase{0.5f, 0.1f, true, 12},
                                           WaitCase{0.0f, 0.1f, true, 0}, WaitCase{1.0f, 0.0f, true, 1},
                                           WaitCase{0.0f, 0.0f, true, 1}, WaitCase{0.5f, 1.0f, true, 120},
                                           WaitCase{0.0f, 0.1f, false, 6}, WaitCase{0.5f, 0.5f, false, 30},
                                           WaitCase{2.0f, 0.5f, true, 15}));

// On frame 2 the child ends and the parent resumes within that same frame, giving 202 and then
// 302. Frame 3 passes with the flag still false, so the parent keeps waiting, and frame 4 gives
// 404.
TEST(Routines, ChildRunsAtOnceAndParentResumesWhenItEnds) {
    World world;
    auto& r = world.createObject("R").add<Runner>();
    world.frame();
    r.start(r.parent());
    EXPECT_EQ(r.marks, (std::vector<std::uint64_t>{101}));
    world.frame();
    EXPECT_EQ(r.marks, (std::vector<std::uint64_t>{101, 202, 302}));
    world.frame();
    r.flag = true;
    world.frame();
    EXPECT_EQ(r.marks.back(), 404u);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, StopByIdByNameAndAll) {
    World world;
    auto& r = world.createObject("R").add<Runner>();
    auto a = r.start(r.forever(), "loopA");
    r.start(r.forever(), "loopB");
    // Started without a name, so neither stop call below touches it and it is the one left to mark
    // the next frame.
    r.start(r.forever());
    EXPECT_EQ(r.runningRoutines(), 3);
    r.stopRoutine(a);
    EXPECT_EQ(r.runningRoutines(), 2);
    r.stopRoutine("loopB");
    EXPECT_EQ(r.runningRoutines(), 1);
    world.frame();
    EXPECT_EQ(r.marks.size(), 1u);
    r.stopAllRoutines();
    world.frame();
    EXPECT_EQ(r.marks.size(), 1u);
    EXPECT_EQ(world.routineCount(), 0u);
}

// Switching the object back on does not revive its routines: the one mark from before stays the
// only one.
TEST(Routines, DeactivationStopsThemForGood) {
    World world;
    auto& o = world.createObject("R");
    auto& r = o.add<Runner>();
    r.start(r.forever());
    world.frame();
    o.setActive(false);
    world.frame();
    o.setActive(true);
    for (int i = 0; i < 5; ++i)
        world.frame();
    EXPECT_EQ(r.marks.size(), 1u);
    EXPECT_EQ(r.runningRoutines(), 0);
}

TEST(Routines, ARoutineThatDeactivatesItsOwnObjectEndsSafely) {
    World world;
    auto& o = world.createObject("R");
    auto& r = o.add<Runner>();
    r.start(r.deactivateSelf());
    // More frames than the routine needs, so a wrongly resumed second step would show up as mark
    // 2.
    for (int i = 0; i < 4; ++i)
        world.frame();
    EXPECT_EQ(r.marks, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, NeverResumeOnADestroyedObject) {
    World world;
    auto* o = &world.createObject("R");
    auto& r = o->add<Runner>();
    // The wait is 3 frames long, so it would fall due within the ten frames run below. After the
    // destroy, the checks go through the world and not through r, whose object is gone.
    r.start(r.waitThenMark(0.05f, true));
    world.destroy(o);
    world.frame();
    EXPECT_EQ(world.routineCount(), 0u);
    for (int i = 0; i < 10; ++i)
        world.frame(); // sanitizers catch any resume of a freed frame
}

TEST(Routines, RefusedOnAnInactiveObject) {
    World world;
    LogCapture cap;
    auto& o = world.createObject("Sleeper");
    auto& r = o.add<Runner>();
    o.setActive(false);
    // An id of 0 means that nothing was started.
    EXPECT_EQ(r.start(r.forever(), "loop"), 0u);
    EXPECT_TRUE(cap.contains("'Sleeper' is inactive"));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST(Routines, AMethodReturningARoutineStartsItWhenCalledByName) {
    World world;
    auto& o = world.createObject("R");
    auto& r = o.add<Runner>();
    // The message creates the routine and also starts it, so it counts as running before any frame
    // has passed. Its 0.1 s wait is over after the six frames below.
    EXPECT_EQ(o.sendMessage("Blink"), 1);
    EXPECT_EQ(r.runningRoutines(), 1);
    for (int i = 0; i < 6; ++i)
        world.frame();
    EXPECT_EQ(r.marks.size(), 1u);
}

} // namespace
