// The draft of the player's part of "MainScene" loads without errors, and plays: walking with the
// axes covers about 6 units a second, a food pick-up in quest 3 reports "Apple", touching
// "Destination" reports it reached, and sleeping hides the HUD and pauses hunger for 13 seconds.
#include "player_fixture.hpp"

#include "platform/physics/physics.hpp"
#include "platform/scene/scene_file.hpp"
#include "platform/store/settings_store.hpp"

#include <filesystem>

using namespace ape;
using playertest::callsTo;

namespace {

const std::filesystem::path kSource(APE_SOURCE_DIR);

class Draft : public playertest::World {
  protected:
    GameObject* player = nullptr;
    game::PlayerInputControllerC* controller = nullptr;
    game::NewHealthBarC* meters = nullptr;

    void SetUp() override {
        // The log lives outside the world, so calls left by an earlier test would otherwise be
        // counted here.
        playertest::calls().clear();
        PhysicsWorld::of(world);
        // The mission manager's object, with stand-ins for what the player reports to.
        GameObject& hub = inactive("GameManager");
        hub.add<playertest::QuestManager>();
        hub.add<game::dogsactive>();
        hub.add<playertest::SoundContainer>();
        hub.setActive(true);

        SceneLoader loader(world);
        std::vector<std::string> errors;
        EXPECT_TRUE(
            loader.loadTemplateFiles({kSource / "game/status/content-drafts/status_templates.json"}, errors));
        SceneData data;
        EXPECT_TRUE(
            loader.loadSceneFile(kSource / "game/player/content-drafts/MainScene.player.json", data, errors));
        EXPECT_TRUE(loader.validate(data, errors));
        SceneLoader::instantiate(world, data, errors);
        // The loading steps share one error list, and each entry is reported as its own failure,
        // so one run shows all the problems.
        for (auto& e : errors)
            ADD_FAILURE() << e;
        player = world.findPath("/Player");
        ASSERT_NE(player, nullptr);
        controller = player->get<game::PlayerInputControllerC>();
        meters = player->get<game::NewHealthBarC>();
        ASSERT_TRUE(controller && meters);
        // Gives the ape time to settle on the ground, which the wiring test checks.
        runFor(0.5);
    }
    void moveTo(const std::string& path) {
        GameObject* o = world.findPath(path);
        // A failed ASSERT here leaves only this helper. The calling test goes on with the ape
        // where it was.
        ASSERT_NE(o, nullptr) << path;
        Vec3 p = o->transform.position();
        player->transform.setPosition({p.x, 0.05f, p.z});
    }
};

TEST_F(Draft, ThePlayerIsWiredAsTheSceneExpects) {
    EXPECT_EQ(player->tag, "Player");
    EXPECT_TRUE(controller->useKinemo);
    EXPECT_TRUE(controller->maleSleepPos && controller->femaleSleepPos);
    EXPECT_FALSE(player->get<game::AttackTriggerC>()->freeze);
    EXPECT_EQ(player->get<game::PlayerKinemoAnimationC>()->animator.get(),
              world.findPath("/Player/Ape0")->get<Animator>());
    EXPECT_TRUE(player->get<game::CharacterMotorC>()->isGrounded());
}

TEST_F(Draft, WalkingWithTheAxesMovesTheApeAboutSixUnitsASecond) {
    world.input().setAxis("Vertical", 1);
    // The run-up is left out of the measurement, so the average over the next two seconds is not
    // lowered by the start.
    runFor(0.5);
    Vec3 a = player->transform.position();
    runFor(2.0);
    Vec3 b = player->transform.position();
    EXPECT_NEAR(glm::length(Vec3(b.x - a.x, 0, b.z - a.z)) / 2.0f, 6.0f, 0.3f);
}

TEST_F(Draft, AFoodPickUpInQuestThreeReportsApple) {
    world.store().setInt("Quest", 3);
    // Lowered so that the gain has room to show: the meter must pass 55, at least 15 more, even if
    // hunger drains meanwhile.
    meters->hunger = 40;
    moveTo("/Banana");
    runFor(1.0);
    EXPECT_EQ(callsTo("QuestManager.consumed"), std::vector<std::string>{"QuestManager.consumed(Apple)"});
    EXPECT_EQ(world.findPath("/Player/Ape0")->get<Animator>()->currentStateName(), "Eating");
    // The report comes at the start of the meal. The banana itself is gone only after the eating
    // has had its time.
    runFor(2.5);
    EXPECT_EQ(world.findPath("/Banana"), nullptr);
    EXPECT_GT(meters->hunger, 55.0f);
}

TEST_F(Draft, TouchingDestinationReportsItReached) {
    moveTo("/Destination");
    runFor(0.3);
    EXPECT_EQ(callsTo("QuestManager.reached"), std::vector<std::string>{"QuestManager.reached(Destination)"});
    EXPECT_FALSE(world.findPath("/Destination")->activeSelf());
}

TEST_F(Draft, SleepingHidesTheHudAndPausesHungerForThirteenSeconds) {
    // The home pop-up offers sleep at the home.
    moveTo("/Home");
    // Stands the ape off from the home, so the glide to the sleep spot has a distance to cover.
    player->transform.translate({0, 0, -4});
    runFor(0.2);
    double t0 = world.time().time;
    controller->Sleep();
    // The times are measured from the call to Sleep: hidden by 2 seconds and back at 15, which
    // makes the 13. Each check stands 0.05 seconds, three frames, to one side of the change.
    runUntil(t0 + 2.05);
    EXPECT_EQ(callsTo("QuestManager"), std::vector<std::string>{"QuestManager.hideGUI"});
    EXPECT_FALSE(meters->allowHunger);
    float hunger = meters->hunger;
    runUntil(t0 + 14.95);
    // Exact equality, since even a slow drain over these 13 seconds would show.
    EXPECT_EQ(meters->hunger, hunger);
    EXPECT_EQ(callsTo("QuestManager").size(), 1u);
    runUntil(t0 + 15.05);
    EXPECT_TRUE(meters->allowHunger);
    EXPECT_EQ(callsTo("QuestManager"),
              (std::vector<std::string>{"QuestManager.hideGUI", "QuestManager.showGUI"}));
    // The glide brought the ape to its sleep spot in the home.
    Vec3 spot = world.findPath("/Home/MALE")->transform.position();
    EXPECT_LT(glm::length(
                  Vec3(player->transform.position().x - spot.x, 0, player->transform.position().z - spot.z)),
              0.3f);
}

} // namespace
