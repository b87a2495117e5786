// What scene files rely on: the registered names and defaults of both brains, and their
// enumerations by name.
#include "fixture.hpp"

#include <memory>

using namespace npctest;

namespace {

// One registered field and the value a new instance must hold in it. The kind of the expected
// value counts as well as its content.
struct DefaultCase {
    const char* type;
    const char* field;
    ape::Value expected;
};

// Compares kinds first, then content for the kinds handled below. Floats are compared exactly,
// which works because a default and its expected value are the same literal with no arithmetic in
// between.
bool same(const ape::Value& a, const ape::Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case ape::Kind::Bool:
        return a.b == b.b;
    case ape::Kind::Float:
        return a.f == b.f;
    case ape::Kind::Int:
        return a.i == b.i;
    case ape::Kind::Enum:
        // Both halves must agree, the number and the name, so renumbering an enumerator is noticed
        // even if its name stays.
        return a.i == b.i && a.s == b.s;
    case ape::Kind::List:
        // Lists match on length alone; their elements are not looked at.
        return a.items.size() == b.items.size();
    default:
        // For the remaining kinds an equal kind is enough. A new case with such a value needs its
        // own branch above if its content is to be checked.
        return true;
    }
}

// Makes n blank elements. They serve only to give the list its length, since same() ignores what
// is in them.
ape::Value list(std::size_t n) {
    return ape::Value::list(std::vector<ape::Value>(n));
}

class Defaults : public ::testing::TestWithParam<DefaultCase> {};

// Goes the way a loader would, by name: look up the type, look up the field, create an instance
// and read the field from it. The instance belongs to no world and runs no frame, so the value is
// the one it was constructed with. The ASSERT lines end the test before a null type or field is
// used.
TEST_P(Defaults, NewInstanceHoldsTheDefault) {
    const DefaultCase c = GetParam();
    const ape::TypeInfo* t = ape::TypeInfo::find(c.type);
    ASSERT_NE(t, nullptr);
    const ape::FieldInfo* f = t->field(c.field);
    ASSERT_NE(f, nullptr) << c.type << "." << c.field << " is not registered";
    std::unique_ptr<ape::Behaviour> b = t->create();
    ape::Value v = f->get(b.get());
    EXPECT_TRUE(same(v, c.expected)) << c.type << "." << c.field;
}

// Taking a float parameter fixes the kind: F(2) turns the integer literal into a float first, so
// the value compares equal to a float field and not to an integer one.
const ape::Value F(float x) {
    return ape::Value::of(x);
}
const ape::Value B(bool x) {
    return ape::Value::of(x);
}
const ape::Value E(int i, const char* n) {
    return ape::Value::ofEnum(i, n);
}

