// The animation driver: movement, airborne and hurt parameters, what casting and flinching leave
// alone, and the one-call state operations.
#include "player_fixture.hpp"

using namespace ape;

namespace {

// Uses the plane body rather than physics, so a test can take the ground away by clearing a flag.
class Driver : public playertest::Player {
  protected:
    void SetUp() override {
        Player::SetUp();
        build();
        // Gives the behaviours their first frames before a test looks at them or changes the
        // input.
        frames(2);
    }
};

// The fixture never assigns these driver fields, so the pointers compared here were found by the
// driver itself.
TEST_F(Driver, CreationBindsTheModelsStateMachineAndSwitchesTheAttackComponentToIt) {
    EXPECT_EQ(driver->player.get(), player);
    EXPECT_EQ(driver->mainModel.get(), model);
    EXPECT_EQ(driver->animator.get(), animator);
    EXPECT_EQ(driver->controller.get(), motor);
    EXPECT_TRUE(attack->useKinemo);
}

TEST_F(Driver, OnTheGroundTheAxesFeedTheMoveParameters) {
    in().setAxis("Horizontal", -0.5f);
    in().setAxis("Vertical", 0.75f);
    frames(1);
    EXPECT_FLOAT_EQ(animator->getFloat("horizontal"), -0.5f);
    EXPECT_FLOAT_EQ(animator->getFloat("vertical"), 0.75f);
    EXPECT_FALSE(animator->getBool("jump"));
}

// Vertical goes 1, then -1 in the air, then stays -1. The parameter must hold 1 until landing and
// only then take the -1.
TEST_F(Driver, AirborneRaisesTheJumpFlagUntilTheApeLandsAndFreezesTheMoveParameters) {
    in().setAxis("Vertical", 1);
    frames(1);
    ground->hasGround = false;
    // The height matters as well as the missing ground: when the ground returns, the player still
    // has to fall to it instead of being put back on it at once.
    player->transform.setPosition({0, 20, 0});
    frames(3);
    EXPECT_TRUE(animator->getBool("jump"));
    EXPECT_TRUE(driver->jumping);
    in().setAxis("Vertical", -1);
    frames(3);
    EXPECT_FLOAT_EQ(animator->getFloat("vertical"), 1.0f); // not fed while airborne
    ground->hasGround = true;
    // A fall of 20 units at gravity 10 takes about 2 s and just reaches the fall limit of 20, so 3
    // s leaves time to land and for the new axis value to be fed.
    runFor(3.0);
    EXPECT_FALSE(animator->getBool("jump"));
    EXPECT_FALSE(driver->jumping);
    EXPECT_FLOAT_EQ(animator->getFloat("vertical"), -1.0f);
}

// The player is airborne with a changed axis throughout, so both parameters have a reason to
// change and only the cast or the flinch holds them back.
TEST_F(Driver, CastingOrFlinchingLeavesMovementAndJumpAloneAndHurtMirrorsTheFlinch) {
    in().setAxis("Vertical", 0.5f);
    frames(1);
    attack->isCasting = true;
    in().setAxis("Vertical", 1);
    ground->hasGround = false;
    player->transform.setPosition({0, 20, 0});
    frames(3);
    EXPECT_TRUE(driver->attacking);
    EXPECT_FLOAT_EQ(animator->getFloat("vertical"), 0.5f);
    EXPECT_FALSE(animator->getBool("jump"));
    EXPECT_FALSE(animator->getBool("hurt"));

    // The flinch takes over from the cast with no frame in between, so the jump flag gets no
    // chance to rise before it is checked.
    attack->isCasting = false;
    attack->flinch = true;
    frames(1);
    EXPECT_TRUE(driver->flinch);
    EXPECT_TRUE(animator->getBool("hurt"));
    EXPECT_FALSE(animator->getBool("jump"));
    attack->flinch = false;
    frames(1);
    EXPECT_FALSE(animator->getBool("hurt"));
    // With neither active, the next frame catches up with the airborne state.
    EXPECT_TRUE(animator->getBool("jump"));
}

TEST_F(Driver, OneCallOperationsPlayTheirStatesFromTheStart) {
    struct Case {
        std::function<void()> call;
        const char* state;
    } cases[] = {
        {[&] { driver->PlayPickUpAnim(); }, "pickup"}, {[&] { driver->PlayEatAnim(); }, "eat"},
        {[&] { driver->PlaySleepAnim(); }, "sleep"},   {[&] { driver->PlayWakeAnim(); }, "wake"},
        {[&] { driver->PlayDrinkAnim(); }, "drink"},   {[&] { driver->PlayAnim("Combo2"); }, "Combo2"},
    };
    for (auto& c : cases) {
        c.call();
        EXPECT_EQ(animator->currentStateName(), c.state);
        EXPECT_EQ(animator->stateTime(), 0.0f);
        // Moves the state's clock off zero, so that the zero read after the next call comes from
        // that call.
        frames(3);
    }
    // Raised by hand, since a grounded driver keeps it down. AttackAnimation has to clear it
    // itself, as no frame runs before the check.
    animator->setBool("jump", true);
    driver->AttackAnimation("Combo1");
    EXPECT_FALSE(animator->getBool("jump"));
    EXPECT_EQ(animator->currentStateName(), "Combo1");
    driver->SetWeaponType(2, "idle");
    EXPECT_EQ(animator->getInt("weaponType"), 2);
    EXPECT_EQ(animator->currentStateName(), "idle");
}

// Goes through the object instead of the driver pointer, which tests the registered names and the
// passing of an argument wrapped in a Value.
TEST_F(Driver, TheOperationsAreCallableByNameAsOtherSubsystemsDo) {
    Value arg = Value::of(std::string("eat"));
    EXPECT_EQ(player->sendMessage("PlayAnim", arg), 1);
    EXPECT_EQ(animator->currentStateName(), "eat");
    EXPECT_EQ(player->sendMessage("PlayDrinkAnim"), 1);
    EXPECT_EQ(animator->currentStateName(), "drink");
}

} // namespace
