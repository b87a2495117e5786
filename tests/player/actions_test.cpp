// Trigger contacts, picking up every kind of item, eating, and sleeping.
#include "player_fixture.hpp"

#include "game/common/process_wide.hpp"
#include "game/npc/ai_friend_c.hpp"
#include "game/player/items.hpp"
#include "game/status/weapon_switch.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"

using namespace ape;
using game::ItemType;
using playertest::calls;
using playertest::callsTo;

namespace {

// Fixture for contacts handed straight to controller->triggerEnter and triggerExit, with no
// physics overlap needed. The calls that reach the other components are recorded in calls() as
// text with their time, and the tests compare that record, the joystick's state and the animator's
// state.
class Actions : public playertest::Player {
  protected:
    void SetUp() override {
        Player::SetUp();
        build();
        // Lets the start-up calls happen before the record is cleared; otherwise they would turn
        // up in the expected lists.
        frames(2);
        calls().clear();
    }
    // The tag makes the controller treat the object as a pick-up, and the added component tells it
    // which kind. The default place is two units along z from the origin.
    GameObject& pickUp(const std::string& name, ItemType type, int id = 0, Vec3 at = {0, 0, 2}) {
        GameObject& o = thing(name, "PickUp", at);
        auto& p = o.add<game::PickUpItemType>();
        p.itemType = type;
        p.itemID = id;
        return o;
    }
    // Seconds from now at which each call with this prefix came.
    std::vector<double> timesOf(const std::string& prefix, double since) {
        // rfind with start 0 can match just at the beginning, so this is a prefix test and not a
        // search through the text.
        std::vector<double> out;
        for (auto& c : calls())
            if (c.what.rfind(prefix, 0) == 0) out.push_back(c.time - since);
        return out;
    }
};

TEST_F(Actions, EnterAndExitRulesReachTheirReceivers) {
    GameObject& car = thing("Car", "Vehicle");
    GameObject& bike = thing("Bike1", "Bike");
    GameObject& door = thing("Door", "Interact");
    GameObject& area = thing("Zone2", "Area");
    area.add<playertest::EnableAreaC>();
    for (GameObject* o : {&car, &bike, &door, &area})
        controller->triggerEnter(*o);
    // Leaves in another order than it entered, so the expected list also shows that calls follow
    // the contacts and not a fixed order of rules.
    for (GameObject* o : {&area, &door, &car, &bike})
        controller->triggerExit(*o);
    std::vector<std::string> expected = {"DrivingManager.OnTriggerVehicle(Car,true)",
                                         "DrivingManager.OnTriggerVehicle(Bike1,true)",
                                         "Interactable.OnInteractActivate(Door,Hub)",
                                         "EnableAreaC.EnableArea(Zone2,1)",
                                         "EnableAreaC.EnableArea(Zone2,0)",
                                         "Interactable.OnInteractDeactivate",
                                         "DrivingManager.OnTriggerVehicle(Car,false)",
                                         "DrivingManager.OnTriggerVehicle(Bike1,false)"};
    std::vector<std::string> got;
    for (auto& c : calls())
        got.push_back(c.what);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(car.activeSelf());
}

TEST_F(Actions, NavPointsVanish) {
    GameObject& nav = thing("Nav", "NavPoint");
    // Taken while the object still exists: the Ref turns false once it is destroyed, whereas the
    // plain reference must not be used after that.
    Ref<GameObject> ref = nav.ref();
    controller->triggerEnter(nav);
    // Switched off within the contact itself, then gone by the next frame.
    EXPECT_FALSE(nav.activeSelf());
    frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(Actions, DestinationIsMatchedByNameAndReportedReached) {
    GameObject& dest = thing("Destination");
    controller->triggerEnter(dest);
    EXPECT_FALSE(dest.activeSelf());
    EXPECT_EQ(callsTo("QuestManager"), std::vector<std::string>{"QuestManager.reached(Destination)"});
    EXPECT_EQ(callsTo("SoundContainer").size(), 1u);
    // The reverse case, with the right tag and another name: it must stay active and add no second
    // report.
    GameObject& tagged = thing("Elsewhere", "Destination");
    controller->triggerEnter(tagged);
    EXPECT_TRUE(tagged.activeSelf());
    EXPECT_EQ(callsTo("QuestManager").size(), 1u);
}

TEST_F(Actions, FoodTaggedObjectsAreEatenByContactAlone) {
    GameObject& apple = thing("Apple", "Food");
    Ref<GameObject> ref = apple.ref();
    controller->triggerEnter(apple);
    EXPECT_EQ(callsTo("CollectionQuest"), std::vector<std::string>{"CollectionQuest.gotOne(Apple)"});
    // Reports the fixed word Food, not the object's name, unlike the food pick-ups below, which
    // report Apple or Meat.
    EXPECT_EQ(callsTo("QuestManager"), std::vector<std::string>{"QuestManager.consumed(Food)"});
    EXPECT_EQ(stick(), "untouched");
    EXPECT_NE(animator->currentStateName(), "pickup");
    frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(Actions, APickUpNamedDestinationFiresBothRules) {
    GameObject& o = pickUp("Destination", ItemType::Water);
    controller->triggerEnter(o);
    EXPECT_FALSE(o.activeSelf());
    // Water sends no report of its own, so this single entry comes from the destination rule,
    // while the stopped joystick below comes from the pick-up rule.
    EXPECT_EQ(callsTo("QuestManager"), std::vector<std::string>{"QuestManager.reached(Destination)"});
    EXPECT_EQ(stick(), "stopped");
    EXPECT_TRUE(joystick->activeSelf()); // stopped, not hidden
    runFor(1.0);
    EXPECT_TRUE(named("Destination").empty());
}

TEST_F(Actions, APickUpVanishesTurnsTheApeAndStopsTheJoystick) {
    // The item lies three units up, but the turn ignores height. Aimed straight at (4, 3, 0) from
    // the origin, forward would be (0.8, 0.6, 0) instead of (1, 0, 0).
    GameObject& o = pickUp("Stone", ItemType::Water, 0, {4, 3, 0});
    controller->triggerEnter(o);
    EXPECT_FALSE(o.activeSelf());
    Vec3 f = player->transform.forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
    EXPECT_EQ(animator->currentStateName(), "pickup");
    EXPECT_EQ(stick(), "stopped");
    EXPECT_TRUE(joystick->activeSelf()); // stopped, not hidden
}

TEST_F(Actions, EachPickUpTypeTakesItsTimeAndReportsWhatItShould) {
    // One pick-up under a given quest number. removedAt counts seconds from the contact, and
    // sounds is the number of SoundContainer calls expected by then. The same item appears under
    // several quests because the quest decides whether it is reported: a Log counts in quest 4 but
    // not in 3.
    struct Case {
        const char* name;
        ItemType type;
        int quest;
        double removedAt;
        std::vector<std::string> reports; // to the mission manager
        int sounds;
    } cases[] = {
        {"Banana", ItemType::Food, 3, 2.8, {"QuestManager.consumed(Apple)"}, 0},
        {"Banana", ItemType::Food, 12, 2.8, {"QuestManager.consumed(Apple)"}, 0},
        {"Banana", ItemType::Food, 5, 2.8, {}, 0},
        {"Meat", ItemType::Food, 1, 2.8, {"QuestManager.consumed(Meat)"}, 0}, // quest 1 runs: meat counts
        {"Log", ItemType::Wood, 4, 1.8, {"QuestManager.consumed(Log)"}, 0},
        {"Log", ItemType::Wood, 3, 1.8, {}, 0},
        {"Herb", ItemType::Ingredient, 4, 1.8, {}, 0},
        {"Bottle", ItemType::Water, 3, 0.8, {}, 0},
        {"Key", ItemType::Object, 0, 0.8, {"QuestManager.targetKilled(Key)"}, 1},
        {"Rock", ItemType::OnHand, 0, 0.8, {}, 1},
    };
    for (const Case& c : cases) {
        calls().clear();
        // The quest number is kept both in the store and on the quest component, so both are set
        // to agree.
        world.store().setInt("Quest", c.quest);
        quest->questId = c.quest;
        GameObject& o = pickUp(c.name, c.type);
        Ref<GameObject> ref = o.ref();
        double t0 = world.time().time;
        // The previous case left the joystick at "acting". Without the reset, the checks below
        // could read a state that this pick-up did not cause.
        resetStick();
        controller->triggerEnter(o);
        EXPECT_EQ(stick(), "stopped") << c.name;
        // The margin of 0.02 s is a little more than one frame at 60 a second, so removal is
        // pinned to about a frame on either side.
        runUntil(t0 + c.removedAt - 0.02);
        EXPECT_TRUE(ref) << c.name << " removed early";
        EXPECT_EQ(stick(), "stopped") << c.name << " resumed early";
        runUntil(t0 + c.removedAt + 0.02);
        EXPECT_FALSE(ref) << c.name << " not removed at " << c.removedAt;
        EXPECT_EQ(stick(), "acting") << c.name;
        EXPECT_EQ(callsTo("QuestManager"), c.reports) << c.name << " quest " << c.quest;
        EXPECT_EQ(static_cast<int>(callsTo("SoundContainer").size()), c.sounds) << c.name;
    }
}

TEST_F(Actions, EatingAFoodPickUpPlaysTheEatAnimationAndFillsHunger) {
    meters->hunger = 50;
    // Stops the normal run-down, so the change from 50 to 70 is the food's 20 and nothing else.
    meters->allowHunger = false;
    world.store().setInt("Quest", 3);
    double t0 = world.time().time;
    controller->triggerEnter(pickUp("Banana", ItemType::Food));
    // The food takes effect 0.8 s after the contact, two seconds before the pick-up is removed at
    // 2.8. The two checks stand just before and just after that moment.
    runUntil(t0 + 0.78);
    EXPECT_EQ(animator->currentStateName(), "pickup");
    EXPECT_FLOAT_EQ(meters->hunger, 50);
    runUntil(t0 + 0.82);
    EXPECT_EQ(animator->currentStateName(), "eat");
    EXPECT_FLOAT_EQ(meters->hunger, 70);
    auto at = timesOf("QuestManager.consumed(Apple)", t0);
    // ASSERT, because the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0], 0.8, 0.02);
}

TEST_F(Actions, AWeaponIsSavedAndOnlyTheMatchingHandWeaponShows) {
    auto& weapons = player->add<game::WeaponSwitch>();
    GameObject& rifle = world.createObject("Rifle", model);
    GameObject& club = world.createObject("Club", model);
    rifle.setActive(false);
    // The rifle is at index 1 while the item's ID is 4, so the weapon to show cannot be found by
    // using the ID as an index. What the pick-up and the hand weapon share is the name.
    weapons.weaponsOnHand = {&club, &rifle};
    double t0 = world.time().time;
    controller->triggerEnter(pickUp("Rifle", ItemType::Weapon, 4));
    runUntil(t0 + 0.85);
    EXPECT_EQ(world.store().getInt("SavedWeapons"), 4);
    EXPECT_TRUE(rifle.activeSelf());
    EXPECT_FALSE(club.activeSelf());
    runUntil(t0 + 1.85);
    EXPECT_TRUE(named("Rifle").size() == 1u); // the pick-up is gone, the hand weapon stays
}

TEST_F(Actions, HandHeldItemsShowOnTheSelectedModelAndRevealTheNextDestination) {
    auto& items = model->add<game::ItemsManager>();
    GameObject& book = world.createObject("BookInHand", model);
    GameObject& test = world.createObject("TestInHand", model);
    GameObject& bag = world.createObject("BagInHand", model);
    for (GameObject* o : {&book, &test, &bag})
        o->setActive(false);
    // The order matters: book, test, bag. The next test fills just the third place and still
    // expects a Bag pick-up to find it.
    items.itemsOnHand = {&book, &test, &bag};
    struct Case {
        // The item's name decides which object appears; Book1 shows the book although the hand
        // object is called BookInHand.
        const char* name;
        GameObject* shown;
    } cases[] = {{"Bag", &bag}, {"Book1", &book}, {"Test", &test}};
    for (const Case& c : cases) {
        calls().clear();
        controller->triggerEnter(pickUp(c.name, ItemType::OnHand));
        // Just past the 0.8 s at which a pick-up takes effect.
        runFor(0.85);
        EXPECT_TRUE(c.shown->activeSelf()) << c.name;
        EXPECT_EQ(callsTo("PointsAndDestinations"),
                  std::vector<std::string>{std::string("PointsAndDestinations.showNext(") + c.name + ")"});
        EXPECT_EQ(callsTo("SoundContainer").size(), 1u);
    }
}

TEST_F(Actions, TheHandHeldItemGoesToTheModelChosenInTheStore) {
    GameObject& second = world.createObject("Model2", player);
    auto& items = second.add<game::ItemsManager>();
    GameObject& bag = world.createObject("BagInHand", &second);
    bag.setActive(false);
    // The empty places keep the bag at index 2, and they must be tolerated as null.
    items.itemsOnHand = {nullptr, nullptr, &bag};
    selector->squad1Models = {model, &second};
    // The count picks the model by index, here the second entry of squad1Models. It belongs to the
    // whole process and not to this world, so it is reset below before later tests can see it.
    game::process::gameplay.count = 1;
    controller->triggerEnter(pickUp("Bag", ItemType::OnHand));
    runFor(0.85);
    game::process::resetAll();
    EXPECT_TRUE(bag.activeSelf());
}

TEST_F(Actions, TheRiflePickUpOpensTheInteractPanelAndTogglesAimBeforeTheAnimation) {
    GameObject& panel = thing("PanelInteract");
    panel.setActive(false);
    quest->panelInteract = &panel;
    controller->triggerEnter(pickUp("Rifle(Clone)", ItemType::Weapon, 1));
    // No frame has run since the contact, so the panel, the aim mode and the animation all have to
    // be set within triggerEnter itself.
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(attack->zooming);
    EXPECT_EQ(animator->currentStateName(), "pickup");
}

TEST_F(Actions, WithoutTheStateMachineAPickUpOnlyVanishes) {
    controller->useKinemo = false;
    GameObject& o = pickUp("Log", ItemType::Wood);
    Ref<GameObject> ref = o.ref();
    controller->triggerEnter(o);
    // Longer than the slowest pick-up, which is removed after 2.8 s, so a removal that was merely
    // late would be caught.
    runFor(3.0);
    EXPECT_TRUE(ref);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(stick(), "untouched");
}

TEST_F(Actions, APickUpWithoutItsTypeIsNamedInTheLogAndStillRemoved) {
    // Must exist before the contact, so that it is there to catch the message.
    LogCapture log;
    // Carries the tag but no PickUpItemType. It is expected to run the short course: joystick
    // stopped, object removed by 0.85 s, joystick released.
    GameObject& o = thing("Mystery", "PickUp");
    Ref<GameObject> ref = o.ref();
    controller->triggerEnter(o);
    EXPECT_EQ(stick(), "stopped");
    runFor(0.85);
    EXPECT_TRUE(log.contains("pick-up Mystery carries no PickUpItemType"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(stick(), "acting");
}

TEST_F(Actions, TwoPickUpsInQuickSuccessionRunSideBySide) {
    double t0 = world.time().time;
    GameObject& a = pickUp("Log", ItemType::Wood);
    GameObject& b = pickUp("Bottle", ItemType::Water);
    Ref<GameObject> ra = a.ref(), rb = b.ref();
    // Each pick-up stops the joystick and resumes it when it ends: two stops, two resumes.
    controller->triggerEnter(a);
    EXPECT_EQ(stick(), "stopped");
    resetStick();
    runUntil(t0 + 0.3);
    controller->triggerEnter(b);
    EXPECT_EQ(stick(), "stopped");
    resetStick();
    // The bottle started at 0.3 and ends at 0.3 + 0.8 = 1.1, while the log runs until 1.8. The
    // joystick is released at 1.1 although the log's pick-up is still going on.
    runUntil(t0 + 1.15);
    EXPECT_TRUE(ra);
    EXPECT_FALSE(rb);
    EXPECT_EQ(stick(), "acting");
    // Clears the bottle's release, so the last check can pass just through the log's own.
    resetStick();
    runUntil(t0 + 1.85);
    EXPECT_FALSE(ra);
    EXPECT_EQ(stick(), "acting");
}

// Builds a home with two sleeping spots and a mate whose model has its own animator, then drives
// the sleep routine through controller->Sleep(). The tests follow its stages by time: the glide up
// to 2 s, sleep, waking at 12 s and the end at 15 s.
class Sleeping : public playertest::Player {
  protected:
    GameObject* home = nullptr;
    GameObject* mate = nullptr;
    GameObject* mateModel = nullptr;
    ape::Animator* mateAnimator = nullptr;
    void SetUp() override {
        Player::SetUp();
        build([&] {
            home = &world.createObject("Home");
            home->transform.setPosition({0, 0, 10});
            // The spots are children of the home at z 10, so in world terms they lie at (1, 0, 10)
            // for the ape and (-1, 0, 10) for the mate.
            world.createObject("MALE", home).transform.localPosition = {1, 0, 0};
            world.createObject("FEMALE", home).transform.localPosition = {-1, 0, 0};
            controller->home = home;
            mate = &world.createObject("Mate");
            mate->transform.setPosition({-5, 0, 0});
            mateModel = &world.createObject("MateModel", mate);
            mateAnimator = &playertest::addAnimator(*mateModel);
            // The mate's real brain, held still: only its model is read.
            auto& brain = mate->add<game::AIfriendC>();
            brain.mainModel = mateModel;
            brain.setEnabled(false);
            controller->mate = mate;
        });
        frames(2);
        calls().clear();
    }
};

TEST_F(Sleeping, TheRoutineGlidesSleepsFor13SecondsWithoutHudOrHungerAndWakes) {
    double t0 = world.time().time;
    controller->Sleep();
    EXPECT_TRUE(controller->moveSleep);
    frames(1);
    // A tenth of a unit a frame toward the spots, whatever the frame time.
    Vec3 p = player->transform.position();
    EXPECT_NEAR(glm::length(p - Vec3(0, 0, 0)), 0.1f, 0.02f);
    // The checks come in pairs 0.02 s before and after a change, which fixes the moment of the
    // change to about a frame.
    runUntil(t0 + 1.98);
    EXPECT_TRUE(controller->moveSleep);
    EXPECT_TRUE(meters->allowHunger);
    runUntil(t0 + 2.02);
    EXPECT_FALSE(controller->moveSleep);
    EXPECT_EQ(animator->currentStateName(), "sleep");
    EXPECT_EQ(mateAnimator->currentStateName(), "S_Going_asleep");
    EXPECT_FALSE(meters->allowHunger);
    EXPECT_EQ(callsTo("QuestManager"), std::vector<std::string>{"QuestManager.hideGUI"});
    // Read once the run-down is off and compared for exact equality just before the end, so even a
    // tiny loss of hunger in between fails.
    float hunger = meters->hunger;
    runUntil(t0 + 12.02);
    EXPECT_EQ(animator->currentStateName(), "wake");
    EXPECT_EQ(mateAnimator->currentStateName(), "S_Waking_up");
    EXPECT_FALSE(meters->allowHunger);
    runUntil(t0 + 14.98);
    EXPECT_EQ(meters->hunger, hunger); // no run-down while asleep
    // Still just the hideGUI call: the HUD stays hidden through the three seconds of waking up.
    EXPECT_EQ(callsTo("QuestManager").size(), 1u);
    runUntil(t0 + 15.02);
    EXPECT_TRUE(meters->allowHunger);
    EXPECT_EQ(callsTo("QuestManager"),
              (std::vector<std::string>{"QuestManager.hideGUI", "QuestManager.showGUI"}));
    EXPECT_FALSE(controller->sleeping());
}

TEST_F(Sleeping, TheGlideReachesTheSpotsAndStops) {
    ground->hasGround = false; // nothing pulls the ape off its spot meanwhile
    motor->setEnabled(false);
    controller->Sleep();
    // The ape has about 10.05 units to go and the mate, from x -5, about 10.77. At 0.1 a frame
    // that is 101 and 108 frames, or 1.8 s at most, so both arrive before the glide ends at 2 s.
    runFor(1.9);
    EXPECT_NEAR(glm::length(player->transform.position() - Vec3(1, 0, 10)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(mate->transform.position() - Vec3(-1, 0, 10)), 0.0f, 1e-4f);
}

TEST_F(Sleeping, ASecondSleepWhileAsleepIsIgnored) {
    double t0 = world.time().time;
    controller->Sleep();
    runUntil(t0 + 8);
    // Falls in the middle of the first sleep. A restart here would end at 23 s, which is why the
    // test goes on to 25 s and counts the calls again.
    controller->Sleep();
    runUntil(t0 + 15.5);
    EXPECT_TRUE(meters->allowHunger);
    EXPECT_EQ(callsTo("QuestManager"),
              (std::vector<std::string>{"QuestManager.hideGUI", "QuestManager.showGUI"}));
    runUntil(t0 + 25);
    EXPECT_EQ(callsTo("QuestManager").size(), 2u);
    controller->Sleep(); // awake again: a new sleep starts
    EXPECT_TRUE(controller->moveSleep);
}

TEST_F(Sleeping, WithoutMateOrHomeTheApeStillSleeps) {
    controller->mate = nullptr;
    // Cleared directly, since the controller already has its spot from the home by the time the
    // fixture is ready.
    controller->maleSleepPos = nullptr;
    Vec3 before = player->transform.position();
    controller->Sleep();
    runFor(2.1);
    EXPECT_NEAR(glm::length(player->transform.position() - before), 0.0f, 1e-3f);
    EXPECT_EQ(animator->currentStateName(), "sleep");
    EXPECT_NE(mateAnimator->currentStateName(), "S_Going_asleep");
    // Brings the total to 15.1 s, just past the routine's end.
    runFor(13);
    EXPECT_TRUE(meters->allowHunger);
}

} // namespace