// A changed default in a brain has to be changed here too, and other tests depend on these numbers
// for their timing and distances. followState starts as Moving in a new instance, although a guard
// with nobody near is Idle after its first frame. The list entries state lengths: one attack
// animation and three attack voices.
INSTANTIATE_TEST_SUITE_P(
    Brains, Defaults,
    ::testing::Values(
        DefaultCase{"AIsetC", "approachDistance", F(2)}, DefaultCase{"AIsetC", "detectRange", F(15)},
        DefaultCase{"AIsetC", "lostSight", F(100)}, DefaultCase{"AIsetC", "speed", F(4)},
        DefaultCase{"AIsetC", "useKinemo", B(false)}, DefaultCase{"AIsetC", "constantAxis", B(false)},
        DefaultCase{"AIsetC", "flinch", B(false)}, DefaultCase{"AIsetC", "fleeModeOn", B(false)},
        DefaultCase{"AIsetC", "stability", B(false)}, DefaultCase{"AIsetC", "freeze", B(false)},
        DefaultCase{"AIsetC", "attackCast", F(0.3f)}, DefaultCase{"AIsetC", "attackDelay", F(0.5f)},
        DefaultCase{"AIsetC", "followState", E(0, "Moving")}, DefaultCase{"AIsetC", "cancelAttack", B(false)},
        DefaultCase{"AIfriendC", "searchEnemy", B(true)}, DefaultCase{"AIfriendC", "useKinemo", B(false)},
        DefaultCase{"AIfriendC", "approachDistance", F(3)}, DefaultCase{"AIfriendC", "detectRange", F(15)},
        DefaultCase{"AIfriendC", "lostSight", F(100)}, DefaultCase{"AIfriendC", "speed", F(4)},
        DefaultCase{"AIfriendC", "minMasterDistance", F(5)},
        DefaultCase{"AIfriendC", "maxMasterDistance", F(18)},
        DefaultCase{"AIfriendC", "attackAnimation", list(1)}, DefaultCase{"AIfriendC", "stability", B(false)},
        DefaultCase{"AIfriendC", "freeze", B(false)}, DefaultCase{"AIfriendC", "allowFollowing", B(true)},
        DefaultCase{"AIfriendC", "allowAttack", B(true)}, DefaultCase{"AIfriendC", "attackCast", F(0.5f)},
        DefaultCase{"AIfriendC", "attackDelay", F(1)},
        DefaultCase{"AIfriendC", "continueAttackDelay", F(0.8f)},
        DefaultCase{"AIfriendC", "attackType", E(0, "Immobile")},
        DefaultCase{"AIfriendC", "attackVoice", list(3)}));

// Checks only that these fields can be found by name; their values are not compared.
TEST(Registry, ReferenceFieldsAndMethodsByName) {
    for (const char* name :
         {"mainModel", "followTarget", "animator", "attackTemplate", "attackPoint", "movingAnimation",
          "idleAnimation", "attackAnimation", "hurtAnimation", "attackVoice", "hurtVoice"})
        EXPECT_NE(ape::TypeInfo::find("AIsetC")->field(name), nullptr) << name;
    for (const char* name :
         {"masterList", "master", "mainModel", "animator", "followTarget", "movingAnimation", "idleAnimation",
          "hurtAnimation", "attackTemplate", "attackPoint", "hurtVoice"})
        EXPECT_NE(ape::TypeInfo::find("AIfriendC")->field(name), nullptr) << name;
    // findMethod is given the arguments as well as the name, so Flinch must be registered in a
    // form that accepts one vector. hasMethod asks for the name alone.
    ape::Value dir = ape::Value::of(ape::Vec3(0, 0, 1));
    EXPECT_NE(ape::TypeInfo::find("AIsetC")->findMethod("Flinch", std::span(&dir, 1)), nullptr);
    EXPECT_NE(ape::TypeInfo::find("AIfriendC")->findMethod("Flinch", std::span(&dir, 1)), nullptr);
    EXPECT_TRUE(ape::TypeInfo::find("AIsetC")->hasMethod("ActivateSkill"));
    EXPECT_TRUE(ape::TypeInfo::find("AIsetC")->hasMethod("FindClosest"));
    EXPECT_TRUE(ape::TypeInfo::find("AIsetC")->hasMethod("enemyRunAway"));
}

// The vectors are compared element by element, so adding, removing or reordering an enumerator
// fails here just as renaming one does. The first entry is the one the Defaults cases expect with
// the number 0.
TEST(Registry, EnumerationsByName) {
    EXPECT_EQ(ape::EnumNames<game::AIsetC::AIState>::names(),
              (std::vector<std::string>{"Moving", "Pausing", "Idle", "Patrol"}));
    EXPECT_EQ(ape::EnumNames<game::AIfriendC::AIStatef>::names(),
              (std::vector<std::string>{"Moving", "Pausing", "Escape", "Idle", "FollowMaster"}));
    EXPECT_EQ(ape::EnumNames<game::AIfriendC::AIatkType>::names(),
              (std::vector<std::string>{"Immobile", "MeleeDash"}));
}

} // namespace
