// Damage, magic damage, healing, experience, level steps and totals: the integer arithmetic of the
// status record, as tables of cases.
#include "fixture.hpp"

#include <climits>

using game::StatusC;

namespace {

// Gives these tests their own suite name; the world and helpers such as status() come from the
// base.
class Arithmetic : public statustest::World {};

// One hit on a victim at full health. The three defences are those matching the kind of hit, and
// effective is the element's percentage, with 100 as neutral.
struct HitCase {
    const char* what;
    int amount;
    int def, addDef, buffDef;
    int effective;
    int health;
    // The damage as reported, which can exceed the health lost: the overkill row shows "500" on a
    // victim with 20.
    std::string text;
    int healthAfter;
};

// Defences are subtracted first, then the percentage is applied, the result truncated and raised
// to at least 1. So 120 - 20 = 100 at 150 % gives 150, and 50 at 199 % gives 99. In 32 bits the
// huge attack would wrap to -2, and the huge defence would turn -4294967294 into a hit of 2.
const HitCase kHits[] = {
    {"defence above attack deals the minimum", 10, 15, 0, 0, 100, 100, "1", 99},
    {"all three defences subtract", 120, 10, 5, 5, 150, 1000, "150", 850},
    {"truncated, not rounded", 50, 0, 0, 0, 199, 100, "99", 1},
    {"immune element still deals 1", 80, 0, 0, 0, 0, 100, "1", 99},
    {"scaled exactly 100 deals 1", 1, 0, 0, 0, 100, 100, "1", 99},
    {"scaled just below 100 is raised to 1", 1, 0, 0, 0, 99, 100, "1", 99},
    {"scaled 199 deals 1", 199, 0, 0, 0, 1, 100, "1", 99},
    {"scaled 200 deals 2", 2, 0, 0, 0, 100, 100, "2", 98},
    {"double damage", 30, 0, 0, 0, 200, 100, "60", 40},
    {"negative reduction truncates toward zero then the minimum", 0, 3, 0, 0, 150, 10, "1", 9},
    {"overkill clamps health at 0", 500, 0, 0, 0, 100, 20, "500", 0},
    {"huge attack saturates instead of wrapping", INT_MAX, 0, 0, 0, 200, 100, std::to_string(INT_MAX), 0},
    {"huge defence does not wrap into a big hit", INT_MIN + 1, INT_MAX, 0, 0, 100, 100, "1", 99},
};

TEST_F(Arithmetic, PhysicalAndMagicDamageFollowTheSameTableWithTheirOwnDefences) {
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(c.what);
        for (bool magic : {false, true}) {
            // Each row needs a record in its starting state: a death left over from the overkill
            // row would make the following hits merely echo their amounts.
            StatusC& s = status(magic ? "Mage" : "Guard");
            s.health = c.health;
            s.maxHealth = c.health;
            // Entry 2 is the element that both calls below pass.
            s.elementEffective[2].effective = c.effective;
            // The other kind of defence must not count.
            (magic ? s.mdef : s.def) = c.def;
            (magic ? s.addMdef : s.addDef) = c.addDef;
            (magic ? s.buffMdef : s.buffDef) = c.buffDef;
            (magic ? s.def : s.mdef) = 1000;
            // If the wrong defence were subtracted, its 1000 would show: the second row would
            // report "1" instead of "150".
            std::string text = magic ? s.OnMagicDamage(c.amount, 2) : s.OnDamage(c.amount, 2);
            EXPECT_EQ(text, c.text) << (magic ? "magic" : "physical");
            EXPECT_EQ(s.health, c.healthAfter) << (magic ? "magic" : "physical");
            EXPECT_EQ(s.isDead(), c.healthAfter == 0);
        }
    }
}

