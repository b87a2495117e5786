// Attack objects: the hit carrier's rolls, which side it hurts, pop-up texts, effects, pushes,
// penetration, fragments, projectiles and damage areas (contacts delivered directly).
#include "fixture.hpp"

#include "game/status/bullet_status_c.hpp"

using game::BulletChildGetDamageC;
using game::BulletShotC;
using game::BulletStatusC;
using game::DamageAreaC;
using game::StatusC;

namespace {

// Hits are delivered by calling hit() directly, so no physics step is needed to bring attack and
// victim together.
class Attack : public statustest::World {
  protected:
    // Makes an attack without going through Setting(), so it carries exactly 30 and no random draw
    // is involved.
    BulletStatusC& carrier(const std::string& side, const std::string& name = "Melee(Clone)") {
        auto& b = world.createObject(name).add<BulletStatusC>();
        b.shooterTag = side;
        b.totalDamage = 30;
        return b;
    }
};

// Rebuilds the expected amount with a second generator on the same seed, which pins down the
// number, order and bounds of the draws that Setting() makes.
TEST_F(Attack, SettingRollsOnceFromTheWorldsGenerator) {
    struct {
        int damage, damageMax, variance, str, mag;
        BulletStatusC::AtkType type;
    } cases[] = {
        {10, 11, 0, 20, 0, BulletStatusC::AtkType::Physic},
        {10, 10, 20, 50, 0, BulletStatusC::AtkType::Physic},
        {0, 30, 20, 50, 0, BulletStatusC::AtkType::Physic},
        {5, 9, 100, 0, 40, BulletStatusC::AtkType::Magic},
        {-20, -10, 5, 3, 0, BulletStatusC::AtkType::Physic}, // a negative total truncates toward zero
    };
    for (auto& c : cases) {
        for (std::uint64_t seed : {1u, 7u, 99u, 12345u}) {
            ape::Random replay(seed);
            // The roll is drawn before the spread. Swapping the two would give other numbers from
            // the same seed.
            int roll = replay.range(c.damage, c.damageMax);
            int spread = replay.range(100 - c.variance, 100 + c.variance);
            int base = c.type == BulletStatusC::AtkType::Physic ? c.str : c.mag;
            // Physical attacks build on str, the others on mag. The division comes last and
            // truncates: a spread of 97 on 3 - 12 = -9 gives -873 / 100 = -8.
            int expected = spread * (base + roll) / 100;

            auto& b = world.createObject("Shot").add<BulletStatusC>();
            b.damage = c.damage;
            b.damageMax = c.damageMax;
            b.variance = c.variance;
            b.AttackType = c.type;
            ape::GameObject& owner = character("Guard");
            // Seeding comes after the objects are made and right before the call, so nothing else
            // can draw from the generator in between.
            world.random().seed(seed);
            b.Setting(c.str, c.mag, "Enemy", &owner);
            EXPECT_EQ(b.totalDamage, expected) << "seed " << seed;
            // Holds the attacker's value alone, without roll or spread.
            EXPECT_EQ(b.playerAttack, base);
            EXPECT_EQ(b.shooterTag, "Enemy");
            EXPECT_EQ(b.shooter.get(), &owner);
        }
    }
}

TEST_F(Attack, FixedDamageAndNoVarianceAlwaysCarryTheSameAmount) {
    for (int i = 0; i < 50; ++i) {
        auto& b = world.createObject("Melee").add<BulletStatusC>();
        // The upper bound of the roll is exclusive, so 10 to 11 can only give 10. With a spread of
        // exactly 100 the total is 20 + 10 = 30, and the mag of 99 plays no part in a physical
        // attack.
        b.damage = 10;
        b.damageMax = 11;
        b.variance = 0;
        b.Setting(20, 99, "Player", nullptr);
        EXPECT_EQ(b.totalDamage, 30);
    }
}

TEST_F(Attack, VarianceSpreadsWithinItsBounds) {
    // Start values outside the possible results, so the first draw replaces both.
    int lo = 1000, hi = -1;
    // The spread has 40 possible values, 80 to 119, so 2000 draws make it practically certain that
    // both ends turn up.
    for (int i = 0; i < 2000; ++i) {
        auto& b = world.createObject("Melee").add<BulletStatusC>();
        b.damage = 10;
        b.damageMax = 11;
        b.variance = 20;
        b.Setting(50, 0, "Player", nullptr);
        lo = std::min(lo, b.totalDamage);
        hi = std::max(hi, b.totalDamage);
        // Removes the attack at once, so thousands of them do not pile up in the world.
        world.destroyNow(&b.gameObject());
    }
    EXPECT_EQ(lo, 48); // 80 % of 60
    EXPECT_EQ(hi, 71); // 119 % of 60
}

TEST_F(Attack, TheFirstFrameClampsVarianceWithoutChangingTheRolledAmount) {
    // Pairs of the variance set and the one found after a frame, which is kept within 1 to 100.
    for (auto [v, want] : {std::pair{0, 1}, {-5, 1}, {250, 100}, {40, 40}}) {
        auto& b = world.createObject("Melee").add<BulletStatusC>();
        b.damage = 10;
        b.damageMax = 11;
        b.variance = v;
        // The roll happens here with the raw variance, before the first frame clamps it. A
        // variance of 0 therefore still gives exactly 30, although the field reads 1 afterwards.
        b.Setting(20, 0, "Player", nullptr);
        int rolled = b.totalDamage;
        world.frame(1.0f / 60);
        EXPECT_EQ(b.variance, want);
        EXPECT_EQ(b.totalDamage, rolled);
    }
}

TEST_F(Attack, EachSideHurtsOnlyTheOtherSide) {
    // The player's side hurts enemies, the enemy's side hurts the player and allies. An unknown or
    // empty side hurts nobody.
    struct {
        const char* side;
        const char* victimTag;
        bool hurts;
    } cases[] = {
        {"Player", "Enemy", true},   {"Player", "Player", false},  {"Player", "Ally", false},
        {"Player", "Tree", false},   {"Enemy", "Player", true},    {"Enemy", "Ally", true},
        {"Enemy", "Enemy", false},   {"Enemy", "Tree", false},     {"Player", "Untagged", false},
        {"Nothing", "Enemy", false}, {"Nothing", "Player", false}, {"", "Enemy", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " -> " + c.victimTag);
        auto& b = carrier(c.side);
        StatusC& v = status("Victim", c.victimTag);
        // Turns false once the object is destroyed, so the test can ask about the attack without
        // touching freed memory.
        ape::Ref<ape::GameObject> attack(&b.gameObject());
        b.hit(v.gameObject());
        EXPECT_EQ(v.health, c.hurts ? 70 : 100);
        EXPECT_EQ(b.popDamage, c.hurts ? "30" : "");
        // A spent attack disappears only with the next frame.
        frames(1);
        // Besides a wounded victim, a tree uses up an attack from the player's side, though it
        // takes no damage.
        bool spent = c.hurts || (std::string(c.victimTag) == "Tree" && std::string(c.side) == "Player");
        EXPECT_EQ(static_cast<bool>(attack), !spent);
        // Clears the world between cases, as attacks that hurt nobody would otherwise stay in it.
        for (auto& r : world.roots())
            world.destroy(r.get());
        frames(1);
    }
}

TEST_F(Attack, MagicAttacksUseMagicDefenceAndTheElement) {
    StatusC& v = status("Guard");
    v.def = 100;
    v.mdef = 10;
    // Entry 1 of the table belongs to Fire. The hit gives (30 - 10) * 200 / 100 = 40, whereas the
    // physical defence of 100 would have reduced it to 1.
    v.elementEffective[1].effective = 200;
    auto& b = carrier("Player");
    b.AttackType = BulletStatusC::AtkType::Magic;
    b.element = BulletStatusC::Elementala::Fire;
    b.hit(v.gameObject());
    EXPECT_EQ(b.popDamage, "40");
}

TEST_F(Attack, AHitPlaysItsEffectPushesTheVictimAndTellsTheShooter) {
    auto& b = carrier("Player");
    // Effects are spawned as copies, so the object to look for carries "(Clone)" after the
    // template's name.
    b.hitEffect = addTemplate("HitFx");
    b.flinch = true;
    b.transform().setPosition({0, 1, 0});
    ape::GameObject& shooter = character("Player", "Player");
    auto& shooterProbe = shooter.add<statustest::MessageProbe>();
    b.shooter = &shooter;
    StatusC& v = status("Guard");
    v.maxHealth = 150;
    // Attack and victim share the height and lie 4 apart along z, so the expected push is 0, 0, 1:
    // a direction of length 1, not the distance.
    v.transform().setPosition({0, 1, 4});
    auto& victimProbe = v.gameObject().add<statustest::MessageProbe>();
    b.hit(v.gameObject());
    ape::GameObject* fx = world.findByName("HitFx(Clone)");
    ASSERT_NE(fx, nullptr);
    EXPECT_NEAR(fx->transform.position().y, 1, 1e-5f);
    ASSERT_EQ(victimProbe.flinches.size(), 1u);
    EXPECT_NEAR(glm::length(victimProbe.flinches[0] - ape::Vec3(0, 0, 1)), 0, 1e-5f);
    // The shooter is told the victim's maximum health, 150, and not what the hit left of it.
    EXPECT_EQ(shooterProbe.getHp, (std::vector<std::string>{"150 Guard Guard"}));
}

TEST_F(Attack, NoPushWithoutFlinchAndNoNaNWhenTheVictimSitsOnTheAttack) {
    auto& b = carrier("Enemy");
    StatusC& v = status("Player", "Player");
    auto& probe = v.gameObject().add<statustest::MessageProbe>();
    b.hit(v.gameObject());
    EXPECT_TRUE(probe.flinches.empty());
    // The first attack was used up by its hit, so a second one is needed.
    auto& c = carrier("Enemy");
    c.flinch = true;
    c.hit(v.gameObject());
    ASSERT_EQ(probe.flinches.size(), 1u);
    // Attack and victim are at the same point. Normalising a zero vector would divide by zero, so
    // the push has to be exactly zero instead.
    EXPECT_EQ(probe.flinches[0], ape::Vec3(0.0f));
}

TEST_F(Attack, ADestroyedShooterIsSkipped) {
    auto& b = carrier("Player");
    ape::GameObject& shooter = character("Player", "Player");
    b.shooter = &shooter;
    // The shooter is gone before the hit, so the attack holds an empty reference and must still
    // deal its damage.
    world.destroyNow(&shooter);
    StatusC& v = status("Guard");
    b.hit(v.gameObject());
    EXPECT_EQ(v.health, 70);
}

TEST_F(Attack, APenetratingAttackHitsEveryEnemyOnceAndStays) {
    auto& b = carrier("Player", "BulletC(Clone)");
    // Keeps the attack alive after a hit, so the same carrier can go on to the next victim.
    b.penetrate = true;
    ape::Ref<ape::GameObject> attack(&b.gameObject());
    std::vector<StatusC*> row;
    for (int i = 0; i < 3; ++i)
        row.push_back(&status("Guard" + std::to_string(i)));
    for (StatusC* s : row)
        b.hit(s->gameObject());
    frames(1);
    // Survives the frame in which a spent attack would have been removed.
    EXPECT_TRUE(attack);
    for (StatusC* s : row)
        EXPECT_EQ(s->health, 70);
}

TEST_F(Attack, ANonPenetratingAttackIsSpentByItsFirstHit) {
    auto& b = carrier("Player", "BulletC(Clone)");
    ape::Ref<ape::GameObject> attack(&b.gameObject());
    StatusC& first = status("Guard1");
    StatusC& second = status("Guard2");
    b.hit(first.gameObject());
    // The object still exists at this point, because removal waits for the frame. The attack
    // itself has to remember that it is spent.
    b.hit(second.gameObject()); // same physics step: already spent
    EXPECT_EQ(first.health, 70);
    EXPECT_EQ(second.health, 100);
    frames(1);
    EXPECT_FALSE(attack);
}

TEST_F(Attack, TreesTakeTheWoodEffectFromThePlayerSideOnly) {
    ape::TemplateRef wood = addTemplate("WoodFx");
    auto& b = carrier("Player");
    b.woodEffect = wood;
    ape::GameObject& tree = character("Tree1", "Tree");
    ape::Ref<ape::GameObject> attack(&b.gameObject());
    // Trees need no status record: they are recognised by their tag.
    b.hit(tree);
    EXPECT_NE(world.findByName("WoodFx(Clone)"), nullptr);
    frames(1);
    EXPECT_FALSE(attack);

    auto& p = carrier("Player");
    // Penetration also applies to trees: the effect plays, but the attack is kept.
    p.penetrate = true;
    p.woodEffect = wood;
    ape::Ref<ape::GameObject> kept(&p.gameObject());
    p.hit(tree);
    frames(1);
    EXPECT_TRUE(kept);

    auto& e = carrier("Enemy");
    e.woodEffect = wood;
    e.hit(tree);
    frames(1);
    // One effect each from the first two attacks; the enemy's added none.
    EXPECT_EQ(countNamed("WoodFx(Clone)"), 2u);
}

TEST_F(Attack, AVictimWithoutAStatusRecordIsLoggedAndLeftAlone) {
    ape::LogCapture log;
    auto& b = carrier("Player");
    // The tag makes the crate a valid victim, so only the missing record stops the hit. The attack
    // is not spent by it.
    ape::GameObject& prop = character("Crate", "Enemy");
    ape::Ref<ape::GameObject> attack(&b.gameObject());
    b.hit(prop);
    EXPECT_TRUE(log.contains("Crate has no StatusC"));
    frames(1);
    EXPECT_TRUE(attack);
}

// The fragment copies from its master during a frame, so the master's values have to be set before
// that.
TEST_F(Attack, FragmentsTakeTheirMastersDamageAndSide) {
    auto& master = carrier("Enemy", "Grenade(Clone)");
    master.totalDamage = 64;
    ape::GameObject& frag = world.createObject("Shard");
    auto& fb = frag.add<BulletStatusC>();
    // Both start values differ from the master's, so it shows that they are overwritten.
    fb.shooterTag = "Player";
    fb.totalDamage = 1;
    frag.add<BulletChildGetDamageC>().master = &master.gameObject();
    frames(1);
    EXPECT_EQ(fb.totalDamage, 64);
    EXPECT_EQ(fb.shooterTag, "Enemy");

    ape::GameObject& orphan = world.createObject("Orphan");
    orphan.add<BulletStatusC>().totalDamage = 5;
    // Without a master the fragment keeps the damage it was given.
    orphan.add<BulletChildGetDamageC>();
    frames(1);
    EXPECT_EQ(orphan.get<BulletStatusC>()->totalDamage, 5);
}

TEST_F(Attack, DamageAreasHitOnlyThePlayerBeforeDefence) {
    auto& area = world.createObject("Spikes").add<DamageAreaC>();
    EXPECT_EQ(area.damage, 50);
    StatusC& p = status("Player", "Player");
    p.def = 10;
    StatusC& e = status("Guard", "Enemy");
    StatusC& a = status("Friend", "Ally");
    area.hit(p.gameObject());
    area.hit(e.gameObject());
    area.hit(a.gameObject());
    // The area's 50 is an amount before defence: 50 - 10 = 40 is taken from 100. Unlike an enemy's
    // attack, it spares allies.
    EXPECT_EQ(p.health, 60);
    EXPECT_EQ(e.health, 100);
    EXPECT_EQ(a.health, 100);
    area.hit(character("Player", "Player")); // no status record: nothing
}

TEST_F(Attack, AProjectileFliesItsSpeedAlongItsRotationAndVanishesAfterItsDuration) {
    ape::GameObject& o = world.createObject("BulletC(Clone)");
    // The projectile moves along its own +z, which a turn of 90 degrees about y points to +x.
    o.transform.setRotation(ape::quatFromEuler({0, 90, 0})); // facing +x
    auto& carrierB = o.add<BulletStatusC>();
    carrierB.hitEffect = addTemplate("Spark");
    auto& shot = o.add<BulletShotC>();
    EXPECT_FLOAT_EQ(shot.Speed, 20);
    EXPECT_FLOAT_EQ(shot.duration, 1);
    EXPECT_EQ(shot.relativeDirection, ape::Vec3(0, 0, 1));
    ape::Ref<ape::GameObject> ref(&o);
    // One frame short of the full second: at 60 frames a second it has covered 20 * 59 / 60, about
    // 19.67.
    frames(59);
    // Stops the test if the projectile is gone, as the lines below still use it.
    ASSERT_TRUE(ref);
    // The effect was set on the carrier only; the projectile took it over from the component
    // beside it.
    EXPECT_EQ(shot.hitEffect.name, "Spark");
    EXPECT_NEAR(o.transform.position().x, 20.0f * 59 / 60, 1e-3f);
    EXPECT_NEAR(o.transform.position().z, 0, 1e-3f);
    // Goes to 61 frames, so summed frame times that fall just short of 1 at frame 60 do not
    // matter.
    frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(Attack, AProjectileDiesOnWallsOnly) {
    ape::GameObject& o = world.createObject("BulletC(Clone)");
    auto& shot = o.add<BulletShotC>();
    shot.wallEffect = addTemplate("Dust");
    ape::Ref<ape::GameObject> ref(&o);
    frames(1);
    // Neither an enemy nor an untagged object ends the flight; this component reacts to the Wall
    // tag.
    shot.hit(character("Guard", "Enemy"));
    shot.hit(character("Box", "Untagged"));
    frames(1);
    EXPECT_TRUE(ref);
    shot.hit(character("Wall1", "Wall"));
    // The effect is there at once, while the projectile itself goes with the next frame.
    EXPECT_NE(world.findByName("Dust(Clone)"), nullptr);
    frames(1);
    EXPECT_FALSE(ref);
}

} // namespace
