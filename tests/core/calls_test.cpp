// Delayed calls and messages by name.
#include "recorder.hpp"

#include "platform/core/by_name.hpp"
#include "platform/log/log.hpp"

#include <gtest/gtest.h>

using namespace ape;
using apetest::journal;
using apetest::Recorder;

namespace {

// Has no operations of its own, so the message test can show that such a behaviour is passed over
// and not counted.
class Plain : public Behaviour {
    APE_TYPE(Plain)
};
APE_REGISTER(Plain, t) {
    (void)t;
}

TEST(DelayedCalls, FireAfterScaledSecondsEvenOnADeactivatedObject) {
    World world;
    auto& o = world.createObject("Car");
    auto& r = o.add<Recorder>();
    r.invoke("Hit", 1.0f);
    EXPECT_TRUE(r.isInvoking("Hit"));
    o.setActive(false);
    // A frame advances 1/60 s, so a delay of 1.0 s falls due on the 60th frame: 59 frames must
    // leave hits at 0 and one more makes it 1.
    for (int i = 0; i < 59; ++i)
        world.frame();
    EXPECT_EQ(r.hits, 0);
    world.frame();
    EXPECT_EQ(r.hits, 1);
    EXPECT_FALSE(r.isInvoking("Hit"));
}

TEST(DelayedCalls, StandStillAtTimeScaleZero) {
    World world;
    auto& r = world.createObject("X").add<Recorder>();
    r.invoke("Hit", 0.1f);
    world.setTimeScale(0);
    // The 0.1 s delay needs 6 frames. The 100 frames at scale zero must use up none of it, so
    // exactly 6 more are run once the scale is back to 1.
    for (int i = 0; i < 100; ++i)
        world.frame();
    EXPECT_EQ(r.hits, 0);
    world.setTimeScale(1);
    for (int i = 0; i < 6; ++i)
        world.frame();
    EXPECT_EQ(r.hits, 1);
}

TEST(DelayedCalls, NeverFireOnADestroyedObjectAndCanBeCancelled) {
    World world;
    auto* doomed = &world.createObject("Doomed");
    doomed->add<Recorder>().invoke("Hit", 0.1f);
    auto& kept = world.createObject("Kept").add<Recorder>();
    kept.invoke("Hit", 0.1f);
    kept.invoke("Hit", 0.2f);
    world.destroy(doomed);
    world.frame();
    // One frame has passed, so the calls due at 0.1 s and 0.2 s are both still waiting. One cancel
    // by name has to drop both; the 30 frames that follow cover 0.5 s, past either time.
    kept.cancelInvoke("Hit");
    journal().clear();
    for (int i = 0; i < 30; ++i)
        world.frame();
    EXPECT_EQ(kept.hits, 0);
    EXPECT_TRUE(journal().empty() || journal().front().find("Hit") == std::string::npos);
}

TEST(DelayedCalls, AnUnknownMethodIsLoggedNotCalled) {
    World world;
    // The capture is in place before invoke, so the line is caught whether the name is looked up
    // at the call or when the delay runs out.
    LogCapture cap;
    auto& r = world.createObject("X").add<Recorder>();
    r.invoke("NoSuchThing", 0);
    world.frame();
    EXPECT_TRUE(cap.contains("Recorder.NoSuchThing"));
}

TEST(Messages, GoToEveryBehaviourWithThatOperation) {
    World world;
    auto& o = world.createObject("Victim");
    auto& a = o.add<Recorder>();
    o.add<Plain>();
    auto& b = o.add<Recorder>();
    b.setEnabled(false); // messages reach disabled behaviours too
    // The result counts the behaviours that took the message: two Recorders, with Plain between
    // them left out. Flinch adds its argument to hits, so each goes from 0 to 2.
    EXPECT_EQ(o.sendMessage("Flinch", Value::of(2.0f)), 2);
    EXPECT_EQ(a.hits, 2);
    EXPECT_EQ(b.hits, 2);
    // An int argument widens to the float parameter; a string does not fit.
    EXPECT_EQ(o.sendMessage("Flinch", Value::of(3)), 2);
    // 2 from the first message plus the widened 3 makes 5.
    EXPECT_EQ(a.hits, 5);
    // An argument that cannot be converted counts as no match, the same result as an unknown name.
    EXPECT_EQ(o.sendMessage("Flinch", Value::of("x")), 0);
    EXPECT_EQ(o.sendMessage("Nothing"), 0);
}

} // namespace

namespace {

TEST(ByName, ReachesABehaviourByItsRegisteredNames) {
    World world;
    auto& o = world.createObject("Guard");
    auto& r = o.add<Recorder>();
    LogCapture log;
    EXPECT_EQ(byname::find(&o, "Recorder"), &r);
    EXPECT_EQ(byname::find(&o, "NotWrittenYet"), nullptr);
    EXPECT_TRUE(byname::call(&o, "Recorder", "Flinch", {Value::of(3)}));
    EXPECT_EQ(r.hits, 3);
    // A type not there is silent; a behaviour without that overload is a mismatch worth a line.
    EXPECT_FALSE(byname::call(&o, "NotWrittenYet", "Flinch"));
    // This check has to come before the mismatches below, because they write to the same capture.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(byname::call(&o, "Recorder", "Flinch", {Value::of("x")}));
    EXPECT_TRUE(log.contains("Recorder on Guard has no Flinch taking these arguments"));
    EXPECT_TRUE(byname::set(&o, "Recorder", "label", Value::of("g")));
    EXPECT_EQ(byname::get(&o, "Recorder", "label")->s, "g");
    // A value of the wrong kind is refused with a logged line. This form takes the behaviour
    // itself, where the calls above take an object and a type name.
    EXPECT_FALSE(byname::set(&r, "hits", Value::of("many")));
    EXPECT_TRUE(log.contains("Recorder.hits on Guard: expected int"));
    // A field the type does not have is a misspelling: said, never silently skipped.
    EXPECT_FALSE(byname::get(&r, "nothing"));
    EXPECT_TRUE(log.contains("Recorder on Guard has no field nothing"));
    EXPECT_FALSE(byname::set(&r, "lable", Value::of("g")));
    EXPECT_TRUE(log.contains("Recorder on Guard has no field lable"));
    // The misspelt write must not have reached the real field, which still holds the "g" set
    // earlier.
    EXPECT_EQ(r.label, "g");
    EXPECT_EQ(byname::findInWorld(world, "Recorder"), &r);
}

} // namespace