TEST_F(Arithmetic, DodgeAndDeathIgnoreHits) {
    StatusC& s = status("Guard");
    s.dodge = true;
    EXPECT_EQ(s.OnDamage(40, 0), "Evaded");
    EXPECT_EQ(s.OnMagicDamage(40, 0), "Evaded");
    EXPECT_EQ(s.health, 100);

    StatusC& d = status("Thug");
    d.health = 5;
    EXPECT_EQ(d.OnDamage(5, 0), "5");
    EXPECT_TRUE(d.isDead());
    // Death disables the component, but the record can still be called, as the next hits do.
    EXPECT_FALSE(d.enabled());
    // A second hit in the same frame echoes its amount and changes nothing.
    EXPECT_EQ(d.OnDamage(37, 0), "37");
    EXPECT_EQ(d.OnMagicDamage(12, 0), "12");
    EXPECT_EQ(d.health, 0);
}

TEST_F(Arithmetic, AnElementOutsideTheTableCountsAsNeutralAndIsLogged) {
    ape::LogCapture log;
    StatusC& s = status("Guard");
    // With the usual 100 health the first hit would kill, and the second would echo "0" instead of
    // dealing the minimum of 1.
    s.health = 10000;
    // Index 7 lies past the end and -1 before the start; both fall back to 100 %, so 250 stays
    // 250.
    EXPECT_EQ(s.OnDamage(250, 7), "250");
    EXPECT_EQ(s.OnDamage(0, -1), "1");
    EXPECT_EQ(log.count("no element entry"), 2u);
    s.elementEffective.resize(2); // a scene that filled too few entries
    // The table now ends at index 1, so 4 gets the same fallback for magic.
    EXPECT_EQ(s.OnMagicDamage(300, 4), "300");
}

TEST_F(Arithmetic, HealCapsAtTheMaximaAndNeverRevives) {
    // Both pools are capped at their maximum, and a sum beyond the int range must reach the cap
    // rather than wrap. Nothing holds them at 0 from below: 50 - 60 leaves mana at -10.
    struct {
        int health, maxHealth, hp, mana, maxMana, mp;
        int healthAfter, manaAfter;
    } cases[] = {
        {80, 100, 50, 10, 100, 0, 100, 10},
        {80, 100, 19, 10, 50, 39, 99, 49},
        {80, 100, 20, 10, 50, 40, 100, 50},
        {150, 100, 0, 0, 100, 0, 100, 0}, // above the maximum: brought down to it
        {10, 100, INT_MAX, 10, 100, INT_MAX, 100, 100},
        {50, 100, -20, 50, 100, -60, 30, -10},
    };
    for (auto& c : cases) {
        StatusC& s = status("Ape", "Player");
        s.health = c.health;
        s.maxHealth = c.maxHealth;
        s.mana = c.mana;
        s.maxMana = c.maxMana;
        s.Heal(c.hp, c.mp);
        EXPECT_EQ(s.health, c.healthAfter);
        EXPECT_EQ(s.mana, c.manaAfter);
    }
    StatusC& dead = status("Thug");
    dead.health = 1;
    dead.OnDamage(10, 0);
    dead.Heal(50, 0);
    // Being dead is kept apart from health: healing raises the number, yet the next hit is still
    // only echoed.
    EXPECT_EQ(dead.health, 50);
    EXPECT_TRUE(dead.isDead());
    EXPECT_EQ(dead.OnDamage(10, 0), "10");
}

TEST_F(Arithmetic, ExperienceLevelsUpRepeatedlyWithCarryOver) {
    // Each step takes the threshold off the gain and raises it to 125 %, truncated: 100, 125, 156,
    // 195, 243. A gain of 250 pays 100 and 125 and leaves 25 at level 3. A step also adds 5 status
    // points, 20 health and 10 mana to the maxima.
    struct {
        int gain;
        int level, exp, maxExp, statusPoint, maxHealth, maxMana;
    } cases[] = {
        {99, 1, 99, 100, 0, 100, 100},
        {100, 2, 0, 125, 5, 120, 110},
        {250, 3, 25, 156, 10, 140, 120},
        {100 + 125 + 156 + 195, 5, 0, 243, 20, 180, 140},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.gain);
        StatusC& s = status("Ape", "Player");
        // Low values make the refill visible.
        s.health = 3;
        s.mana = 7;
        s.gainEXP(c.gain);
        EXPECT_EQ(s.level, c.level);
        EXPECT_EQ(s.exp, c.exp);
        EXPECT_EQ(s.maxExp, c.maxExp);
        EXPECT_EQ(s.statusPoint, c.statusPoint);
        EXPECT_EQ(s.maxHealth, c.maxHealth);
        EXPECT_EQ(s.maxMana, c.maxMana);
        // The gain of 99 reaches no new level, so there is no refill to check.
        if (c.level > 1) {
            EXPECT_EQ(s.health, s.maxHealth);
            EXPECT_EQ(s.mana, s.maxMana);
        }
    }
}

