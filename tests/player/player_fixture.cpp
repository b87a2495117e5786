#include "player_fixture.hpp"

#include "platform/physics/physics.hpp"

#include <functional>

namespace playertest {

std::vector<Call>& calls() {
    static std::vector<Call> c;
    return c;
}

std::vector<std::string> callsTo(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& c : calls())
        if (c.what.rfind(prefix, 0) == 0) out.push_back(c.what);
    return out;
}

void note(const ape::Behaviour& b, const std::string& what) {
    calls().push_back({b.time().time, what});
}

APE_REGISTER(QuestManager, t) {
    t.field("panelInteract", &QuestManager::panelInteract).field("questId", &QuestManager::questId);
    t.method("reached", &QuestManager::reached)
        .method("consumed", &QuestManager::consumed)
        .method("targetKilled", &QuestManager::targetKilled)
        .method("hideGUI", &QuestManager::hideGUI)
        .method("showGUI", &QuestManager::showGUI)
        .method("PauseMenu", &QuestManager::PauseMenu);
}
APE_REGISTER(CollectionQuest, t) {
    t.method("gotOne", &CollectionQuest::gotOne);
}
APE_REGISTER(DrivingManager, t) {
    t.method("OnTriggerVehicle", &DrivingManager::OnTriggerVehicle);
}
APE_REGISTER(Interactable, t) {
    t.method("OnInteractActivate", &Interactable::OnInteractActivate)
        .method("OnInteractDeactivate", &Interactable::OnInteractDeactivate);
}
APE_REGISTER(SoundContainer, t) {
    t.method("PlayPickObjectSound", &SoundContainer::PlayPickObjectSound);
}
APE_REGISTER(dogsactive, t) {
    t.field("squad1Models", &dogsactive::squad1Models);
    t.method("StopJoystick", &dogsactive::StopJoystick).method("ResumeJoystick", &dogsactive::ResumeJoystick);
}
APE_REGISTER(PointsAndDestinations, t) {
    t.method("showNext", &PointsAndDestinations::showNext);
}
APE_REGISTER(EnableAreaC, t) {
    t.method("EnableArea", &EnableAreaC::EnableArea);
}
APE_REGISTER(WeaponSwitch, t) {
    t.field("weaponsOnHand", &WeaponSwitch::weaponsOnHand);
    t.method("saveWeapon", &WeaponSwitch::saveWeapon).method("rifleToMelee", &WeaponSwitch::rifleToMelee);
}
APE_REGISTER(MinimapOnOffC, t) {
    t.field("minimapCam", &MinimapOnOffC::minimapCam);
}
APE_REGISTER(AIfriendC, t) {
    t.field("mainModel", &AIfriendC::mainModel);
}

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

void Player::build(const std::function<void()>& configure) {
    hub = &inactive("Hub");
    quest = &hub->add<QuestManager>();
    hub->add<CollectionQuest>();
    hub->add<DrivingManager>();
    hub->add<Interactable>();
    hub->add<SoundContainer>();
    selector = &hub->add<dogsactive>();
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
    hub->setActive(true);
    player->setActive(true);
}

ape::GameObject& Player::thing(const std::string& name, const std::string& tag, ape::Vec3 at) {
    ape::GameObject& o = world.createObject(name);
    o.tag = tag;
    o.transform.setPosition(at);
    return o;
}

} // namespace playertest
