// The enemy brain: noticing, chasing, attack cycles, flinches, giving up, flee mode, freezes and
// skills, with the distances and times guards use by default.
#include "fixture.hpp"

#include <cmath>

using namespace npctest;
using game::AIsetC;
using State = game::AIsetC::AIState;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Enemy : public Arena {};

TEST_F(Enemy, TakesItsTagStateAndAttackValuesAtCreation) {
    AIsetC& g = guard({0, 0, 40});
    // The state is Moving as created and turns to Idle in the first frame, because the player is
    // 40 away, outside the detection range of 15.
    EXPECT_EQ(g.followState, State::Moving);
    frames(1);
    EXPECT_EQ(g.gameObject().tag, "Enemy");
    EXPECT_EQ(g.followState, State::Idle);
    EXPECT_EQ(g.mainModel.get(), &g.gameObject());
    EXPECT_EQ(g.attackPoint.get(), &g.gameObject());
    EXPECT_EQ(status(g).mainModel.get(), &g.gameObject());
    EXPECT_EQ(g.atk, 12);
    EXPECT_EQ(g.matk, 7);

    // Later changes of the status record are not seen by the attacks.
    status(g).atk = 99;
    player->transform.setPosition({0, 0, 41});
    run(1.0f);
    ASSERT_FALSE(hits().empty());
    auto* c = hits().front().carrier();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->playerAttack, 12);
    EXPECT_EQ(c->shooterTag, "Enemy");
    EXPECT_EQ(c->shooter.get(), &g.gameObject());
}

struct NoticeCase {
    float horizontal;
    float height;
    bool hurt;
    State expected;
};

class Notice : public Arena, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(Notice, IdleGuardDecidesOnItsFirstFrame) {
    const NoticeCase c = GetParam();
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({c.horizontal, c.height, 0});
    if (c.hurt) status(g).health = 50;
    frames(1);
    EXPECT_EQ(g.followState, c.expected);
}

// An unhurt guard wants the player under 15 away on the flat and at most 4 up or down. A hurt one
// drops the height limit: 60 across and 30 up is 67 in a straight line, well within 118.
INSTANTIATE_TEST_SUITE_P(Ranges, Notice,
                         ::testing::Values(NoticeCase{14.9f, 0, false, State::Moving},
                                           NoticeCase{15.0f, 0, false, State::Idle}, // the limit is out
                                           NoticeCase{10, 4.0f, false, State::Moving},
                                           NoticeCase{10, 4.5f, false, State::Idle},
                                           NoticeCase{10, -4.5f, false, State::Idle},
                                           // Hurt: any height, within the widened scan (118).
                                           NoticeCase{60, 30, true, State::Moving},
                                           NoticeCase{117, 0, true, State::Moving},
                                           NoticeCase{119, 0, true, State::Idle}));

struct ApproachCase {
    float distance;
    State expected;
};

class Approach : public Arena, public ::testing::WithParamInterface<ApproachCase> {};

// Reach is 2, the limit itself included. The count of two frames matters: 2.05 is outside by less
// than one step of 4 / 60 = 0.067, so another frame could already bring the guard to Pausing.
TEST_P(Approach, ChaseStopsAtApproachDistanceInclusive) {
    const ApproachCase c = GetParam();
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, c.distance});
    frames(2); // notice, then decide
    EXPECT_EQ(g.followState, c.expected);
    EXPECT_EQ(g.attacking, c.expected == State::Pausing);
}

INSTANTIATE_TEST_SUITE_P(Limits, Approach,
                         ::testing::Values(ApproachCase{2.0f, State::Pausing},
                                           ApproachCase{2.05f, State::Moving},
                                           ApproachCase{1.0f, State::Pausing}));

TEST_F(Enemy, ChasesAtItsSpeedFacingThePlayer) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 12});
    // This frame notices the player without moving, so the second that follows gives 4 units at a
    // speed of 4.
    frames(1);
    run(1.0f);
    EXPECT_NEAR(g.transform().position().z, 4.0f, 0.01f);
    EXPECT_NEAR(g.transform().forward().z, 1.0f, 1e-4f);

    // Off to the side: after the first step it heads straight for the player.
    player->transform.setPosition({10, 0, 4});
    frames(2);
    ape::Vec3 f = g.transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
}

