// Animation timing: states and clips advance with scaled time, end, cross-fade, queue, fire events.
#include "platform/anim/animator.hpp"
#include "platform/log/log.hpp"
#include "tests/scene/build_scene.hpp"
#include "tests/scene/test_types.hpp"

#include <gtest/gtest.h>

using namespace ape;
using scenetest::Probe;

namespace {

// 1/50 s frames add up exactly in float for these lengths.
constexpr float kDt = 0.02f;

void run(World& w, int frames) {
    for (int i = 0; i < frames; ++i)
        w.frame(kDt);
}

const char* kModel = R"({"objects": [{"name": "Ape", "behaviours": [
  {"type": "Probe"},
  {"type": "Animator", "fields": {
     "states": [{"name": "idle", "length": 1, "loop": true},
                {"name": "attack", "length": 0.5, "loop": false, "next": "idle",
                 "events": [{"time": 0.2, "method": "Count", "intArg": 7}]},
                {"name": "run", "length": 0.8, "loop": true, "events": [{"time": 0.4, "method": "Hit"}]},
                {"name": "jump", "length": 1, "loop": false}],
     "parameters": [{"name": "run", "type": "Bool"}, {"name": "jump", "type": "Trigger"}],
     "transitions": [{"from": "idle", "to": "run", "parameter": "run", "mode": "If"},
                     {"from": "run", "to": "idle", "parameter": "run", "mode": "IfNot"},
                     {"from": "Any", "to": "jump", "parameter": "jump", "duration": 0.25}],
     "bones": [{"bone": "RightHand", "object": "Body/Arm/Grip"}]}}],
  "children": [{"name": "Body", "children": [{"name": "Arm", "children": [{"name": "Grip"}]}, {"name": "Head"}]}]}]})";

} // namespace

TEST(AnimatorTiming, StatesAdvanceEndAndHandOver) {
    World world;
    scenetest::buildScene(world, kModel);
    GameObject* ape = world.findPath("/Ape");
    auto* a = ape->get<Animator>();
    EXPECT_EQ(a->currentStateName(), "idle"); // the first state is the default
    run(world, 25);
    EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-4);
    run(world, 50); // looping states keep counting
    EXPECT_NEAR(a->normalizedTime(), 1.5f, 1e-4);

    a->play("attack");
    EXPECT_FLOAT_EQ(a->normalizedTime(), 0);
    run(world, 10); // 0.2 s in: the event has fired exactly once
    EXPECT_EQ(ape->get<Probe>()->lastInt, 7);
    run(world, 14);
    EXPECT_EQ(a->currentStateName(), "attack");
    EXPECT_NEAR(a->normalizedTime(), 0.96f, 1e-4);
    run(world, 1); // 0.5 s: it ends and its next state follows
    EXPECT_EQ(a->currentStateName(), "idle");
    EXPECT_EQ(a->previousStateName(), "attack");

    // Scaled time: at time scale 0 nothing advances.
    world.setTimeScale(0);
    float before = a->normalizedTime();
    run(world, 10);
    EXPECT_FLOAT_EQ(a->normalizedTime(), before);
}

TEST(AnimatorTiming, ParametersDriveTransitionsAndEventsFireOncePerCycle) {
    World world;
    scenetest::buildScene(world, kModel);
    GameObject* ape = world.findPath("/Ape");
    auto* a = ape->get<Animator>();
    auto* p = ape->get<Probe>();
    a->setBool("run", true);
    run(world, 1);
    EXPECT_EQ(a->currentStateName(), "run");
    run(world, 100); // 2 s of a 0.8 s loop with an event at 0.4 s: cycles 0, 1 and 2 have fired
    EXPECT_EQ(p->hits, 3);
    a->setBool("run", false);
    run(world, 1);
    EXPECT_EQ(a->currentStateName(), "idle");

    // A trigger is used up by the transition it fires; cross-fades report their weight.
    a->setTrigger("jump");
    run(world, 1);
    EXPECT_EQ(a->currentStateName(), "jump");
    EXPECT_FALSE(a->getBool("jump"));
    EXPECT_TRUE(a->isInTransition());
    run(world, 5);
    EXPECT_NEAR(a->transitionWeight(), 0.4f, 1e-4);
    run(world, 10);
    EXPECT_FALSE(a->isInTransition());
    EXPECT_EQ(a->getInt("undeclared"), 0);
    a->setInt("combo", 3);
    EXPECT_EQ(a->getInt("combo"), 3);

    // Unknown states are logged and leave the state as it was.
    LogCapture log;
    a->play("fly");
    EXPECT_EQ(a->currentStateName(), "jump");
    EXPECT_TRUE(log.contains("fly"));
}

