// Combat through real trigger contacts: damage areas once per entry, projectiles stopping at walls,
// penetration through a row of enemies, characters with two colliders, and breakable boxes and trees.
#include "fixture.hpp"

#include "game/status/bullet_status_c.hpp"
#include "game/status/resource_status.hpp"
#include "platform/physics/physics.hpp"

using game::BulletShotC;
using game::BulletStatusC;
using game::DamageAreaC;
using game::ResourceStatus;
using game::StatusC;

namespace {

// Steps run at 50 frames a second, so a speed divided by 50 is the distance per step: the default
// shot covers 20 / 50 = 0.4 units.
class Contacts : public statustest::World {
  protected:
    ape::PhysicsWorld& physics = ape::PhysicsWorld::of(world);

    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.frame(1.0f / 50);
    }
    ape::GameObject& boxAt(const std::string& name, const std::string& tag, ape::Vec3 pos, ape::Vec3 size,
                           bool trigger) {
        ape::GameObject& o = world.createObject(name);
        o.tag = tag;
        o.transform.setPosition(pos);
        auto& c = o.add<ape::BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    StatusC& fighter(const std::string& name, const std::string& tag, ape::Vec3 pos) {
        ape::GameObject& o = boxAt(name, tag, pos, {0.8f, 1.8f, 0.8f}, false);
        return o.add<StatusC>();
    }
    // A rifle shot facing +z from `pos`, with its carrier set for the player's side.
    ape::GameObject& shot(ape::Vec3 pos, bool penetrate, float speed = 20) {
        ape::GameObject& o = world.createObject("BulletC(Clone)");
        o.transform.setPosition(pos);
        auto& c = o.add<ape::SphereCollider>();
        c.radius = 0.15f;
        c.isTrigger = true;
        auto& rb = o.add<ape::Rigidbody>();
        rb.useGravity = false;
        auto& carrier = o.add<BulletStatusC>();
        carrier.shooterTag = "Player";
        // The damage is written straight into the carrier instead of going through Setting, so a
        // hit on a fighter with no defence costs exactly 30.
        carrier.totalDamage = 30;
        carrier.penetrate = penetrate;
        auto& s = o.add<BulletShotC>();
        s.Speed = speed;
        s.duration = 3;
        return o;
    }
};

TEST_F(Contacts, StandingInADamageAreaHurtsOnceAndReenteringHurtsAgain) {
    boxAt("FirePit", "Untagged", {0, 0, 0}, {4, 2, 4}, true).add<DamageAreaC>();
    StatusC& p = fighter("Player", "Player", {0, 0, 0});
    p.maxHealth = p.health = 1000;
    p.def = 20;
    step(100);
    EXPECT_EQ(p.health, 1000 - 30); // 50 before defence, once
    p.transform().setPosition({20, 0, 0});
    step(5);
    p.transform().setPosition({0, 0, 0});
    step(5);
    EXPECT_EQ(p.health, 1000 - 60);
    // At x = 1 the guard stands inside the area, and its untouched health shows that an object
    // tagged Enemy is not hurt by it.
    StatusC& e = fighter("Guard", "Enemy", {1, 0, 0});
    step(5);
    EXPECT_EQ(e.health, 100);
}

TEST_F(Contacts, AnObjectTouchingWithTwoCollidersIsOneEntry) {
    boxAt("FirePit", "Untagged", {0, 0, 0}, {4, 2, 4}, true).add<DamageAreaC>();
    StatusC& p = fighter("Player", "Player", {0, 0, 0});
    // The box and the sphere both overlap the area. One entry leaves 100 - 50 = 50; one entry per
    // collider would leave 0.
    p.gameObject().add<ape::SphereCollider>().radius = 0.3f;
    step(10);
    EXPECT_EQ(p.health, 50);
}

TEST_F(Contacts, AProjectileStopsAtAWallAndLeavesItsEffect) {
    boxAt("Wall", "Wall", {0, 1, 10}, {6, 3, 0.5f}, false);
    ape::GameObject& b = shot({0, 1, 0}, false);
    b.get<BulletShotC>()->wallEffect = addTemplate("Dust");
    ape::Ref<ape::GameObject> ref(&b);
    float lastZ = 0;
    // The wall is about 25 steps away at 0.4 a step, so 100 steps are a generous limit. ref turns
    // false once the shot is destroyed, and b may not be read after that, which is why the
    // position is taken before each step.
    for (int i = 0; i < 100 && ref; ++i) {
        lastZ = b.transform.position().z;
        step();
    }
    EXPECT_FALSE(ref);
    EXPECT_LT(lastZ, 10.0f);
    ape::GameObject* dust = world.findByName("Dust(Clone)");
    ASSERT_NE(dust, nullptr);
    // The near face of the wall is at 10 - 0.25 = 9.75, and the tolerance covers a little more
    // than one step of travel.
    EXPECT_NEAR(dust->transform.position().z, 9.75f, 0.5f);
}

TEST_F(Contacts, AFastProjectileDoesNotPassAThinWall) {
    // The wall fills z from 9.95 to 10.05. In steps of 4 the shot would go 0, 4, 8, 12, so no step
    // ends inside the wall and a check of end positions alone would miss it.
    boxAt("Wall", "Wall", {0, 1, 10}, {6, 3, 0.1f}, false);
    ape::GameObject& b = shot({0, 1, 0}, false, 200); // 4 units per step
    ape::Ref<ape::GameObject> ref(&b);
    float z = 0;
    for (int i = 0; i < 20 && ref; ++i) {
        z = b.transform.position().z;
        step();
    }
    EXPECT_FALSE(ref);
    EXPECT_LE(z, 10.0f);
}

TEST_F(Contacts, WithoutAWallAProjectileFliesItsSpeedTimesItsDuration) {
    ape::GameObject& b = shot({0, 1, 0}, false);
    b.get<BulletShotC>()->duration = 1;
    ape::Ref<ape::GameObject> ref(&b);
    // 49 steps of 0.4 make 19.6 units, one step short of the 1 s duration.
    step(49);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(b.transform.position().z, 19.6f, 1e-3f);
    EXPECT_TRUE(b.get<ape::Rigidbody>()->isKinematic);
    // Two steps rather than one, so the result does not depend on whether rounding ends the
    // duration at step 50 or 51.
    step(2);
    EXPECT_FALSE(ref);
}

TEST_F(Contacts, APenetratingShotHitsEveryEnemyInARowOnce) {
    std::vector<StatusC*> row;
    for (int i = 0; i < 3; ++i)
        row.push_back(&fighter("Guard" + std::to_string(i), "Enemy", {0, 1, 4.0f + 3 * i}));
    StatusC& ally = fighter("Friend", "Ally", {0, 1, 14});
    ape::GameObject& b = shot({0, 1, 0}, true);
    ape::Ref<ape::GameObject> ref(&b);
    // 60 steps carry the shot 24 units, past the guards at 4, 7 and 10 and the ally at 14. That is
    // 1.2 s of its 3 s, so it is still flying at the end.
    step(60);
    for (StatusC* s : row)
        EXPECT_EQ(s->health, 70) << s->gameObject().name;
    EXPECT_EQ(ally.health, 100); // its own side
    EXPECT_TRUE(ref);
}

TEST_F(Contacts, AShotWithoutPenetrationStopsAtTheFirstEnemy) {
    StatusC& first = fighter("Guard1", "Enemy", {0, 1, 4});
    StatusC& second = fighter("Guard2", "Enemy", {0, 1, 7});
    ape::GameObject& b = shot({0, 1, 0}, false);
    ape::Ref<ape::GameObject> ref(&b);
    step(60);
    EXPECT_FALSE(ref);
    EXPECT_EQ(first.health, 70);
    EXPECT_EQ(second.health, 100);
}

class Breakables : public Contacts {
  protected:
    // The volume has only a trigger sphere and a name, with no BulletStatusC, so the name is what
    // marks it as a swing.
    ape::GameObject& swing(ape::Vec3 at, const std::string& name = "Melee(Clone)") {
        ape::GameObject& o = world.createObject(name);
        o.transform.setPosition(at);
        auto& c = o.add<ape::SphereCollider>();
        c.isTrigger = true;
        c.radius = 0.5f;
        return o;
    }
    // A swing that touches for a few steps and goes, as the player's melee volume does.
    void hitWith(ape::Vec3 at, const std::string& name = "Melee(Clone)") {
        ape::GameObject& o = swing(at, name);
        // Three steps of overlap count as one contact. Removing the volume and stepping on ends
        // it, so the next call makes a new contact.
        step(3);
        world.destroy(&o);
        step(2);
    }
};

TEST_F(Breakables, ABoxBreaksOnTheFourthMeleeContactAndDropsTwoItemsAboveIt) {
    ape::GameObject& crate = boxAt("Crate", "Untagged", {0, 0.5f, 0}, {1, 1, 1}, false);
    auto& r = crate.add<ResourceStatus>();
    r.dropItem = addTemplate("Banana");
    ape::Ref<ape::GameObject> ref(&crate);
    // The sphere at z 0.8 with radius 0.5 reaches in to 0.3, past the crate's face at 0.5. Three
    // contacts take the default health from 4 to 1.
    for (int i = 0; i < 3; ++i)
        hitWith({0, 0.5f, 0.8f});
    EXPECT_EQ(r.health, 1);
    EXPECT_EQ(countNamed("Banana(Clone)"), 0u);
    hitWith({0, 0.5f, 0.8f}, "Melee"); // the swing volume by its own name counts as well
    EXPECT_FALSE(r.intact());
    EXPECT_EQ(countNamed("Banana(Clone)"), 2u);
    ape::GameObject* drop = world.findByName("Banana(Clone)");
    EXPECT_NEAR(drop->transform.position().y, 5.5f, 1e-4f);
    // A w of 1 or -1 means no rotation; abs is needed because a quaternion and its negative
    // describe the same one.
    EXPECT_NEAR(std::abs(drop->transform.rotation().w), 1, 1e-5f);
    hitWith({0, 0.5f, 0.8f}); // a fifth contact does nothing
    EXPECT_EQ(countNamed("Banana(Clone)"), 2u);
    EXPECT_TRUE(ref);
    step(100); // removed 2 s after breaking
    EXPECT_FALSE(ref);
}

TEST_F(Breakables, OnlyTheMeleeSwingCounts) {
    ape::GameObject& crate = boxAt("Crate", "Untagged", {0, 0.5f, 0}, {1, 1, 1}, false);
    auto& r = crate.add<ResourceStatus>();
    // Same place and shape as the swings that break a crate, so the name is the only difference.
    hitWith({0, 0.5f, 0.8f}, "BulletC(Clone)");
    hitWith({0, 0.5f, 0.8f}, "Player");
    EXPECT_EQ(r.health, 4);
}

TEST_F(Breakables, ATreeStandsUntilBrokenThenFallsAndStays) {
    boxAt("Ground", "Untagged", {0, -0.5f, 0}, {50, 1, 50}, false);
    // Built inactive and then shown, as a scene builds it: fields set before the creation hooks.
    ape::GameObject& tree = world.createObject("Tree");
    tree.setActive(false);
    tree.tag = "Tree";
    // The trunk is 4 high around y = 3, so its foot is at 1 while the ground's top is at 0. That
    // gap gives it room to drop.
    tree.transform.setPosition({0, 3, 0});
    tree.add<ape::BoxCollider>().size = {0.6f, 4, 0.6f};
    auto& rb = tree.add<ape::Rigidbody>();
    rb.mass = 50;
    auto& r = tree.add<ResourceStatus>();
    r.resourceType = ResourceStatus::ResourceType::Tree;
    r.destroy = false;
    r.health = 2;
    tree.setActive(true);
    step(50);
    EXPECT_FALSE(rb.useGravity);
    EXPECT_NEAR(tree.transform.position().y, 3, 1e-3f);
    hitWith({0, 1, 0.6f});
    hitWith({0, 1, 0.6f});
    EXPECT_TRUE(rb.useGravity);
    step(100);
    EXPECT_LT(tree.transform.position().y, 2.9f);
    // r referred to this component and may not be used from here on, while rb belongs to the
    // object that stays.
    EXPECT_EQ(tree.get<ResourceStatus>(), nullptr); // only the behaviour goes
    EXPECT_TRUE(tree.isLive());
}

TEST_F(Breakables, AnAttackObjectLeavesWoodEffectsOnTrees) {
    ape::GameObject& tree = boxAt("Tree", "Tree", {0, 1, 3}, {0.6f, 4, 0.6f}, false);
    (void)tree;
    ape::GameObject& b = shot({0, 1, 0}, false);
    b.get<BulletStatusC>()->woodEffect = addTemplate("Chips");
    ape::Ref<ape::GameObject> ref(&b);
    step(30);
    EXPECT_FALSE(ref);
    EXPECT_EQ(countNamed("Chips(Clone)"), 1u);
}

} // namespace