// A cycle is 0.3 s of cast and 0.5 s of recovery, so hits fall 0.3, 1.1, 1.9 and 2.7 s after the
// start, and the 3.29 s run holds four.
TEST_F(Enemy, AttacksInCyclesOfCastAndRecovery) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    ASSERT_EQ(g.followState, State::Pausing);
    const double start = now();
    EXPECT_TRUE(g.freeze);
    run(0.29f);
    EXPECT_TRUE(hits().empty());
    run(3.0f);
    ASSERT_GE(hits().size(), 4u);
    EXPECT_NEAR(hits()[0].time - start, 0.3, kFrame / 2);
    for (std::size_t i = 1; i < hits().size(); ++i)
        EXPECT_NEAR(hits()[i].time - hits()[i - 1].time, 0.8, kFrame / 2);
    EXPECT_EQ(g.followState, State::Pausing);
    // Created at the attack point, facing its way.
    EXPECT_EQ(hits()[0].object->transform.position(), g.transform().position());

    // Leaving during a cycle: the re-check at its end sends the guard after the player.
    player->transform.setPosition({0, 0, 8});
    // The fifth cycle began at 3.2 s and ends at 4.0; running on to 4.09 takes in its re-check.
    run(0.8f);
    EXPECT_EQ(g.followState, State::Moving);
    EXPECT_FALSE(g.freeze);
}

TEST_F(Enemy, FlinchDuringCastCancelsThatAttackAndPushesBack) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    const double start = now();
    run(0.15f);
    // Half-way through the 0.3 s cast. The hit due at 0.3 s must not appear, which the check at
    // 0.45 s settles.
    g.Flinch({0, 0, -1});
    EXPECT_TRUE(g.cancelAttack);
    EXPECT_EQ(g.followState, State::Moving);
    run(0.2f);
    // Pushed straight back from the player, 6 units a second for 0.2 seconds.
    EXPECT_NEAR(g.transform().position().z, -1.2f, 0.01f);
    EXPECT_FALSE(g.flinch);
    run(0.1f);
    EXPECT_TRUE(hits().empty()) << "the cancelled attack came out at " << hits().front().time - start;
    EXPECT_FALSE(g.attacking);
    // It walks back into reach and starts over.
    run(1.0f);
    ASSERT_FALSE(hits().empty());
    // Pushed to 2.7 from the player by 0.35 s, the guard needs about 0.18 s to walk back within 2
    // and 0.3 s to cast, so the hit comes near 0.83 s.
    EXPECT_GT(hits()[0].time - start, 0.6);
}

TEST_F(Enemy, FlinchDuringRecoveryStillLetsTheNextCycleStart) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    const double start = now();
    run(0.75f); // 0.05 s before the recovery ends
    ASSERT_EQ(hits().size(), 1u);
    g.Flinch({0, 0, -1});
    // The re-check falls at 0.8 s, when the push has lasted 0.05 s and moved the guard 0.3 back:
    // 1.8 is still within reach, so the next cycle starts and hits at 0.8 + 0.3 = 1.1.
    run(0.1f);
    EXPECT_TRUE(g.flinch) << "the knock-back still runs";
    EXPECT_TRUE(g.attacking) << "the re-check started the next cycle";
    run(0.4f);
    ASSERT_EQ(hits().size(), 2u);
    EXPECT_NEAR(hits()[1].time - start, 1.1, kFrame / 2);
}

TEST_F(Enemy, APausedGameHoldsCyclesAndChases) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    run(0.2f);
    world.setTimeScale(0);
    run(2.0f);
    EXPECT_TRUE(hits().empty());
    EXPECT_TRUE(g.attacking);
    world.setTimeScale(1);
    // 0.2 s of the cast were done before the pause, so 0.1 s more brings the hit at 0.3.
    run(0.1f);
    EXPECT_EQ(hits().size(), 1u) << "the cast resumes where it stood";

    player->transform.setPosition({0, 0, 10});
    run(0.5f); // the recovery ends and the chase begins
    const float z = g.transform().position().z;
    world.setTimeScale(0);
    run(1.0f);
    EXPECT_EQ(g.transform().position().z, z);
}

TEST_F(Enemy, StabilityIgnoresFlinches) {
    AIsetC& g = guard({0, 0, 0});
    g.stability = true;
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    run(0.1f);
    g.Flinch({0, 0, -1});
    EXPECT_FALSE(g.cancelAttack);
    run(0.3f);
    EXPECT_EQ(hits().size(), 1u);
    EXPECT_NEAR(g.transform().position().z, 0.0f, 1e-5f);
    EXPECT_EQ(g.followState, State::Pausing);
}

