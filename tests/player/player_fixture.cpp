/*
 * Puts together the scene the player tests run in and keeps a log of the calls made to the objects
 * around the player. A test's SetUp first clears the log, then sets any options and calls build(),
 * which creates a hub and a player, wires them up and activates both. Behaviours on the hub report
 * through note(), and tests read the log back with callsTo(). The log is shared by the whole
 * program, so it is emptied before and after each test.
 */
#include "player_fixture.hpp"

#include "platform/physics/physics.hpp"
#include "platform/touch/touch.hpp"

#include <functional>

namespace playertest {

// A local static is created on first use, so the log exists whenever the first caller needs it.
// The reference gives everyone the same list.
std::vector<Call>& calls() {
    static std::vector<Call> c;
    return c;
}

// Searching backwards from position 0 can only match at the start, so this is a "begins with"
// test. Matches keep the order in which they were recorded, and an empty prefix returns the whole
// log.
std::vector<std::string> callsTo(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& c : calls())
        if (c.what.rfind(prefix, 0) == 0) out.push_back(c.what);
    return out;
}

void note(const ape::Behaviour& b, const std::string& what) {
    calls().push_back({b.time().time, what});
}

// Registered under names of their own: the real classes may be linked into the same test one day.
namespace {
template <class T> void noFields(ape::TypeBuilder<T>&) {}
void buildQuestManager(ape::TypeBuilder<QuestManager>& t) {
    t.field("panelInteract", &QuestManager::panelInteract).field("questId", &QuestManager::questId);
}
void buildMinimap(ape::TypeBuilder<MinimapOnOffC>& t) {
    t.field("minimapCam", &MinimapOnOffC::minimapCam);
}
// Initialising this constant is what runs the registrations, before any test starts. They are
// chained with &&, so one that returns false stops those after it.
[[maybe_unused]] const bool registered =
    ape::registerType<QuestManager>("StandInQuestManager", &buildQuestManager) &&
    ape::registerType<CollectionQuest>("StandInCollectionQuest", &noFields<CollectionQuest>) &&
    ape::registerType<DrivingManager>("StandInDrivingManager", &noFields<DrivingManager>) &&
    ape::registerType<Interactable>("StandInInteractable", &noFields<Interactable>) &&
    ape::registerType<SoundContainer>("StandInSoundContainer", &noFields<SoundContainer>) &&
    ape::registerType<PointsAndDestinations>("StandInPointsAndDestinations",
                                             &noFields<PointsAndDestinations>) &&
    ape::registerType<EnableAreaC>("StandInEnableAreaC", &noFields<EnableAreaC>) &&
    ape::registerType<MinimapOnOffC>("StandInMinimapOnOffC", &buildMinimap);
} // namespace

// Holds the state names the tests and build() refer to, each 1 s long. An animation name newly
// used by a test has to be added to this list.
ape::Animator& addAnimator(ape::GameObject& model) {
    auto& a = model.add<ape::Animator>();
    for (const char* s : {"idle", "jump", "pickup", "eat", "sleep", "wake", "drink", "Combo1", "Combo2",
                          "Combo3", "Shot", "S_Going_asleep", "S_Waking_up"}) {
        ape::AnimatorState st;
        st.name = s;
        st.length = 1;
        a.states.push_back(st);
    }
    a.defaultState = "idle";
    return a;
}

void Player::SetUp() {
    calls().clear();
}
void Player::TearDown() {
    calls().clear();
}

// Everything is added and wired while both roots are inactive, so no behaviour comes alive half
// configured. The configure callback runs last before activation, when all the pointers are set
// and fields can still be changed.
void Player::build(const std::function<void()>& configure) {
    hub = &inactive("Hub");
    quest = &hub->add<QuestManager>();
    hub->add<CollectionQuest>();
    hub->add<DrivingManager>();
    hub->add<Interactable>();
    hub->add<SoundContainer>();
    selector = &hub->add<game::dogsactive>();
    joystick = &world.createObject("Joystick", hub);
    // Speeds no selector call sets, so that an untouched joystick shows.
    joystick->add<ape::VirtualJoystick>().setSpeeds(1, 1);
    selector->joysticks = joystick;
    hub->add<PointsAndDestinations>();

    player = &inactive("Player");
    player->tag = "Player";
    model = &world.createObject("Model", player);
    animator = &addAnimator(*model);
    attackPoint = &world.createObject("AttackPoint", player);
    attackPoint->transform.localPosition = {0, 1, 1};
    status = &player->add<game::StatusC>();
    meters = &player->add<game::NewHealthBarC>();
    meters->allowHunger = true;
    // The floor is 1 thick and centred at -0.5, so its top is at height 0. Centring the capsule 1
    // above the object keeps the object's position near its foot, as with the plane body.
    if (physicsBody) {
        ape::GameObject& floor = inactive("Floor");
        floor.transform.setPosition({0, -0.5f, 0});
        floor.add<ape::BoxCollider>().size = {200, 1, 200};
        floor.setActive(true);
        player->add<ape::CharacterController>().center = {0, 1, 0};
        player->transform.setPosition({0, 0.05f, 0});
    }
    motor = &player->add<game::CharacterMotorC>();
    if (!physicsBody) {
        // The fixture owns the plane and the motor gets a plain pointer to it. With physicsBody
        // set, no plane is made here.
        ground = std::make_unique<PlaneBody>(*player);
        motor->setBody(ground.get());
    }
    attack = &player->add<game::AttackTriggerC>();
    attack->mainModel = model;
    attack->attackPoint = attackPoint;
    attack->useKinemo = true;
    attack->attackCombo = {{"Combo1"}, {"Combo2"}, {"Combo3"}};
    driver = &player->add<game::PlayerKinemoAnimationC>();
    driver->pickupAnim = {"pickup"};
    driver->eatingAnim = {"eat"};
    driver->sleepAnim = {"sleep"};
    driver->wakeAnim = {"wake"};
    driver->drinkingAnim = {"drink"};
    controller = &player->add<game::PlayerInputControllerC>();
    selector->squad1Models = {model};
    if (configure) configure();
    // The hub goes first, so its behaviours are live when those of the player wake up.
    hub->setActive(true);
    player->setActive(true);
}

// Names the last speeds given to the joystick. Any pair that is neither acting nor zero counts as
// "untouched", not just the initial 1, 1.
std::string Player::stick() const {
    auto* j = joystick->get<ape::VirtualJoystick>();
    if (j->horizontalSpeed == game::dogsactive::ActingSpeedX &&
        j->verticalSpeed == game::dogsactive::ActingSpeedY)
        return "acting";
    if (j->horizontalSpeed == 0 && j->verticalSpeed == 0) return "stopped";
    return "untouched";
}

// Back to the marker speeds, so that a later stick() shows whether anything has set them since.
void Player::resetStick() {
    joystick->get<ape::VirtualJoystick>()->setSpeeds(1, 1);
}

// Unlike inactive(), this leaves the object active from its creation, so behaviours added later
// join a live object.
ape::GameObject& Player::thing(const std::string& name, const std::string& tag, ape::Vec3 at) {
    ape::GameObject& o = world.createObject(name);
    o.tag = tag;
    o.transform.setPosition(at);
    return o;
}

} // namespace playertest
