// Status effects: each starts, refuses a second start while active, and wears off; the chance test
// against resistances; poison ticks; freeze shared by stun and web; buffs and their totals.
#include "fixture.hpp"

#include "platform/anim/animator.hpp"

#include <cmath>

using game::StatusC;

namespace {

class Effects : public statustest::World {
  protected:
    // Seconds of scaled time (from now) at which health changed, over `seconds`.
    std::vector<double> healthChanges(StatusC& s, double seconds) {
        std::vector<double> at;
        double t0 = world.time().time;
        int last = s.health;
        // The small margin absorbs rounding in the summed clock, so no extra frame is run at the
        // end.
        while (world.time().time - t0 + 1e-6 < seconds) {
            world.frame(1.0f / 60);
            // Times are rounded to hundredths so they compare exactly: 42 frames of 1/60 s give
            // 0.7. Several changes within one frame would be noted as one.
            if (s.health != last) at.push_back(std::round((world.time().time - t0) * 100) / 100);
            last = s.health;
        }
        return at;
    }
};

TEST_F(Effects, PoisonTicksEvery0_7SecondsForTheWholeSecondsOfItsDuration) {
    StatusC& s = status("Guard");
    s.maxHealth = 1000;
    s.health = 1000;
    s.ApplyAbnormalStat(0, 5.0f);
    EXPECT_TRUE(s.poison);
    // The duration gives the number of ticks, not their span: 5 s means five ticks, the last at 5
    // * 0.7 = 3.5 s, and poison ends well before the 5 s are over.
    EXPECT_EQ(healthChanges(s, 5), (std::vector<double>{0.7, 1.4, 2.1, 2.8, 3.5}));
    EXPECT_EQ(s.health, 1000 - 5 * 20);
    EXPECT_FALSE(s.poison);

    // Only whole seconds count, so 2.9 gives two ticks.
    s.ApplyAbnormalStat(0, 2.9f);
    EXPECT_EQ(healthChanges(s, 3).size(), 2u);
    EXPECT_FALSE(s.poison);
}

TEST_F(Effects, PoisonNeverKillsAndIsTwoPercentOfTheMaximum) {
    struct {
        int maxHealth, health, ticks, after;
    } cases[] = {
        {100, 3, 3, 1}, // 3 - 2 = 1, then stays at 1
        {100, 50, 2, 46},
        {49, 30, 3, 30}, // 2 % of 49 is 0
        {150, 4, 1, 1},  // 4 - 3 = 1
    };
    for (auto& c : cases) {
        StatusC& s = status("Guard");
        s.maxHealth = c.maxHealth;
        s.health = c.health;
        s.ApplyAbnormalStat(0, static_cast<float>(c.ticks));
        // A tenth of a second past the last tick, so that it has certainly fallen.
        runUntil(world.time().time + 0.7 * c.ticks + 0.1);
        EXPECT_EQ(s.health, c.after) << c.maxHealth << " " << c.health;
        EXPECT_FALSE(s.isDead());
    }
}

TEST_F(Effects, ShortOrBrokenPoisonDurationsDealNoTickAndLeavePoisonFree) {
    // 0.5 and 0 contain no whole second, and the rest are negative or not a number. Converting NAN
    // or -1e30 to int is undefined in C++, so such values have to be caught before any conversion.
    for (float dur : {0.5f, 0.0f, -3.0f, NAN, -1e30f}) {
        StatusC& s = status("Guard");
        s.ApplyAbnormalStat(0, dur);
        EXPECT_FALSE(s.poison) << dur;
        // No routine may be left behind, since one would hold the poison flag and block the later
        // start.
        EXPECT_EQ(s.runningRoutines(), 0);
        EXPECT_EQ(healthChanges(s, 1).size(), 0u);
        s.ApplyAbnormalStat(0, 1.0f); // a later poison can start
        EXPECT_TRUE(s.poison);
    }
}

TEST_F(Effects, ASecondStartWhileActiveChangesNothing) {
    StatusC& s = status("Guard");
    s.maxHealth = 1000;
    s.health = 1000;
    s.ApplyAbnormalStat(0, 2);
    s.ApplyAbnormalStat(0, 9);
    s.ApplyAbnormalStat(1, 1);
    s.ApplyAbnormalStat(1, 5);
    s.ApplyAbnormalStat(2, 1);
    s.ApplyAbnormalStat(2, 5);
    s.ApplyAbnormalStat(3, 1);
    s.ApplyAbnormalStat(3, 5);
    s.ApplyBuff(1, 1, 7);
    s.ApplyBuff(1, 5, 90);
    EXPECT_EQ(s.buffDef, 7);
    // One routine each for poison, silence, stun, web and the barrier buff; the refused starts add
    // none.
    EXPECT_EQ(s.runningRoutines(), 5);
    // Just past the first durations of 1 s. Had a second start extended an effect to 5 s, its flag
    // would still be set.
    runUntil(1.05);
    EXPECT_FALSE(s.silence);
    EXPECT_FALSE(s.stun);
    EXPECT_FALSE(s.web);
    EXPECT_FALSE(s.freeze);
    EXPECT_FALSE(s.barrier);
    EXPECT_EQ(s.buffDef, 0);
    EXPECT_TRUE(s.poison);
    runUntil(3);
    // The first poison's two ticks of 20 fell at 0.7 and 1.4 s; the refused 9 s would have given
    // more.
    EXPECT_EQ(s.health, 1000 - 2 * 20);
    EXPECT_EQ(s.runningRoutines(), 0);
}

TEST_F(Effects, SilenceStunAndWebHoldTheirFlagsForTheirDuration) {
    struct {
        int state;
        // A pointer to member lets one loop check a different flag of StatusC in each row.
        bool StatusC::*flag;
        bool freezes;
    } cases[] = {
        {1, &StatusC::silence, false},
        {2, &StatusC::stun, true},
        {3, &StatusC::web, true},
    };
    for (auto& c : cases) {
        StatusC& s = status("Guard");
        double t0 = world.time().time;
        s.ApplyAbnormalStat(c.state, 1.5f);
        EXPECT_TRUE(s.*c.flag);
        EXPECT_EQ(s.freeze, c.freezes);
        runUntil(t0 + 1.45);
        EXPECT_TRUE(s.*c.flag);
        runUntil(t0 + 1.55);
        EXPECT_FALSE(s.*c.flag);
        EXPECT_FALSE(s.freeze);
    }
    StatusC& s = status("Guard");
    // States run from 0 to 3 and buffs from 1 to 4. Numbers outside those ranges start nothing.
    s.ApplyAbnormalStat(4, 1);
    s.ApplyAbnormalStat(-1, 1);
    s.ApplyBuff(0, 1, 5);
    s.ApplyBuff(5, 1, 5);
    EXPECT_EQ(s.runningRoutines(), 0);
}

TEST_F(Effects, StunEndingClearsFreezeWhileWebStillRuns) {
    StatusC& s = status("Guard");
    s.ApplyAbnormalStat(2, 2);
    runUntil(1);
    // The web starts at 1 s and runs to 6 s, so it overlaps the stun, which ends at 2 s. Both
    // share the one freeze flag, which is not counted per effect, so the first to end clears it
    // for both.
    s.ApplyAbnormalStat(3, 5);
    runUntil(2.05);
    EXPECT_FALSE(s.stun);
    EXPECT_FALSE(s.freeze);
    EXPECT_TRUE(s.web);
    runUntil(5.95);
    EXPECT_TRUE(s.web);
    runUntil(6.05);
    EXPECT_FALSE(s.web);
}

TEST_F(Effects, WaitsAreInScaledTimeSoAPauseHoldsEveryEffect) {
    StatusC& s = status("Guard");
    s.ApplyAbnormalStat(1, 1);
    world.setTimeScale(0);
    // Ten seconds of frames at time scale 0, against a silence of 1 s.
    frames(600);
    EXPECT_TRUE(s.silence);
    world.setTimeScale(1);
    frames(61);
    EXPECT_FALSE(s.silence);
}

TEST_F(Effects, TheChanceTestTakesHoldOnDrawsUpToOneHundredMinusTheResistance) {
    // Each start draws one number from 0 to 99 from the world's generator; replaying the same seed
    // tells what was drawn.
    struct {
        int resist;
        int lowestFailingDraw; // 100: never fails
    } cases[] = {{0, 100}, {50, 51}, {99, 2}, {100, 0}, {150, 0}, {-20, 100}};
    for (auto& c : cases) {
        int took = 0, expected = 0;
        for (std::uint64_t seed = 1; seed <= 300; ++seed) {
            ape::Random replay(seed);
            int draw = replay.range(0, 100);
            // With a resistance of 50, draws 0 to 50 take hold and 51 is the first to fail. The
            // separate check for 100 is needed because the rule alone would still let a draw of 0
            // through.
            bool hold = c.resist < 100 && draw < c.lowestFailingDraw;
            StatusC& s = status("Guard");
            s.statusResist.stunResist = c.resist;
            // Seeded directly before the start, after the character is built, so the effect's draw
            // is the first from this seed and equals the replayed one.
            world.random().seed(seed);
            s.ApplyAbnormalStat(2, 1);
            EXPECT_EQ(s.stun, hold) << "resist " << c.resist << " draw " << draw;
            took += s.stun;
            expected += hold;
            // Removed at once so that 300 characters per case do not pile up with their stuns
            // running; s is invalid after this.
            world.destroyNow(&s.gameObject());
        }
        EXPECT_EQ(took, expected);
    }
}

TEST_F(Effects, EachStateUsesItsOwnResistance) {
    StatusC& s = status("Guard");
    s.statusResist = {100, 100, 100, 100};
    for (int st = 0; st < 4; ++st)
        s.ApplyAbnormalStat(st, 3);
    EXPECT_FALSE(s.poison || s.silence || s.stun || s.web || s.freeze);
    s.statusResist = {0, 100, 100, 100};
    for (int st = 0; st < 4; ++st)
        s.ApplyAbnormalStat(st, 3);
    EXPECT_TRUE(s.poison);
    EXPECT_FALSE(s.silence || s.stun || s.web);
    s.statusResist = {100, 0, 100, 100};
    s.ApplyAbnormalStat(1, 3);
    EXPECT_TRUE(s.silence);
    // The slots do not follow the state numbers: the third one is web, though web is state 3
    // counted from 0.
    s.statusResist = {100, 100, 0, 100}; // web
    s.ApplyAbnormalStat(3, 3);
    EXPECT_TRUE(s.web);
    EXPECT_FALSE(s.stun);
}

TEST_F(Effects, BuffsRaiseTheirBonusForTheirDurationAndRecalculateAtBothEnds) {
    struct {
        int id;
        bool StatusC::*flag;
        int StatusC::*buff;
    } cases[] = {
        {1, &StatusC::barrier, &StatusC::buffDef},
        {2, &StatusC::mbarrier, &StatusC::buffMdef},
        {3, &StatusC::brave, &StatusC::buffAtk},
        {4, &StatusC::faith, &StatusC::buffMatk},
    };
    for (auto& c : cases) {
        StatusC& s = status("Ape", "Player");
        s.atk = 20;
        s.matk = 30;
        s.addHPpercent = 10;
        double t0 = world.time().time;
        s.ApplyBuff(c.id, 2, 10);
        EXPECT_TRUE(s.*c.flag);
        EXPECT_EQ(s.*c.buff, 10);
        EXPECT_EQ(s.maxHealth, 110);
        // The total is the base value plus the buff, 20 + 10 = 30, and only the buff for that
        // value raises it.
        EXPECT_EQ(s.addAtk, c.id == 3 ? 30 : 20);
        EXPECT_EQ(s.addMatk, c.id == 4 ? 40 : 30);
        runUntil(t0 + 1.9);
        EXPECT_TRUE(s.*c.flag);
        runUntil(t0 + 2.1);
        EXPECT_FALSE(s.*c.flag);
        EXPECT_EQ(s.*c.buff, 0);
        EXPECT_EQ(s.addAtk, 20);
        EXPECT_EQ(s.addMatk, 30);
        // Each recalculation adds 10 % to the current maximum: 100 becomes 110 at the start and
        // 121 at the end.
        EXPECT_EQ(s.maxHealth, 121); // the percentage applied again
    }
}

TEST_F(Effects, BarrierAndMagicBarrierCountInTheDamage) {
    StatusC& s = status("Guard");
    s.ApplyBuff(1, 5, 30);
    s.ApplyBuff(2, 5, 45);
    // The barrier lowers physical damage, 50 - 30 = 20, and the magic barrier lowers magic damage,
    // 50 - 45 = 5.
    EXPECT_EQ(s.OnDamage(50, 0), "20");
    EXPECT_EQ(s.OnMagicDamage(50, 0), "5");
}

TEST_F(Effects, EffectsFollowTheCharacterAndAreRemovedWhenTheStateEnds) {
    ape::ObjectDesc tilted;
    tilted.rotation = ape::quatFromEuler({90, 0, 0});
    StatusC& s = status("Guard");
    s.poisonEffect = addTemplate("PoisonFx", tilted);
    s.silenceEffect = addTemplate("SilenceFx", tilted);
    s.stunEffect = addTemplate("StunFx", tilted);
    s.webbedUpEffect = addTemplate("WebFx", tilted);
    s.transform().setPosition({5, 0, 5});
    s.transform().setRotation(ape::quatFromEuler({0, 45, 0}));
    s.ApplyAbnormalStat(0, 1);
    s.ApplyAbnormalStat(1, 1);
    s.ApplyAbnormalStat(2, 1);
    s.ApplyAbnormalStat(3, 1);
    for (const char* name : {"PoisonFx(Clone)", "SilenceFx(Clone)", "StunFx(Clone)", "WebFx(Clone)"}) {
        ape::GameObject* fx = s.gameObject().findChild(name);
        ASSERT_NE(fx, nullptr) << name;
        EXPECT_NEAR(glm::length(fx->transform.position() - ape::Vec3(5, 0, 5)), 0, 1e-5f);
        // Silence and web effects take the character's rotation, while poison and stun effects
        // keep the tilt of their template.
        bool ownRotation = std::string(name) == "SilenceFx(Clone)" || std::string(name) == "WebFx(Clone)";
        ape::Quat want = ownRotation ? s.transform().rotation() : tilted.rotation;
        EXPECT_NEAR(std::abs(glm::dot(fx->transform.rotation(), want)), 1.0f, 1e-5f) << name;
    }
    // The effects are children of the character, so moving it carries them along.
    s.transform().setPosition({9, 0, 9});
    EXPECT_NEAR(s.gameObject().findChild("StunFx(Clone)")->transform.position().x, 9, 1e-5f);
    runUntil(1.1);
    EXPECT_EQ(s.gameObject().childCount(), 0u);
}

TEST_F(Effects, KinemoCharactersAskTheirAnimationDriverForTheStateClip) {
    StatusC& s = status("Ape", "Player");
    auto& probe = s.gameObject().add<statustest::MessageProbe>();
    s.useKinemo = true;
    s.stunAnimation = {"Stunned"};
    s.webbedUpAnimation = {"Webbed"};
    s.ApplyAbnormalStat(2, 1);
    s.ApplyAbnormalStat(3, 1);
    EXPECT_EQ(probe.anims, (std::vector<std::string>{"Stunned", "Webbed"}));
}

TEST_F(Effects, OtherCharactersPlayTheStateClipOnTheirModelAboveEveryOtherLayer) {
    StatusC& s = status("Guard");
    ape::GameObject& model = world.createObject("Model", &s.gameObject());
    auto& anim = model.add<ape::Animation>();
    ape::AnimationClipInfo walk, stunned;
    walk.name = "walk";
    walk.loop = true;
    stunned.name = "stunned";
    stunned.loop = true;
    anim.clips = {walk, stunned};
    s.mainModel = &model;
    s.stunAnimation = {"stunned"};
    frames(1);
    anim.play("walk");
    s.ApplyAbnormalStat(2, 1);
    EXPECT_EQ(anim.layer("stunned"), 25);
    EXPECT_TRUE(anim.isPlaying("stunned"));
    // The walk clip keeps playing beneath the state clip on layer 25, so it is simply visible
    // again when the stun ends.
    EXPECT_TRUE(anim.isPlaying("walk"));
    EXPECT_EQ(anim.currentClip(), "stunned");
    runUntil(1.1);
    EXPECT_FALSE(anim.isPlaying("stunned"));
    EXPECT_TRUE(anim.isPlaying("walk"));

    // A model without an animation component, or no model at all, is skipped.
    StatusC& bare = status("Thug");
    // No mainModel is set here; the clip is skipped but the web itself still takes hold.
    bare.webbedUpAnimation = {"webbed"};
    bare.ApplyAbnormalStat(3, 0.5f);
    EXPECT_TRUE(bare.web);
}

TEST_F(Effects, DeathStopsRunningEffectsWhereTheyAre) {
    StatusC& s = status("Guard");
    s.ApplyAbnormalStat(0, 10);
    s.ApplyBuff(3, 10, 5);
    // About 0.83 s, so one poison tick has fallen and both effects are still in progress when
    // death comes.
    frames(50);
    ape::Ref<ape::GameObject> ref(&s.gameObject());
    s.Death();
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.routineCount(), 0u);
    // Two more seconds would bring out a routine that still tried to touch the removed character.
    frames(120);
}

} // namespace