TEST_F(Enemy, HurtGuardChasesFromAfarThenGivesUpAndHeals) {
    AIsetC& g = guard({0, 0, 0});
    status(g).health = 40;
    player->transform.setPosition({0, 20, 80}); // beyond detectRange, far above
    frames(1);
    EXPECT_EQ(g.followState, State::Moving);
    run(2.0f);
    EXPECT_EQ(g.followState, State::Moving);
    EXPECT_GT(g.transform().position().z, 7.0f);

    // A chasing guard loses sight of a player 100 units off, goes idle and heals. The healing
    // matters: a hurt guard scans as far as 118 and would take the same player up again.
    player->transform.setPosition({0, 0, g.transform().position().z + 100.0f});
    frames(1);
    EXPECT_EQ(g.followState, State::Idle);
    EXPECT_EQ(status(g).health, status(g).maxHealth);
    // Healed, the scan is back to detectRange: a player 40 away goes unnoticed.
    player->transform.setPosition(g.transform().position() + ape::Vec3(0, 0, 40));
    run(1.0f);
    EXPECT_EQ(g.followState, State::Idle);
    player->transform.setPosition(g.transform().position() + ape::Vec3(0, 0, 10));
    frames(1);
    EXPECT_EQ(g.followState, State::Moving);
}

TEST_F(Enemy, KeepsTheLastTargetWhenTheScanFindsNobody) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 10});
    frames(1);
    ASSERT_EQ(g.followTarget.get(), player);
    // 40 is outside the detection range of 15, so the scan finds nobody, yet inside the sight
    // range; the old target has to survive the empty result or the chase would have nothing to
    // follow.
    player->transform.setPosition({0, 0, 40}); // out of the scan, not yet out of sight
    run(1.0f);
    EXPECT_EQ(g.followTarget.get(), player);
    EXPECT_EQ(g.followState, State::Moving);
}

TEST_F(Enemy, FleeModeBacksAwayAndNeverAttacks) {
    AIsetC& g = guard({0, 0, 0});
    g.fleeModeOn = true;
    player->transform.setPosition({0, 0, 5});
    frames(1);
    run(1.0f);
    EXPECT_EQ(g.followState, State::Moving);
    EXPECT_NEAR(g.transform().position().z, -4.0f, 0.01f);
    EXPECT_NEAR(g.transform().forward().z, 1.0f, 1e-4f) << "it keeps facing the player";

    // One unit away is within reach, where a guard would otherwise attack; in flee mode it just
    // pauses.
    player->transform.setPosition(g.transform().position() + ape::Vec3(0, 0, 1));
    run(2.0f);
    EXPECT_EQ(g.followState, State::Pausing);
    EXPECT_TRUE(hits().empty());
    EXPECT_FALSE(g.attacking);

    // Pausing turns back to Moving once the player is out of reach again.
    player->transform.setPosition(g.transform().position() + ape::Vec3(0, 0, 3));
    frames(1);
    EXPECT_EQ(g.followState, State::Moving);
}

TEST_F(Enemy, FrozenStatusStopsMovesButLetsCyclesRun) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    run(0.1f);
    // A frozen status blocks movement but not the cycle: the hits at 0.3, 1.1 and 1.9 s fall in
    // the first 2 s. The cycle running when the player leaves has already hit, and its re-check at
    // 2.4 s finds nobody in reach.
    status(g).freeze = true;
    run(1.9f);
    EXPECT_EQ(hits().size(), 3u) << "cycles go on while the player stays in reach";
    player->transform.setPosition({0, 0, 8});
    run(2.0f);
    EXPECT_EQ(g.transform().position(), ape::Vec3(0, 0, 0));
    EXPECT_EQ(hits().size(), 3u);
    status(g).freeze = false;
    run(1.0f);
    EXPECT_GT(g.transform().position().z, 2.0f);
}

TEST_F(Enemy, ConstantAxisHoldsTheHeightOfCreation) {
    AIsetC& g = guard({0, 1.5f, 0});
    g.constantAxis = true;
    // 500 units keep the guard idle, so nothing but the height rule touches the position: x and z
    // stay as set and y goes from 7 back to 1.5.
    player->transform.setPosition({0, 0, 500});
    frames(1);
    g.transform().setPosition({3, 7, 2});
    frames(1);
    EXPECT_EQ(g.transform().position(), ape::Vec3(3, 1.5f, 2));
}

