#include "game/player/player_input_controller_c.hpp"

#include "game/mission/keys.hpp"
#include "game/mission/process_wide.hpp"
#include "game/player/attack_trigger_c.hpp"
#include "game/player/character_motor_c.hpp"
#include "game/player/items.hpp"
#include "game/player/links.hpp"
#include "game/player/move_input.hpp"
#include "game/player/player_kinemo_animation_c.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "game/status/status_c.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics.hpp"
#include "platform/store/settings_store.hpp"

#include <algorithm>

namespace game {

APE_REGISTER(PlayerInputControllerC, t) {
    using C = PlayerInputControllerC;
    t.field("mainModel", &C::mainModel)
        .field("fpsCam", &C::fpsCam)
        .field("canSprint", &C::canSprint)
        .field("sprint", &C::sprint)
        .field("sprintSpeed", &C::sprintSpeed)
        .field("walkSpeed", &C::walkSpeed)
        .field("useStamina", &C::useStamina)
        .field("maxStamina", &C::maxStamina)
        .field("stamina", &C::stamina)
        .field("staminaRefill", &C::staminaRefill)
        .field("alwJump", &C::alwJump)
        .field("RotationSpeed", &C::RotationSpeed)
        .field("_direction", &C::_direction)
        .field("rotating", &C::rotating)
        .field("_lookRotation", &C::_lookRotation)
        .field("useKinemo", &C::useKinemo)
        .field("home", &C::home)
        .field("maleSleepPos", &C::maleSleepPos)
        .field("femaleSleepPos", &C::femaleSleepPos)
        .field("mate", &C::mate)
        .field("moveSleep", &C::moveSleep)
        .field("questM", &C::questM)
        .field("colQuest", &C::colQuest)
        .field("motor", &C::motor)
        .field("controller", &C::controller)
        .field("eats", &C::eats)
        .field("runr", &C::runr)
        .field("tutorial", &C::tutorial)
        .field("tutorialprogress", &C::tutorialprogress);
    t.method("enableFpsCam", &C::enableFpsCam)
        .method("disableFpsCam", &C::disableFpsCam)
        .method("rotateTowards", &C::rotateTowards)
        .method("Sleep", &C::Sleep)
        .method("checkIfFoodQuest", &C::checkIfFoodQuest)
        .method("checkIfPickObjectQuest", &C::checkIfPickObjectQuest);
}

AttackTriggerC* PlayerInputControllerC::attack() const {
    return get<AttackTriggerC>();
}
PlayerKinemoAnimationC* PlayerInputControllerC::driver() const {
    return get<PlayerKinemoAnimationC>();
}
StatusC* PlayerInputControllerC::status() const {
    return get<StatusC>();
}
ape::GameObject* PlayerInputControllerC::hub() const {
    return questM ? &questM->gameObject() : nullptr;
}

void PlayerInputControllerC::onCreate() {
    eats = runr = tutorial = false;
    if (home) {
        maleSleepPos = home->findChild("MALE");
        femaleSleepPos = home->findChild("FEMALE");
    }
    motor = get<CharacterMotorC>();
    controller = get<ape::CharacterController>();
    stamina = maxStamina;
    if (!mainModel)
        if (StatusC* s = status()) mainModel = s->mainModel;
    if (AttackTriggerC* a = attack()) useKinemo = a->useKinemo;
    questM = links::questManager(world());
    colQuest = links::collectionQuest(world());
}

void PlayerInputControllerC::onDisable() {
    // The routines end with the object (driving, death); nothing they hold may stay held.
    alwJump = false;
    rotating = false;
    moveSleep = false;
    sleeping_ = false;
    if (sprint) endSprint();
}

// ---- Per frame

void PlayerInputControllerC::onUpdate() {
    if (moveSleep) sleepGlide();

    const float dt = time().deltaTime;
    if (rotating) {
        ape::Vec3 flat(_direction.x, 0, _direction.z);
        if (glm::dot(flat, flat) > 1e-8f) {
            _lookRotation = glm::quatLookAtLH(glm::normalize(flat), ape::Vec3(0, 1, 0));
            transform().setRotation(
                glm::slerp(transform().rotation(), _lookRotation, std::min(1.0f, dt * RotationSpeed)));
        }
    }

    if (!sprint) stamina = std::min(maxStamina, stamina + maxStamina * staminaRefill * dt);

    StatusC* s = status();
    if (s && s->freeze) {
        if (motor) motor->inputMoveDirection = ape::Vec3(0.0f);
        return;
    }
    if (time().timeScale == 0) return;
    if (!motor) return;

    MoveAxes axes = readMoveAxes(gameObject());
    motor->inputMoveDirection = transform().rotation() * shapeMove(axes.horizontal, axes.vertical);

    bool jumpHeld = input().getButton("Jump");
    if (jumpHeld && !alwJump) {
        if (PlayerKinemoAnimationC* d = driver()) d->PlayAnim("jump");
        start(jumping(), "jumping");
    }
    motor->inputJump = jumpHeld;

    bool sprintHeld = input().getButton("Sprint");
    if (!sprintHeld) winded_ = false;
    if (sprint) {
        if (!sprintHeld || axes.vertical <= 0 || stamina <= 0) {
            winded_ = stamina <= 0 && sprintHeld;
            endSprint();
        } else {
            motor->movement.maxForwardSpeed = sprintSpeed;
            motor->movement.maxSidewaysSpeed = sprintSpeed;
        }
    } else if (sprintHeld && axes.vertical > 0 && touchedGround() && canSprint && stamina > 0 && !winded_) {
        sprint = true;
        start(Dasher(), "Dasher");
    }
}

bool PlayerInputControllerC::touchedGround() const {
    if (controller) return controller->isGrounded();
    return motor && motor->touchedGroundBelow();
}

void PlayerInputControllerC::endSprint() {
    sprint = false;
    stopRoutine("Dasher");
    if (motor) {
        motor->movement.maxForwardSpeed = walkSpeed;
        motor->movement.maxSidewaysSpeed = walkSpeed;
    }
}

ape::Routine PlayerInputControllerC::jumping() {
    alwJump = true;
    co_await ape::waitSeconds(kJumpLock);
    alwJump = false;
}

ape::Routine PlayerInputControllerC::Dasher() {
    while (sprint) {
        co_await ape::waitSeconds(useStamina);
        if (!sprint) break;
        stamina = stamina > 0 ? stamina - 1 : 0;
    }
}

void PlayerInputControllerC::rotateTowards(ape::GameObject* node) {
    if (!node) return;
    // A look direction: from the ape to the node.
    _direction = node->transform.position() - transform().position();
    start(rotateDelay(), "rotateDelay");
}

ape::Routine PlayerInputControllerC::rotateDelay() {
    rotating = true;
    co_await ape::waitSeconds(2);
    rotating = false;
}

void PlayerInputControllerC::enableFpsCam() {
    AttackTriggerC* a = attack();
    if (a && a->playerCam) a->playerCam->setActive(false);
    if (fpsCam) fpsCam->setActive(true);
}

void PlayerInputControllerC::disableFpsCam() {
    AttackTriggerC* a = attack();
    if (a && a->playerCam) a->playerCam->setActive(true);
    if (fpsCam) fpsCam->setActive(false);
}

// ---- Trigger contacts

void PlayerInputControllerC::onTriggerEnter(ape::Collider& other) {
    if (ape::GameObject* o = links::colliderObject(other)) triggerEnter(*o);
}

void PlayerInputControllerC::onTriggerExit(ape::Collider& other) {
    if (ape::GameObject* o = links::colliderObject(other)) triggerExit(*o);
}

void PlayerInputControllerC::triggerEnter(ape::GameObject& other) {
    ape::Ref<ape::GameObject> keep = other.ref();
    const std::string tag = other.tag;
    const std::string name = other.name;

    if (tag == "Vehicle" || tag == "Bike") links::onTriggerVehicle(hub(), &other, true);
    if (!keep) return;
    if (tag == "NavPoint") {
        other.setActive(false);
        world().destroy(&other);
    }
    if (tag == "Interact") links::interactActivate(hub(), &other);
    if (tag == "Area") links::enableArea(&other, 1);
    if (tag == "PickUp") {
        other.setActive(false);
        ape::Vec3 p = other.transform.position();
        transform().lookAt({p.x, transform().position().y, p.z});
        if (name == "Rifle(Clone)") {
            if (ape::GameObject* panel = links::panelInteract(questM.get())) panel->setActive(true);
            if (AttackTriggerC* a = attack()) a->changeWeaponMode();
        }
        if (useKinemo) {
            if (PlayerKinemoAnimationC* d = driver()) d->PlayPickUpAnim();
            links::stopJoystick(hub(), false);
            start(picked(keep), "picked");
        }
    }
    if (name == "Destination" && keep) {
        other.setActive(false);
        links::reached(questM.get(), "Destination");
        links::playPickObjectSound(hub());
    }
    if (tag == "Food" && keep) {
        links::gotOne(colQuest.get(), &other);
        links::consumed(questM.get(), "Food");
        if (keep) world().destroy(keep.get());
    }
}

void PlayerInputControllerC::triggerExit(ape::GameObject& other) {
    if (other.tag == "Area") links::enableArea(&other, 0);
    if (other.tag == "Interact") links::interactDeactivate(hub());
    if (other.tag == "Vehicle" || other.tag == "Bike") links::onTriggerVehicle(hub(), &other, false);
}

// ---- Picking up

void PlayerInputControllerC::checkIfFoodQuest() {
    int quest = store().getInt(keys::Quest);
    if (quest == 3 || quest == 12) links::consumed(questM.get(), "Apple");
    // The first hungry mission counts the meat it eats.
    if (links::runningQuestId(questM.get()) == 1) links::consumed(questM.get(), "Meat");
}

void PlayerInputControllerC::checkIfPickObjectQuest() {
    if (store().getInt(keys::Quest) == 4) links::consumed(questM.get(), "Log");
}

ape::Routine PlayerInputControllerC::picked(ape::Ref<ape::GameObject> pickedObject) {
    co_await ape::waitSeconds(0.8f);
    auto typeOf = [&]() -> PickUpItemType* {
        return pickedObject ? pickedObject->get<PickUpItemType>() : nullptr;
    };
    if (!typeOf())
        ape::log("PlayerInputControllerC: pick-up ",
                 pickedObject ? pickedObject->name : std::string("(gone)"), " carries no PickUpItemType");

    if (typeOf() && typeOf()->itemType == ItemType::Food) {
        if (PlayerKinemoAnimationC* d = driver()) d->PlayEatAnim();
        if (auto* meters = get<NewHealthBarC>()) meters->fillHunger(static_cast<float>(kFoodHunger));
        checkIfFoodQuest();
        co_await ape::waitSeconds(2);
    }
    if (typeOf() && typeOf()->itemType == ItemType::Wood) {
        checkIfPickObjectQuest();
        co_await ape::waitSeconds(1);
    }
    if (typeOf() && typeOf()->itemType == ItemType::Ingredient) co_await ape::waitSeconds(1);
    if (typeOf() && typeOf()->itemType == ItemType::Weapon) {
        links::saveWeapon(&gameObject(), typeOf()->itemID);
        for (ape::GameObject* w : links::weaponsOnHand(&gameObject()))
            if (w) w->setActive(w->name == pickedObject->name);
        co_await ape::waitSeconds(1);
    }
    if (typeOf() && typeOf()->itemType == ItemType::OnHand) {
        const std::string& n = pickedObject->name;
        int index = n == "Book1" ? 0 : n == "Test" ? 1 : n == "Bag" ? 2 : -1;
        if (index >= 0) {
            std::vector<ape::GameObject*> models = links::squad1Models(hub());
            std::size_t k = static_cast<std::size_t>(process::gameplay.count);
            ape::GameObject* model = k < models.size() ? models[k] : nullptr;
            if (auto* items = model ? model->get<ItemsManager>() : nullptr)
                items->EnableItem(index, pickedObject.get(), hub());
        }
        links::playPickObjectSound(hub());
    }
    if (typeOf() && typeOf()->itemType == ItemType::Object) {
        links::targetKilled(questM.get(), pickedObject->name);
        links::playPickObjectSound(hub());
    }
    if (pickedObject) world().destroy(pickedObject.get());
    links::resumeJoystick(hub());
}

// ---- Sleeping

void PlayerInputControllerC::Sleep() {
    // One sleep at a time: a second one would wake the HUD and hunger in the middle of the first.
    if (sleeping_) return;
    start(SleepRoutine(), "SleepRoutine");
}

ape::Routine PlayerInputControllerC::SleepRoutine() {
    sleeping_ = true;
    moveSleep = true;
    co_await ape::waitSeconds(2);

    moveSleep = false;
    if (PlayerKinemoAnimationC* d = driver()) d->PlaySleepAnim();
    if (mate) playStateOn(links::allyModel(mate.get()), "S_Going_asleep");
    links::hideGUI(questM.get());
    auto* meters = get<NewHealthBarC>();
    if (meters) meters->allowHunger = false;
    co_await ape::waitSeconds(10);

    if (PlayerKinemoAnimationC* d = driver()) d->PlayWakeAnim();
    if (mate) playStateOn(links::allyModel(mate.get()), "S_Waking_up");
    co_await ape::waitSeconds(3);

    if ((meters = get<NewHealthBarC>())) meters->allowHunger = true;
    links::showGUI(questM.get());
    sleeping_ = false;
}

void PlayerInputControllerC::sleepGlide() {
    if (!maleSleepPos || !femaleSleepPos) return;
    auto glide = [](ape::GameObject& o, ape::Vec3 to) {
        ape::Vec3 from = o.transform.position();
        ape::Vec3 d = to - from;
        float len = glm::length(d);
        o.transform.setPosition(len <= kSleepGlideStep ? to : from + d / len * kSleepGlideStep);
    };
    if (mate) glide(*mate, femaleSleepPos->transform.position());
    glide(gameObject(), maleSleepPos->transform.position());
}

} // namespace game
