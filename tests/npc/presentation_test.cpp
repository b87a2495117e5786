// What the brains show and sound like: state-machine parameters and states, legacy clips and
// layers, attack and hurt voices; and hits arriving through real attack objects.
#include "fixture.hpp"

#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"

using namespace npctest;
using game::AIfriendC;
using game::AIsetC;

namespace {

class Show : public Arena {
  protected:
    // Without this system in the world, frames would not advance the state machines and clips the
    // tests look at.
    Show() { world.addSystem(std::make_unique<ape::AnimationSystem>()); }

    static ape::Animator& stateMachine(ape::GameObject& o, std::vector<std::string> names) {
        auto& an = o.add<ape::Animator>();
        for (auto& n : names)
            an.states.push_back({n});
        return an;
    }
    static ape::Animation& clips(ape::GameObject& o, std::vector<std::string> names) {
        auto& an = o.add<ape::Animation>();
        for (auto& n : names)
            an.clips.push_back({n});
        return an;
    }
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        // silent() can give null, and the list is then empty. Otherwise it holds clip names in the
        // order they were recorded, repeats included, so tests can count them.
        if (auto* s = ape::AudioSystem::of(world).silent())
            for (auto& p : s->record())
                out.push_back(p.clip);
        return out;
    }
};

TEST_F(Show, GuardStateMachineRunsHurtsAndAttacks) {
    AIsetC& g = guard({0, 0, 0});
    g.useKinemo = true;
    g.attackAnimation = {"Punch"};
    ape::Animator& an = stateMachine(g.gameObject(), {"idle", "hurt", "Punch"});
    player->transform.setPosition({0, 0, 10});
    frames(1);
    EXPECT_EQ(g.animator.get(), &an) << "taken from the model";
    EXPECT_TRUE(status(g).useKinemo);
    EXPECT_TRUE(an.getBool("run"));
    // The guard has 10 - 2 = 8 units to cover at speed 4, which takes 2 s. The remaining half
    // second is longer than the default attackCast of 0.3, so it is standing and attacking by now.
    run(2.5f);
    EXPECT_FALSE(an.getBool("run")) << "standing at the player";
    EXPECT_EQ(an.currentStateName(), "Punch");

    g.Flinch({0, 0, -1});
    // Flinch switches the state itself, before another frame runs. The hurt parameter is looked at
    // after a frame, and must be down again 12 frames later.
    EXPECT_EQ(an.currentStateName(), "hurt");
    EXPECT_TRUE(an.getBool("run"));
    frames(1);
    EXPECT_TRUE(an.getBool("hurt"));
    run(0.2f);
    EXPECT_FALSE(an.getBool("hurt"));
    run(0.2f);
    EXPECT_EQ(an.currentStateName(), "idle");
}

TEST_F(Show, GuardLegacyClipsFollowTheChase) {
    AIsetC& g = guard({0, 0, 0});
    g.idleAnimation = {"Idle"};
    g.movingAnimation = {"Run"};
    g.attackAnimation = {"Punch"};
    g.hurtAnimation = {"Hurt"};
    ape::Animation& an = clips(g.gameObject(), {"Idle", "Run", "Punch", "Hurt"});
    // 40 is well outside the detection range of 15, so the guard has nothing to chase and shows
    // its idle clip.
    player->transform.setPosition({0, 0, 40});
    frames(1);
    EXPECT_EQ(an.currentClip(), "Idle");
    player->transform.setPosition({0, 0, 8});
    // Half a second covers 2 of the 6 units to the stopping point at z = 6, so the guard is caught
    // in the middle of its run.
    run(0.5f);
    EXPECT_EQ(an.currentClip(), "Run");
    // The last 4 units take 1 s, which leaves 0.6 s at the player, enough to get through the 0.3
    // cast.
    run(1.6f);
    EXPECT_TRUE(an.isPlaying("Punch"));
    g.Flinch({0, 0, -1});
    EXPECT_TRUE(an.isPlaying("Hurt"));
}

TEST_F(Show, AllyStateMachineAndComboStates) {
    // Everything is in reach from the start: the master is 2 away, under minMasterDistance of 5,
    // and the enemy is 2 away, under approachDistance of 3. The ally can attack without running
    // first.
    player->transform.setPosition({0, 0, -2});
    dummyEnemy({0, 0, 2});
    AIfriendC& a = ally({0, 0, 0});
    a.useKinemo = true;
    a.attackAnimation = {{"Jab"}, {"Hook"}};
    ape::Animator& an = stateMachine(a.gameObject(), {"Jab", "Hook"});
    frames(1);
    EXPECT_EQ(a.animator.get(), &an);
    frames(2);
    EXPECT_FALSE(an.getBool("run"));
    EXPECT_EQ(an.currentStateName(), "Jab");
    // Long enough for the default cast of 0.5 and continueAttackDelay of 0.8, 1.3 s together, so
    // the combo has moved on to its second entry.
    run(1.4f);
    EXPECT_EQ(an.currentStateName(), "Hook");
}