TEST_F(Enemy, FindClosestTakesTheNearestPlayerAtAnyRange) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 500});
    ape::GameObject& other = world.createObject("Player2");
    other.tag = "Player";
    other.transform.setPosition({300, 0, 0});
    // The scan leaves out both players, at 500 and 300 units; FindClosest has no such range limit
    // and picks the nearer one, with both collected in gos.
    frames(1);
    EXPECT_EQ(g.followTarget.get(), nullptr);
    g.FindClosest();
    EXPECT_EQ(g.followTarget.get(), &other);
    EXPECT_EQ(g.gos.size(), 2u);
}

struct SkillCase {
    float dist;
    bool silenced;
    bool frozen;
    bool expectHit;
};

class Skill : public Arena, public ::testing::WithParamInterface<SkillCase> {};

// The target is set by hand because a detectRange of 2 keeps the scan from finding a player 3
// away. The skill's range is exclusive: with the player at 3, a dist of 5 casts and a dist of 3
// does not. Silence or a frozen status blocks the cast as well.
TEST_P(Skill, CastsOnlyInRangeAndUnhindered) {
    const SkillCase c = GetParam();
    AIsetC& g = guard({0, 0, 0});
    g.detectRange = 2; // stays idle, so no attack cycle gets in the way
    g.followTarget = player;
    player->transform.setPosition({0, 0, 3});
    frames(1);
    status(g).silence = c.silenced;
    status(g).freeze = c.frozen;
    const double start = now();
    g.ActivateSkill(nullptr, 0.1f, 0.2f, "Slam", c.dist);
    run(0.5f);
    ASSERT_EQ(hits().size(), c.expectHit ? 1u : 0u);
    if (c.expectHit) {
        EXPECT_NEAR(hits()[0].time - start, 0.1, kFrame / 2) << "the skill's own cast time";
    }
    EXPECT_FALSE(g.freeze);
}

INSTANTIATE_TEST_SUITE_P(Gates, Skill,
                         ::testing::Values(SkillCase{5, false, false, true},
                                           SkillCase{3, false, false, false},
                                           SkillCase{5, true, false, false},
                                           SkillCase{5, false, true, false}));

TEST_F(Enemy, OneSkillAtATimeAndAFlinchCancelsIt) {
    AIsetC& g = guard({0, 0, 0});
    g.detectRange = 2;
    g.followTarget = player;
    player->transform.setPosition({0, 0, 3});
    frames(1);
    g.ActivateSkill(nullptr, 0.3f, 0.2f, "Slam", 5);
    // Ignored, since the first skill is still being cast; after 0.6 s there is one hit, not two.
    g.ActivateSkill(nullptr, 0.3f, 0.2f, "Slam", 5);
    EXPECT_TRUE(g.castSkill);
    run(0.6f);
    EXPECT_EQ(hits().size(), 1u);
    g.ActivateSkill(nullptr, 0.3f, 0.2f, "Slam", 10);
    run(0.1f);
    // This comes 0.1 s into a cast of 0.3, so the hit is voided, and castSkill has to be cleared
    // as well.
    g.Flinch({0, 0, -1});
    run(0.5f);
    EXPECT_EQ(hits().size(), 1u);
    EXPECT_FALSE(g.castSkill);
}

TEST_F(Enemy, NoAttackTemplateIsLoggedNotFatal) {
    ape::LogCapture log;
    AIsetC& g = guard({0, 0, 0});
    // With an empty template the cycle has nothing to create; it writes the message and the guard
    // keeps pausing.
    g.attackTemplate = {};
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    run(1.0f);
    EXPECT_TRUE(log.contains("AIsetC on Guard: no attack template set"));
    EXPECT_EQ(g.followState, State::Pausing);
}

TEST_F(Enemy, SwitchedOffMidCycleComesBackUnfrozen) {
    AIsetC& g = guard({0, 0, 0});
    player->transform.setPosition({0, 0, 1.5f});
    frames(2);
    ASSERT_TRUE(g.freeze);
    // Switching off cuts into the running cycle before its end, where freeze would be lifted. Both
    // flags have to be reset all the same, since a guard left frozen would not walk after the
    // player again.
    g.gameObject().setActive(false);
    g.gameObject().setActive(true);
    EXPECT_FALSE(g.freeze);
    EXPECT_FALSE(g.attacking);
    player->transform.setPosition({0, 0, 6});
    run(0.5f);
    EXPECT_GT(g.transform().position().z, 1.0f);
}

} // namespace
