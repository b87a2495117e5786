// The defaults scene files see: every tuning value of the player's behaviours, read through the
// type registry by the names the scene files use.
#include "fixture.hpp"

#include "platform/core/reflect.hpp"

#include <memory>
#include <sstream>

using namespace ape;

namespace {

// "movement.gravity" reads the gravity field of the movement record.
std::optional<Value> read(const Behaviour& b, const std::string& path) {
    // Splits the path at its dots: "movement.gravity" gives the head "movement" first and the key
    // "gravity" in the loop below.
    std::stringstream parts(path);
    std::string head;
    std::getline(parts, head, '.');
    // Only the first part is a registered field of the behaviour. Later parts are looked up inside
    // the value that field yields, which is why the two steps use different lookups.
    const FieldInfo* f = b.typeInfo().field(head);
    // An unknown name comes back as an empty optional instead of failing here, so the caller can
    // report it with the type and the full path.
    if (!f) return std::nullopt;
    Value v = f->get(&b);
    std::string key;
    // Each further part goes one level deeper. A path without a dot, such as "canControl", leaves
    // nothing to read, so the loop is skipped and the whole field is returned.
    while (std::getline(parts, key, '.')) {
        const Value* inner = v.field(key);
        if (!inner) return std::nullopt;
        v = *inner;
    }
    return v;
}

// Compares text, not numbers, so a row fails when a default changes and also when the way a value
// is printed changes. When a default is changed on purpose, its row has to change with it. Scene
// files that leave the field out would otherwise get a new value unnoticed.
TEST(Defaults, EveryTuningValueAsTheSceneSeesIt) {
    struct Case {
        const char* type;
        // A plain field name, or a record and its member joined by a dot, as read() expects.
        const char* field;
        // The exact text from toString: strings keep their quotes, names such as MeleeFwd stand
        // bare, vectors use round brackets and lists square ones. A float has to be written the
        // way it prints, "6" and not "6.0".
        const char* value;
    } cases[] = {
        {"CharacterMotorC", "canControl", "true"},
        {"CharacterMotorC", "movement.maxForwardSpeed", "6"},
        {"CharacterMotorC", "movement.maxSidewaysSpeed", "6"},
        {"CharacterMotorC", "movement.maxBackwardsSpeed", "6"},
        {"CharacterMotorC", "movement.maxGroundAcceleration", "30"},
        {"CharacterMotorC", "movement.maxAirAcceleration", "20"},
        {"CharacterMotorC", "movement.gravity", "10"},
        {"CharacterMotorC", "movement.maxFallSpeed", "20"},
        {"CharacterMotorC", "movement.slopeSpeedMultiplier",
         "[{time: -90, value: 1},{time: 0, value: 1},{time: 90, value: 0}]"},
        {"CharacterMotorC", "jumping.enabled", "true"},
        {"CharacterMotorC", "jumping.baseHeight", "1"},
        {"CharacterMotorC", "jumping.extraHeight", "4.1"},
        {"CharacterMotorC", "jumping.perpAmount", "0"},
        {"CharacterMotorC", "jumping.steepPerpAmount", "0.5"},
        {"CharacterMotorC", "sliding.enabled", "true"},
        {"CharacterMotorC", "sliding.slidingSpeed", "15"},
        {"CharacterMotorC", "sliding.sidewaysControl", "1"},
        {"CharacterMotorC", "sliding.speedControl", "0.4"},
        {"PlayerInputControllerC", "canSprint", "true"},
        {"PlayerInputControllerC", "sprint", "false"},
        {"PlayerInputControllerC", "sprintSpeed", "12"},
        {"PlayerInputControllerC", "walkSpeed", "6"},
        {"PlayerInputControllerC", "useStamina", "0.04"},
        {"PlayerInputControllerC", "maxStamina", "1"},
        {"PlayerInputControllerC", "stamina", "1"},
        {"PlayerInputControllerC", "alwJump", "false"},
        {"PlayerInputControllerC", "RotationSpeed", "1"},
        {"PlayerInputControllerC", "rotating", "false"},
        {"PlayerInputControllerC", "useKinemo", "true"},
        {"PlayerInputControllerC", "moveSleep", "false"},
        {"PlayerInputControllerC", "tutorial", "true"},
        {"PlayerInputControllerC", "tutorialprogress", "0"},
        {"PlayerKinemoAnimationC", "moveHorizontalState", "\"horizontal\""},
        {"PlayerKinemoAnimationC", "moveVerticalState", "\"vertical\""},
        {"PlayerKinemoAnimationC", "jumpState", "\"jump\""},
        {"PlayerKinemoAnimationC", "hurtState", "\"hurt\""},
        {"AttackTriggerC", "allowFlinch", "true"},
        {"AttackTriggerC", "aimIconSize", "40"},
        {"AttackTriggerC", "knock", "(0,0,0)"},
        {"AttackTriggerC", "attackSpeed", "0.15"},
        {"AttackTriggerC", "atkDelay1", "0.1"},
        {"AttackTriggerC", "skillDelay", "0.3"},
        {"AttackTriggerC", "skillIconSize", "80"},
        {"AttackTriggerC", "manaCost", "[0,0,0]"},
        {"AttackTriggerC", "whileAttack", "MeleeFwd"},
        {"PickUpItemType", "itemType", "Weapon"},
        {"ItemEntity", "status", "\"No\""},
        {"ItemEntity", "description", "\"null\""},
        {"TPSCameraC", "angularSpeed", "50"},
        {"TPSCameraC", "minY", "-30"},
        {"TPSCameraC", "maxY", "30"},
        {"TPSCameraC", "minX", "-30"},
        {"TPSCameraC", "maxX", "30"},
        {"TPSCameraC", "lockOn", "false"},
        {"TPSCamera", "XSpeed", "1"},
        {"TPSCamera", "YSpeed", "1"},
        {"TPSCamera", "enableYAxis", "false"},
        {"VehicleCamera", "smooth", "0.3"},
        {"VehicleCamera", "distance", "5"},
        {"VehicleCamera", "height", "1"},
        {"VehicleCamera", "Angle", "20"},
        {"VehicleCamera", "cameraCollision", "false"},
        {"VehicleCamera", "minDistance", "1"},
        {"VehicleCamera", "lerpSpeed", "3"},
        {"VehicleCamera", "lineOfSightMask", "0"},
        {"VehicleCamera", "Switch", "0"},
        {"CameraCode", "MoveForward", "false"},
        {"CameraCode", "Speed", "10"},
    };
    for (const Case& c : cases) {
        const TypeInfo* t = TypeInfo::find(c.type);
        // The lookups are asserted because the lines after them use the result. The first type
        // that is missing therefore ends the test, and the rows below it are not checked in that
        // run.
        ASSERT_NE(t, nullptr) << c.type;
        ASSERT_TRUE(t->create) << c.type;
        // A new instance for each row, used without putting it on an object or running a frame.
        // What is read is what construction leaves, before any start-up code or scene data could
        // alter it.
        std::unique_ptr<Behaviour> b = t->create();
        auto v = read(*b, c.field);
        ASSERT_TRUE(v) << c.type << "." << c.field << " is not registered";
        // A wrong value does not stop the loop, so one run lists all the differing rows up to the
        // first failed assertion.
        EXPECT_EQ(v->toString(), c.value) << c.type << "." << c.field;
    }
}

// Callers that send a message by name get no help from the compiler when a method is renamed or
// its registration dropped, so this table holds the names in place. It checks presence only:
// arguments and effects are not covered here.
TEST(Defaults, TheOperationsOthersCallByNameAreRegistered) {
    struct Case {
        const char* type;
        const char* method;
    } cases[] = {
        {"PlayerInputControllerC", "Sleep"},
        {"PlayerInputControllerC", "enableFpsCam"},
        {"PlayerInputControllerC", "disableFpsCam"},
        {"PlayerInputControllerC", "rotateTowards"},
        {"PlayerKinemoAnimationC", "PlayAnim"},
        {"PlayerKinemoAnimationC", "AttackAnimation"},
        {"PlayerKinemoAnimationC", "PlayPickUpAnim"},
        {"PlayerKinemoAnimationC", "PlayEatAnim"},
        {"PlayerKinemoAnimationC", "PlaySleepAnim"},
        {"PlayerKinemoAnimationC", "PlayWakeAnim"},
        {"PlayerKinemoAnimationC", "PlayDrinkAnim"},
        {"PlayerKinemoAnimationC", "SetWeaponType"},
        {"AttackTriggerC", "Flinch"},
        {"AttackTriggerC", "changeWeaponMode"},
        {"AttackTriggerC", "gunMode"},
        {"AttackTriggerC", "meleeMode"},
        {"AttackTriggerC", "WhileAttackSet"},
        {"AttackTriggerC", "Attack"},
        {"ItemsManager", "EnableItem"},
        {"ItemsManager", "DisableItem"},
        {"TPSCameraC", "shoot"},
        {"TPSCameraC", "melee"},
        {"TPSCameraC", "shootMode"},
        {"TPSCamera", "shootMode"},
        {"VehicleCamera", "CamSwitch"},
    };
    for (const Case& c : cases) {
        const TypeInfo* t = TypeInfo::find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        // Asked of the type record alone, so no instance is needed. A missing method is reported
        // and the loop goes on to the next row.
        EXPECT_TRUE(t->hasMethod(c.method)) << c.type << "." << c.method;
    }
}

} // namespace