TEST(AnimatorBones, BonesByBindingOrByNameAndHandGoals) {
    World world;
    scenetest::buildScene(world, kModel);
    auto* a = world.findPath("/Ape")->get<Animator>();
    EXPECT_EQ(a->getBoneTransform(HumanBone::RightHand), world.findPath("/Ape/Body/Arm/Grip"));
    EXPECT_EQ(a->getBoneTransform(HumanBone::Head), world.findPath("/Ape/Body/Head"));
    EXPECT_EQ(a->getBoneTransform(HumanBone::Spine), nullptr);
    a->setIKPositionWeight(IkGoal::LeftHand, 1);
    a->setIKPosition(IkGoal::LeftHand, {1, 2, 3});
    EXPECT_FLOAT_EQ(a->getIKPositionWeight(IkGoal::LeftHand), 1);
    EXPECT_EQ(a->getIKPosition(IkGoal::LeftHand), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(a->getIKRotationWeight(IkGoal::RightHand), 0);
}

TEST(LegacyAnimation, PlayCrossFadeQueueAndLayers) {
    World world;
    scenetest::buildScene(world, R"({"objects": [{"name": "Guard", "behaviours": [
      {"type": "Probe"},
      {"type": "Animation", "fields": {"clips": [
          {"name": "idle", "length": 2, "loop": true},
          {"name": "walk", "length": 1, "loop": true},
          {"name": "hurt", "length": 0.4, "events": [{"time": 0.1, "method": "Say", "stringArg": "ouch"}]},
          {"name": "die", "length": 1, "wrapMode": "ClampForever"}]}}]}]})");
    GameObject* g = world.findPath("/Guard");
    auto* an = g->get<Animation>();
    EXPECT_TRUE(an->isPlaying("idle")); // plays its first clip automatically

    an->crossFade("walk", 0.2f);
    run(world, 5);
    EXPECT_NEAR((*an)["walk"]->weight, 0.5f, 1e-4);
    EXPECT_TRUE(an->isPlaying("idle"));
    run(world, 5);
    EXPECT_FALSE(an->isPlaying("idle"));
    EXPECT_EQ(an->currentClip(), "walk");

    // A clip on a higher layer shows over the others and ends by itself.
    an->setLayer("hurt", 10);
    an->playQueued("hurt", QueueMode::PlayNow);
    EXPECT_EQ(an->currentClip(), "hurt");
    EXPECT_TRUE(an->isPlaying("walk")); // other layers keep playing
    run(world, 10);
    EXPECT_EQ(g->get<Probe>()->lastText, "ouch");
    run(world, 10);
    EXPECT_FALSE(an->isPlaying("hurt"));
    EXPECT_EQ(an->currentClip(), "walk");

    // Queued behind a clip that ends.
    an->stop();
    an->play("hurt");
    an->playQueued("walk");
    EXPECT_FALSE(an->isPlaying("walk"));
    run(world, 21);
    EXPECT_TRUE(an->isPlaying("walk"));

    // ClampForever holds its last frame and still counts as playing.
    an->play("die");
    run(world, 100);
    EXPECT_TRUE(an->isPlaying("die"));
    EXPECT_FLOAT_EQ((*an)["die"]->normalizedTime(), 1);
    EXPECT_FALSE(an->play("missing"));
}