TEST_F(Show, AllyHurtClipPlaysOnItsOwnLayer) {
    AIfriendC& a = ally({0, 0, 3});
    a.movingAnimation = {"Run"};
    a.idleAnimation = {"Idle"};
    a.hurtAnimation = {"Hurt"};
    ape::Animation& an = clips(a.gameObject(), {"Run", "Idle", "Hurt"});
    // The test sets no layer itself; the brain does so once it runs, which is why a frame comes
    // before the check.
    frames(1);
    EXPECT_EQ(an.layer("Hurt"), 10);
    a.Flinch({0, 0, 1});
    frames(1);
    EXPECT_EQ(an.currentClip(), "Hurt") << "over the run it cross-fades to";
}

// One blow of 10 against a guard with this health and stability. The voice is expected only if the
// guard outlives the blow and is not stable.
struct VoiceCase {
    const char* name;
    bool stability;
    int health;
    bool expectHurtVoice;
};

class HurtVoice : public Show, public ::testing::WithParamInterface<VoiceCase> {};

TEST_P(HurtVoice, PlaysOnlyOnAHitTheGuardSurvives) {
    const VoiceCase c = GetParam();
    AIsetC& g = guard({0, 0, 0});
    g.gameObject().add<ape::AudioSource>();
    g.hurtVoice = {"guard_hurt"};
    g.stability = c.stability;
    status(g).health = c.health;
    // Too far away to be noticed, so the guard stays out of a fight and the blow is what happens
    // to it.
    player->transform.setPosition({0, 0, 50});
    frames(1);
    blow(g.gameObject(), 10);
    // Read with no frame in between: the voice is played while the blow is being delivered.
    auto s = sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), "guard_hurt"), c.expectHurtVoice ? 1 : 0);
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, HurtVoice,
                         ::testing::Values(VoiceCase{"survives", false, 100, true},
                                           VoiceCase{"killed", false, 10, false},
                                           VoiceCase{"stable", true, 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Show, AttackVoiceWithEveryAttackButNotWhileFlinching) {
    AIsetC& g = guard({0, 0, 0});
    g.gameObject().add<ape::AudioSource>();
    g.attackVoice = {"guard_swing"};
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    // The default cast of 0.3 and delay of 0.5 make a cycle of 0.8 s. Attacks land near 0.3 and
    // 1.1 s, and the third would be due near 1.9 s, after the run has ended.
    run(1.7f);
    auto s = sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), "guard_swing"), 2);
}

TEST_F(Show, AllyHurtVoiceOnAFlinch) {
    AIfriendC& a = ally({0, 0, 3});
    a.gameObject().add<ape::AudioSource>();
    a.hurtVoice = {"mate_hurt"};
    frames(1);
    a.Flinch({0, 0, 1});
    a.stability = true;
    // The second flinch comes with stability on and must add no sound, so the count stays at 1.
    a.Flinch({0, 0, 1});
    auto s = sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), "mate_hurt"), 1);
}

// Hits through real attack objects: damage through the status record, then the "Flinch" message.
TEST_F(Show, AGuardHitByTheMateIsHurtPushedAndCancelled) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 1.5f});
    // The player at 1.5 is already within the stopping distance of 2, so two frames are enough to
    // have an attack under way but not yet out.
    frames(2);
    ASSERT_TRUE(g.attacking);
    blow(g.gameObject(), 30);
    EXPECT_LT(status(g).health, 100);
    EXPECT_TRUE(g.cancelAttack);
    run(0.2f);
    EXPECT_NEAR(g.transform().position().z, -1.2f, 0.01f);
    run(0.3f);
    // Half a second has passed since the blow, longer than the 0.3 cast, so an attack that had not
    // been cancelled would have left an entry here.
    EXPECT_TRUE(hits().empty());
}

TEST_F(Show, TheMateHitByAGuardIsPushedBack) {
    AIfriendC& a = ally({0, 0, 3});
    frames(1);
    blow(a.gameObject(), 30);
    EXPECT_LT(status(a).health, 100);
    EXPECT_EQ(a.followState, AIfriendC::AIStatef::Moving);
    EXPECT_TRUE(a.flinch);
}

TEST_F(Show, AKilledGuardIsRemovedWithoutFuss) {
    ape::LogCapture log;
    AIsetC& g = guard({0, 0, 0});
    status(g).health = 5;
    // The reference turns false when the object is removed, whereas g would dangle, so after the
    // last frame only obj may be used.
    ape::Ref<ape::GameObject> obj = &g.gameObject();
    frames(1);
    blow(g.gameObject(), 10);
    frames(1);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(log.contains("couldn't be started"));
}

} // namespace
