// Typed seams: finding the behaviour that implements an interface, holding it, saying once when it
// is missing, and reflecting it as a field.
#include "platform/core/seam.hpp"
#include "platform/log/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ape;

namespace {

// What a lower library would declare.
class Bell {
  public:
    static constexpr std::string_view kImplementer = "Tower";
    virtual ~Bell() = default;
    virtual void ring(int times) = 0;
};

// A higher library's behaviour implementing it, with the interface as its second base so that a
// plain cast from the behaviour would land on the wrong address.
class Tower : public Behaviour, public Bell {
    APE_TYPE(Tower)
  public:
    int rung = 0;
    void ring(int times) override { rung += times; }
};
APE_REGISTER(Tower, t) {
    t.field("rung", &Tower::rung);
}

class Plain : public Behaviour {
    APE_TYPE(Plain)
};
APE_REGISTER(Plain, t) {
    (void)t;
}

// A caller holding the seam as a reflected field.
class Ringer : public Behaviour {
    APE_TYPE(Ringer)
  public:
    Seam<Bell> bell;
};
APE_REGISTER(Ringer, t) {
    t.field("bell", &Ringer::bell);
}

TEST(Seams, AreFoundByTypeInSceneOrderSkippingInactiveAndDestroyedObjects) {
    World world;
    EXPECT_EQ(findSeam<Bell>(world), nullptr);
    auto& hidden = world.createObject("Hidden");
    hidden.add<Tower>();
    hidden.setActive(false);
    auto& first = world.createObject("First");
    first.add<Plain>();
    auto& tower = first.add<Tower>();
    auto& second = world.createObject("Second");
    second.add<Tower>();

    Bell* found = findSeam<Bell>(world);
    ASSERT_EQ(found, static_cast<Bell*>(&tower));
    found->ring(2);
    EXPECT_EQ(tower.rung, 2);

    world.destroy(&first);
    EXPECT_EQ(findSeam<Bell>(world), static_cast<Bell*>(second.get<Tower>()));
}

TEST(Seams, OnAnObjectLookAtThatObjectOnly) {
    World world;
    auto& parent = world.createObject("Parent");
    auto& child = world.createObject("Child", &parent);
    auto& tower = child.add<Tower>();
    EXPECT_EQ(seamOn<Bell>(&parent), nullptr);
    EXPECT_EQ(seamOn<Bell>(&child), static_cast<Bell*>(&tower));
    EXPECT_EQ(seamOn<Bell>(nullptr), nullptr);
}

TEST(Seams, AHeldSeamReadsNullOnceItsBehaviourIsDestroyed) {
    World world;
    auto& o = world.createObject("Belfry");
    auto& tower = o.add<Tower>();
    Seam<Bell> held = findSeam<Bell>(world);
    ASSERT_TRUE(held);
    EXPECT_EQ(held.behaviour(), &tower);
    EXPECT_EQ(held.object(), &o);
    held->ring(1);
    EXPECT_EQ(tower.rung, 1);
    world.destroy(&o);
    world.frame();
    EXPECT_FALSE(held);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(held.object(), nullptr);
    EXPECT_FALSE(Seam<Bell>(nullptr));
}

TEST(Seams, AMissingImplementationIsSaidOncePerCallerTypeAndScene) {
    World world;
    auto& caller = world.createObject("Caller").add<Ringer>();
    auto& other = world.createObject("Other").add<Plain>();
    auto& hub = world.createObject("Hub");
    LogCapture log;
    struct Step {
        const Behaviour* by;
        bool onObject;
        std::size_t linesAfter;
    } steps[] = {
        {&caller, false, 1}, {&caller, false, 1}, {&caller, true, 1}, {&other, true, 2}, {&other, false, 2}};
    for (const Step& s : steps) {
        Bell* b = s.onObject ? seamOn<Bell>(&hub, *s.by) : findSeam<Bell>(*s.by);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(log.lines().size(), s.linesAfter);
    }
    EXPECT_TRUE(log.contains("Ringer: no Tower in the scene; its calls are skipped"));
    EXPECT_TRUE(log.contains("Plain: no Tower on /Hub; its calls are skipped"));

    // A new scene says it again; a found implementation says nothing.
    world.unloadScene();
    auto& again = world.createObject("Caller").add<Ringer>();
    log.clear();
    EXPECT_EQ(findSeam<Bell>(again), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    world.createObject("Belfry").add<Tower>();
    EXPECT_NE(findSeam<Bell>(again), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Seams, AsFieldsReadAndWriteAsBehaviourReferences) {
    World world;
    auto& ringer = world.createObject("Caller").add<Ringer>();
    auto& tower = world.createObject("Belfry").add<Tower>();
    auto& plain = world.createObject("Plain").add<Plain>();
    const FieldInfo* f = ringer.typeInfo().field("bell");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type->kind, Kind::Behaviour);
    // The field's look-up on an object finds the implementing behaviour, not just any.
    auto& both = world.createObject("Both");
    both.add<Plain>();
    auto& inner = both.add<Tower>();
    EXPECT_EQ(f->type->findOn(both), &inner);
    EXPECT_EQ(f->type->findOn(plain.gameObject()), nullptr);

    Value v;
    v.kind = Kind::Behaviour;
    v.beh = &tower;
    std::string error;
    ASSERT_TRUE(f->set(&ringer, v, &error)) << error;
    EXPECT_EQ(ringer.bell.get(), static_cast<Bell*>(&tower));
    EXPECT_EQ(f->get(&ringer).beh, &tower);

    v.beh = &plain;
    EXPECT_FALSE(f->set(&ringer, v, &error));
    EXPECT_NE(error.find("Tower"), std::string::npos);
    EXPECT_EQ(ringer.bell.get(), static_cast<Bell*>(&tower)); // a refused value changes nothing

    v.beh = nullptr;
    ASSERT_TRUE(f->set(&ringer, v, &error));
    EXPECT_FALSE(ringer.bell);
}

} // namespace
