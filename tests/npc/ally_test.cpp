// The ally brain: following and resting, the leash and the teleport, taking up enemies near the
// master, combos with their delays, dashes, flinches, the search interval and losing a target.
#include "fixture.hpp"

#include <cmath>
#include <optional>

using namespace npctest;
using game::AIfriendC;
using State = game::AIfriendC::AIStatef;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Ally : public Arena {};

TEST_F(Ally, TakesItsTagAndComboLengthAtCreation) {
    AIfriendC& a = ally({0, 0, 3});
    // The list is filled between creation and the first frame; that frame sets continueAttack from
    // its length.
    a.attackAnimation = {{"Swing1"}, {"Swing2"}, {"Swing3"}};
    frames(1);
    EXPECT_EQ(a.gameObject().tag, "Ally");
    EXPECT_EQ(a.continueAttack, 3);
    EXPECT_EQ(a.atk, 9);
    EXPECT_EQ(a.mag, 4);
    EXPECT_EQ(a.mainModel.get(), &a.gameObject());
    EXPECT_EQ(status(a).mainModel.get(), &a.gameObject());
    EXPECT_EQ(a.followState, State::Idle) << "created following, already within reach of its master";
}

TEST_F(Ally, WithoutAMasterSaysSoAndDies) {
    ape::LogCapture log;
    AIfriendC& a = ally({0, 0, 3});
    a.master = nullptr;
    // The ally is destroyed during the next frame and the C++ reference to it must not be used
    // after that, so the test holds a Ref, which turns false once the object is gone.
    ape::Ref<ape::GameObject> obj = &a.gameObject();
    frames(1);
    EXPECT_TRUE(log.contains("Please Assign It's Master first"));
    EXPECT_FALSE(obj);
}

struct LeashCase {
    float distance;
    bool allowFollowing;
    bool teleports;
};

class Leash : public Arena, public ::testing::WithParamInterface<LeashCase> {};