TEST_F(Arithmetic, EveryLevelStepAsksTheSkillWindowForTheLevelReached) {
    StatusC& s = status("Ape", "Player");
    auto& probe = s.gameObject().add<statustest::MessageProbe>();
    s.gainEXP(250);
    // The gain takes two steps, and both messages carry the final level 3, not 2 and then 3.
    EXPECT_EQ(probe.learnt, (std::vector<int>{3, 3}));
    probe.learnt.clear();
    // Clears the 25 left over from the gain.
    s.exp = 0;
    s.LevelUp(0); // a direct step: one more level, no carry
    EXPECT_EQ(s.level, 4);
    EXPECT_EQ(s.maxExp, 195);
    EXPECT_EQ(probe.learnt, (std::vector<int>{4}));
}

TEST_F(Arithmetic, DegenerateExperienceThresholdsNeitherHangNorOverflow) {
    ape::LogCapture log;
    StatusC& zero = status("Ape", "Player");
    zero.maxExp = 0;
    zero.gainEXP(3);
    // A threshold of 0 could be paid forever. It is replaced by 1, and 125 % of 1 truncates to 1
    // again, so each point of experience buys a level.
    EXPECT_EQ(log.count("maxExp 0 is not positive"), 1u);
    EXPECT_EQ(zero.level, 4); // then 1 per level: 3 steps
    EXPECT_EQ(zero.exp, 0);

    StatusC& big = status("Ape", "Player");
    big.maxExp = INT_MAX - 1;
    // The gain is one above the threshold, which leaves 1 to carry over.
    big.gainEXP(INT_MAX);
    EXPECT_EQ(big.level, 2);
    EXPECT_EQ(big.maxExp, INT_MAX); // 125 % of it saturates
    EXPECT_EQ(big.exp, 1);
}

TEST_F(Arithmetic, CalculateStatusTotalsAndReappliesPercentagesEveryCall) {
    StatusC& s = status("Ape", "Player");
    s.atk = 10;
    s.buffAtk = 3;
    s.weaponAtk = 5;
    s.matk = 7;
    s.buffMatk = 1;
    s.weaponMatk = 2;
    s.addDef = 44; // equipment bonuses are left alone
    s.addHPpercent = 10;
    s.addMPpercent = 15;
    s.maxMana = 99;
    s.mana = 99;
    s.CalculateStatus();
    // Base, buff and weapon values are summed: 10 + 3 + 5 here and 7 + 1 + 2 for magic.
    EXPECT_EQ(s.addAtk, 18);
    EXPECT_EQ(s.addMatk, 10);
    EXPECT_EQ(s.addDef, 44);
    EXPECT_EQ(s.maxHealth, 110);
    EXPECT_EQ(s.maxMana, 99 + 14); // 15 * 99 / 100 truncated
    EXPECT_EQ(s.health, 100);      // below the new maximum: kept
    s.CalculateStatus();
    // The percentage is taken from the current maximum, so calls compound: 110 + 11 = 121, and 15
    // % of 113 truncates to 16.
    EXPECT_EQ(s.maxHealth, 121);
    EXPECT_EQ(s.maxMana, 113 + 16);

    StatusC& low = status("Guard");
    low.addHPpercent = -50;
    low.CalculateStatus();
    EXPECT_EQ(low.maxHealth, 50);
    EXPECT_EQ(low.health, 50); // at or above the maximum: brought down
}

} // namespace