// The leash limit is exclusive: 40.5 teleports, exactly 40 does not, and an ally that may not
// follow stays put even at 100. The landing spot is 3 to 9 units from the master on x and z and
// 0.4 above; placing the master at 100, 2, 100 instead of the origin shows that the spot is
// relative to the master.
TEST_P(Leash, StrayingBeyondFortyPutsTheAllyBesideItsMaster) {
    const LeashCase c = GetParam();
    player->transform.setPosition({100, 2, 100});
    AIfriendC& a = ally({100 + c.distance, 2, 100});
    a.allowFollowing = c.allowFollowing;
    frames(1);
    ape::Vec3 p = a.transform().position();
    if (c.teleports) {
        EXPECT_GE(p.x, 103.0f);
        EXPECT_LE(p.x, 109.0f);
        EXPECT_GE(p.z, 103.0f);
        EXPECT_LE(p.z, 109.0f);
        EXPECT_FLOAT_EQ(p.y, 2.4f);
    } else {
        EXPECT_LT(glm::length(p - ape::Vec3(100 + c.distance, 2, 100)), 0.1f) << "one step at most";
    }
    if (!c.allowFollowing) {
        run(2.0f);
        EXPECT_EQ(a.transform().position(), ape::Vec3(100 + c.distance, 2, 100)) << "stands where it is";
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, Leash,
                         ::testing::Values(LeashCase{40.5f, true, true}, LeashCase{40.0f, true, false},
                                           LeashCase{100.0f, false, false}));

TEST_F(Ally, FollowsItsMasterAndRestsWithinMinDistance) {
    AIfriendC& a = ally({0, 0, 20});
    frames(1);
    EXPECT_EQ(a.followState, State::FollowMaster);
    run(3.6f); // 15 units at 4 a second take 3.75 s
    EXPECT_EQ(a.followState, State::FollowMaster);
    run(0.4f);
    EXPECT_EQ(a.followState, State::Idle);
    EXPECT_NEAR(a.transform().position().z, 5.0f, 0.1f);
    EXPECT_NEAR(a.transform().forward().z, -1.0f, 1e-4f);
}

struct RestCase {
    const char* name;
    ape::Vec3 master; // relative to the resting ally
    ape::Vec3 enemy;
    State expected;
};

class Rest : public Arena, public ::testing::WithParamInterface<RestCase> {};

// Frame 1 makes the far-off enemy the target while the ally keeps resting. That has to come first:
// with a target set, the next search is five seconds away, so the second frame must decide about
// an enemy the ally already holds.
TEST_P(Rest, RestingAllyDecides) {
    const RestCase c = GetParam();
    player->transform.setPosition({0, 0, -3});
    ape::GameObject& enemy = dummyEnemy({500, 0, 500});
    AIfriendC& a = ally({0, 0, 0});
    frames(1);
    ASSERT_EQ(a.followState, State::Idle);
    ASSERT_EQ(a.followTarget.get(), &enemy);
    player->transform.setPosition(c.master);
    enemy.transform.setPosition(c.enemy);
    frames(1);
    EXPECT_EQ(a.followState, c.expected);
}

// The cases lie on either side of the limits: the master between 17.9 and 18.5 away, measured
// flat, so 30 units of height change nothing; the enemy under 15 away, the limit itself being out,
// and at most 4 above or below.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rest,
    ::testing::Values(RestCase{"masterNear", {0, 0, -17.9f}, {500, 0, 500}, State::Idle},
                      RestCase{"masterFar", {0, 0, -18.5f}, {500, 0, 500}, State::FollowMaster},
                      RestCase{"masterFarAbove", {0, 30, -17.9f}, {500, 0, 500}, State::Idle}, // horizontal
                      RestCase{"enemyInRange", {0, 0, -3}, {14.9f, 0, 0}, State::Moving},
                      RestCase{"enemyAtRange", {0, 0, -3}, {15, 0, 0}, State::Idle},
                      RestCase{"enemyFourAbove", {0, 0, -3}, {2, 4, 0}, State::Moving},
                      RestCase{"enemyTooHigh", {0, 0, -3}, {1, 4.5f, 0}, State::Idle},
                      RestCase{"enemyTooLow", {0, 0, -3}, {1, -4.5f, 0}, State::Idle},
                      RestCase{
                          "enemyFar", {0, 0, -3}, {25, 0, 0}, State::Idle}, // the nearest, but out of reach
                      RestCase{"enemyFarAndMasterFar", {0, 0, -19}, {25, 0, 0}, State::FollowMaster}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ally, ChaseTurnsBackWhenTheMasterFallsBehind) {
    AIfriendC& a = ally({0, 0, 3});
    ape::GameObject& enemy = dummyEnemy({0, 0, 17});
    frames(2);
    ASSERT_EQ(a.followState, State::Moving);
    float furthest = 0;
    // Kept 8 units ahead, the enemy never comes within reach, so the chase has to end through the
    // distance to the master. From z 3 to 20 takes 17 / 4 = 4.25 s, about 255 frames; the cap of
    // 600 stops the loop if the ally does not turn.
    for (int i = 0; i < 600 && a.followState == State::Moving; ++i) {
        enemy.transform.setPosition(a.transform().position() + ape::Vec3(0, 0, 8)); // it keeps running
        frames(1);
        furthest = std::max(furthest, a.transform().position().z);
    }
    EXPECT_EQ(a.followState, State::FollowMaster);
    EXPECT_GT(furthest, 20.0f);
    EXPECT_LT(furthest, 20.2f);
}

// Master behind, enemy 2 ahead: the ally rests on frame 1, takes the enemy up on frame 2 and
// starts its combo on frame 3.
class Combo : public Arena {
  protected:
    AIfriendC* a = nullptr;
    ape::GameObject* enemy = nullptr;
    // Taken in the frame the first cast begins. hitTimes counts from it, so the expected values
    // below are plain sums of cast, delay and recovery times.
    double start = 0;
    void SetUp() override {
        player->transform.setPosition({0, 0, -2});
        enemy = &dummyEnemy({0, 0, 2});
        a = &ally({0, 0, 0});
        a->attackAnimation = {{"Swing1"}, {"Swing2"}, {"Swing3"}};
        frames(3);
        ASSERT_EQ(a->followState, State::Pausing);
        start = now();
    }
    std::vector<double> hitTimes() const {
        std::vector<double> t;
        for (auto& h : hits())
            t.push_back(h.time - start);
        return t;
    }
};

// A swing casts for 0.5 s and is followed by 0.8 s of delay: 0.5, then 0.5 + 0.8 + 0.5 = 1.8, then
// 3.1. After the third come the delay, the recovery and a new cast: 3.1 + 0.8 + 1 + 0.5 = 5.4.
TEST_F(Combo, ThreeSwingsThenRecoveryThenAgain) {
    ape::LogCapture log;
    run(5.5f);
    auto t = hitTimes();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(t[0], 0.5, kFrame / 2);
    EXPECT_NEAR(t[1], 1.8, kFrame / 2);
    EXPECT_NEAR(t[2], 3.1, kFrame / 2);
    EXPECT_NEAR(t[3], 5.4, kFrame / 2) << "0.8 + 1 s of recovery, then at once the next combo";
    auto* c = hits()[0].carrier();
    ASSERT_NE(c, nullptr);
    // The attack carries the tag Player although the ally's own object is tagged Ally.
    EXPECT_EQ(c->shooterTag, "Player");
    EXPECT_EQ(c->shooter.get(), &a->gameObject());
    EXPECT_EQ(c->playerAttack, 9);
    EXPECT_EQ(a->transform().position(), ape::Vec3(0, 0, 0)) << "an immobile ally swings on the spot";
}

TEST_F(Combo, StatusAttackIsReadAgainAtEveryCombo) {
    // The first combo is under way and has read 9 already, so its three swings keep that value,
    // and the fourth hit, the first of the next combo, carries 30.
    status(*a).atk = 30;
    run(5.5f);
    ASSERT_EQ(hits().size(), 4u);
    EXPECT_EQ(hits()[2].carrier()->playerAttack, 9);
    EXPECT_EQ(hits()[3].carrier()->playerAttack, 30);
}

enum class Interrupt { None, Flinch, FreezeStatusForASecond };

struct InterruptCase {
    const char* name;
    float at; // seconds into the combo
    Interrupt what;
    std::vector<double> expected;
};

class ComboInterrupt : public Combo, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(ComboInterrupt, EndsTheComboAsItShould) {
    const InterruptCase c = GetParam();
    run(c.at);
    float spent = c.at;
    if (c.what == Interrupt::FreezeStatusForASecond) {
        status(*a).freeze = true;
        run(1.0f);
        status(*a).freeze = false;
        spent += 1.0f;
    } else if (c.what == Interrupt::Flinch) {
        a->Flinch({0, 0, -1});
    }
    // Whatever was done before, the case is judged 3.2 s into the combo, just after the third
    // regular hit at 3.1.
    run(3.2f - spent);
    auto t = hitTimes();
    ASSERT_EQ(t.size(), c.expected.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(t[i], c.expected[i], kFrame / 2) << i;
}

// Worked times: a flinch at 0.2 voids the hit due at 0.5, so recovery ends at 1.5 and the new cast
// at 2.0. One at 0.9 voids the hit due at 1.8, and the next, at 1.8 + 1 + 0.5 = 3.3, falls outside
// the window. The freeze lets 0.5 through, then 0.8 + 1 + 0.5 lead to 2.8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboInterrupt,
    ::testing::Values(InterruptCase{"none", 0, Interrupt::None, {0.5, 1.8, 3.1}},
                      // Flinch in the first cast: no attack object, 1 s recovery, a new combo.
                      InterruptCase{"flinchInCast", 0.2f, Interrupt::Flinch, {2.0}},
                      // Flinch between swings: the next swing is the one that gets cancelled.
                      InterruptCase{"flinchBetweenSwings", 0.9f, Interrupt::Flinch, {0.5}},
                      // Frozen in the cast: this swing's object comes out, then the combo ends.
                      InterruptCase{"frozenInCast", 0.2f, Interrupt::FreezeStatusForASecond, {0.5, 2.8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Combo, FlinchInRecoveryDoesNotStartASecondCombo) {
    run(0.2f);
    a->Flinch({0, 0, -1});
    run(0.6f); // the knock-back is over and the ally is within reach again
    EXPECT_EQ(a->followState, State::Pausing);
    // Recovery runs from 0.5 to 1.5 s, so at 2.2 s the one hit is that of 2.0, and the next comes
    // 1.3 s after it at 3.3, before the check at 3.5. A second combo running beside the first
    // would add hits.
    run(1.4f);
    EXPECT_EQ(hits().size(), 1u);
    run(1.3f);
    EXPECT_EQ(hits().size(), 2u) << "one combo at a time";
}

TEST_F(Combo, PausingLetsGoOfATargetThatRanOff) {
    run(0.2f);
    a->Flinch({0, 0, -1});
    run(0.6f);                                    // recovering, not frozen
    enemy->transform.setPosition({0, 0, -13.5f}); // beyond approachDistance + 10
    frames(1);
    EXPECT_EQ(a->followState, State::Moving);
}

TEST_F(Combo, PausingGoesBackToAMasterBeyondTwelve) {
    run(0.2f);
    a->Flinch({0, 0, -1});
    run(0.6f);
    player->transform.setPosition({0, 0, -12.5f});
    frames(1);
    EXPECT_EQ(a->followState, State::FollowMaster);
}

TEST_F(Ally, MeleeDashMovesOneUnitPerSwing) {
    player->transform.setPosition({0, 0, -2});
    // 2.5 is already within the ally's reach of 3, so the unit it moves comes from the dash and
    // not from walking up.
    dummyEnemy({0, 0, 2.5f});
    AIfriendC& a = ally({0, 0, 0});
    a.attackType = AIfriendC::AIatkType::MeleeDash;
    frames(3);
    ASSERT_EQ(a.followState, State::Pausing);
    run(0.4f);
    EXPECT_NEAR(a.transform().position().z, 1.0f, 1e-3f);
    EXPECT_FALSE(a.meleefwd);
}

TEST_F(Ally, FlinchOutsideASwingPushesBackAndForcesMoving) {
    AIfriendC& a = ally({0, 0, 3});
    frames(1);
    ASSERT_EQ(a.followState, State::Idle);
    a.transform().setEulerAngles({0, 90, 0}); // facing +x
    a.Flinch({1, 0, 0});
    EXPECT_EQ(a.followState, State::Moving);
    run(0.2f);
    EXPECT_NEAR(a.transform().position().x, -1.0f, 0.01f);
    EXPECT_FALSE(a.flinch);
}

TEST_F(Ally, SearchesEveryFiveSecondsOnceItHasATarget) {
    AIfriendC& a = ally({0, 0, 3});
    run(1.0f); // a second with no enemy: the ally searches every frame
    // Both out of its reach, so it keeps resting and searching.
    ape::GameObject& first = dummyEnemy({0, 0, 30});
    frames(1);
    ASSERT_EQ(a.followTarget.get(), &first);
    const double taken = now();
    run(1.0f);
    ape::GameObject& nearer = dummyEnemy({0, 0, 25}, "Nearer");
    // The loop stops 0.1 s short of the interval so that frame rounding cannot let the search in
    // early; the run below carries the time past five seconds.
    while (now() - taken < 4.9) {
        frames(1);
        ASSERT_EQ(a.followTarget.get(), &first) << "no search before five seconds are up: " << now() - taken;
    }
    run(0.2f);
    EXPECT_EQ(a.followTarget.get(), &nearer);
}

TEST_F(Ally, TakesTheNextEnemyWhenItsTargetDies) {
    AIfriendC& a = ally({0, 0, 3});
    ape::GameObject& first = dummyEnemy({0, 0, 9});
    ape::GameObject& second = dummyEnemy({0, 0, 40});
    frames(1);
    ASSERT_EQ(a.followTarget.get(), &first);
    world.destroy(&first);
    frames(2);
    EXPECT_EQ(a.followTarget.get(), &second);
}

TEST_F(Ally, WalksBackToItsMasterWhenTheLastEnemyIsGone) {
    AIfriendC& a = ally({0, 0, 3});
    ape::GameObject& enemy = dummyEnemy({0, 0, 16});
    frames(2);
    ASSERT_EQ(a.followState, State::Moving);
    // A second at 4 units takes the ally from z 3 to about 7, beyond the resting distance of 5;
    // closer in it would have no way to walk back.
    run(1.0f);
    world.destroy(&enemy);
    frames(2);
    EXPECT_EQ(a.followState, State::FollowMaster);
    run(3.0f);
    EXPECT_EQ(a.followState, State::Idle);
    EXPECT_LE(glm::length(a.transform().position() - player->transform.position()), 5.0f);
}

TEST_F(Ally, WithAttackingOffItsTargetIsTheMasterAndItNeverSwings) {
    ape::LogCapture log;
    AIfriendC& a = ally({0, 0, 8});
    a.allowAttack = false;
    dummyEnemy({0, 0, 9});
    run(4.0f);
    EXPECT_EQ(a.followTarget.get(), player);
    EXPECT_EQ(a.followState, State::Pausing);
    // Attacking or not, it stops at its reach of 3, here from the master, and at most one step of
    // 4 / 60 = 0.067 inside it.
    EXPECT_LE(glm::length(a.transform().position()), 3.0f);
    EXPECT_GT(glm::length(a.transform().position()), 2.9f);
    EXPECT_TRUE(hits().empty());
    EXPECT_FALSE(log.contains("Attacking"));
}

TEST_F(Ally, GivesUpATargetOutOfSightAndHeals) {
    AIfriendC& a = ally({0, 0, 3});
    dummyEnemy({0, 0, 150});
    frames(1);
    status(a).health = 50;
    // A resting ally ignores a target 147 units away; the flinch forces Moving, and it is in that
    // state that the distance makes it give up, rest and heal.
    a.Flinch({0, 0, 1});
    run(0.3f);
    EXPECT_EQ(a.followState, State::Idle);
    EXPECT_EQ(status(a).health, status(a).maxHealth);
}

} // namespace
