/*
 * Turns input into the motor's move direction, jump flag and speed limits each frame, and answers
 * trigger contacts by calling behaviours on the mission manager's object. Actions that take time
 * (jump lock, sprint drain, turning, picking up, sleeping) run as routines that share member flags
 * with the per-frame update: a routine holds a flag up while it waits, and the update acts on it.
 * Disabling the object ends the routines, so the flags are reset there. Components and mission
 * links are optional and are tested before use.
 */
#include "game/player/player_input_controller_c.hpp"

#include "game/common/helpers.hpp"
#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/npc/ai_friend_c.hpp"
#include "game/npc/seams.hpp"
#include "game/player/attack_trigger_c.hpp"
#include "game/player/character_motor_c.hpp"
#include "game/player/dogsactive.hpp"
#include "game/player/items.hpp"
#include "game/player/move_input.hpp"
#include "game/player/player_kinemo_animation_c.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "game/status/status_c.hpp"
#include "game/status/weapon_switch.hpp"
#include "game/vehicles/seams.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics.hpp"
#include "platform/store/settings_store.hpp"

#include <algorithm>

namespace game {

namespace {
// The visible model of the mate's ally brain; the mate itself when it has none.
ape::GameObject* allyModel(ape::GameObject& mate) {
    auto* brain = mate.get<AIfriendC>();
    return brain && brain->mainModel ? brain->mainModel.get() : &mate;
}
} // namespace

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
// Takes questM as it stands; mission() is what repeats the lookup when the link is empty.
ape::GameObject* PlayerInputControllerC::hub() const {
    return questM.object();
}
dogsactive* PlayerInputControllerC::selector() const {
    ape::GameObject* h = hub();
    return h ? h->get<dogsactive>() : nullptr;
}
// Can still return null after the second lookup, so callers test the result.
MissionEvents* PlayerInputControllerC::mission() {
    if (!questM) questM = ape::findSeam<MissionEvents>(*this);
    return questM.get();
}
FoodCollection* PlayerInputControllerC::collection() {
    if (!colQuest) colQuest = ape::findSeam<FoodCollection>(*this);
    return colQuest.get();
}

void PlayerInputControllerC::onCreate() {
    eats = runr = tutorial = false;
    if (home) {
        // A home replaces whatever sleeping places were set before; without one they are left as
        // they are.
        maleSleepPos = home->findChild("MALE");
        femaleSleepPos = home->findChild("FEMALE");
    }
    motor = get<CharacterMotorC>();
    controller = get<ape::CharacterController>();
    stamina = maxStamina;
    if (!mainModel)
        if (StatusC* s = status()) mainModel = s->mainModel;
    // Copied once. PlayerKinemoAnimationC sets the flag on AttackTriggerC in its own onCreate, so
    // the order of the two calls decides which value is seen here.
    if (AttackTriggerC* a = attack()) useKinemo = a->useKinemo;
    questM = ape::findSeam<MissionEvents>(world());
    colQuest = ape::findSeam<FoodCollection>(world());
}

void PlayerInputControllerC::onDisable() {
    // The routines end with the object (driving, death); nothing they hold may stay held.
    alwJump = false;
    rotating = false;
    moveSleep = false;
    // Left true, this would make Sleep() return at once from then on, since the routine that
    // clears it is gone.
    sleeping_ = false;
    // Also puts the motor back to walking speed, which Dasher itself does not do.
    if (sprint) endSprint();
}

// ---- Per frame

void PlayerInputControllerC::onUpdate() {
    // Stands before the freeze and pause checks, so the glide to the sleeping places continues
    // through both.
    if (moveSleep) sleepGlide();

    const float dt = time().deltaTime;
    if (rotating) {
        // Height is dropped so that the ape turns without tilting. A node straight above or below
        // leaves almost no flat direction, and normalizing that would divide by nearly zero, hence
        // the length test.
        ape::Vec3 flat(_direction.x, 0, _direction.z);
        if (glm::dot(flat, flat) > 1e-8f) {
            _lookRotation = glm::quatLookAtLH(glm::normalize(flat), ape::Vec3(0, 1, 0));
            // Each frame covers a share of the angle still left: at RotationSpeed 1 and a 0.02 s
            // frame, 2 percent. The cap at 1 keeps a long frame from turning past the target.
            transform().setRotation(
                glm::slerp(transform().rotation(), _lookRotation, std::min(1.0f, dt * RotationSpeed)));
        }
    }

    // Refills by a share of the maximum, so at 0.25 an empty bar is full after 4 seconds whatever
    // its size. It comes before the freeze check, so a frozen ape recovers too.
    if (!sprint) stamina = std::min(maxStamina, stamina + maxStamina * staminaRefill * dt);

    StatusC* s = status();
    if (s && s->freeze) {
        // The return skips the line below that writes the direction, so the last one has to be
        // cleared here.
        if (motor) motor->inputMoveDirection = ape::Vec3(0.0f);
        return;
    }
    if (time().timeScale == 0) return;
    if (!motor) return;

    MoveAxes axes = readMoveAxes(gameObject());
    // The shaped input is relative to the ape (x sideways, z forward); the rotation takes it to
    // world space. Facing along +x, full forward (0, 0, 1) becomes (1, 0, 0).
    motor->inputMoveDirection = transform().rotation() * shapeMove(axes.horizontal, axes.vertical);

    bool jumpHeld = input().getButton("Jump");
    // alwJump is true while the lock runs, not while jumping is allowed. It limits the animation
    // to one start per kJumpLock when the button is held; the motor gets the button state
    // regardless.
    if (jumpHeld && !alwJump) {
        if (PlayerKinemoAnimationC* d = driver()) d->PlayAnim("jump");
        start(jumping(), "jumping");
    }
    motor->inputJump = jumpHeld;

    bool sprintHeld = input().getButton("Sprint");
    // Without winded_, the first bit of refilled stamina would restart the sprint while the button
    // is still down. Letting go of the button clears it.
    if (!sprintHeld) winded_ = false;
    if (sprint) {
        if (!sprintHeld || axes.vertical <= 0 || stamina <= 0) {
            winded_ = stamina <= 0 && sprintHeld;
            endSprint();
        } else {
            // Written on each sprinting frame, so a changed sprintSpeed takes effect at once. The
            // frame that starts the sprint only sets the flag; the limits rise on the next update.
            motor->movement.maxForwardSpeed = sprintSpeed;
            motor->movement.maxSidewaysSpeed = sprintSpeed;
        }
    } else if (sprintHeld && axes.vertical > 0 && touchedGround() && canSprint && stamina > 0 && !winded_) {
        sprint = true;
        start(Dasher(), "Dasher");
    }
}

// The character controller decides when there is one, the motor otherwise; with neither, the ape
// counts as airborne and cannot start a sprint.
bool PlayerInputControllerC::touchedGround() const {
    if (controller) return controller->isGrounded();
    return motor && motor->touchedGroundBelow();
}

void PlayerInputControllerC::endSprint() {
    sprint = false;
    // The name must match the one given to start(), or the drain is not stopped here.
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

// useStamina is the time between drains, not an amount: each wait costs one point, so 100 points
// at 0.04 s last 4 seconds. The flag is tested again after the wait so that a sprint that has
// ended costs nothing more.
ape::Routine PlayerInputControllerC::Dasher() {
    while (sprint) {
        co_await ape::waitSeconds(useStamina);
        if (!sprint) break;
        stamina = stamina > 0 ? stamina - 1 : 0;
    }
}

// The direction is taken once, so a node that moves afterwards is not followed.
void PlayerInputControllerC::rotateTowards(ape::GameObject* node) {
    if (!node) return;
    // A look direction: from the ape to the node.
    _direction = node->transform.position() - transform().position();
    start(rotateDelay(), "rotateDelay");
}

// Only holds the flag; onUpdate does the turning. At RotationSpeed 1, two seconds close about 86
// percent of the angle, if nothing else turns the ape.
ape::Routine PlayerInputControllerC::rotateDelay() {
    rotating = true;
    co_await ape::waitSeconds(2);
    rotating = false;
}

// Without an AttackTriggerC or its playerCam, only fpsCam is switched.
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
    triggerEnter(colliderObject(other));
}

void PlayerInputControllerC::onTriggerExit(ape::Collider& other) {
    triggerExit(colliderObject(other));
}

void PlayerInputControllerC::triggerEnter(ape::GameObject& other) {
    // The handlers called below may destroy the object, so a Ref tracks it, and copies of the tag
    // and name stay readable without it.
    ape::Ref<ape::GameObject> keep = other.ref();
    const std::string tag = other.tag;
    const std::string name = other.name;

    if (tag == "Vehicle" || tag == "Bike")
        if (auto* driving = onHub<VehicleDriving>()) driving->OnTriggerVehicle(&other, true);
    if (!keep) return;
    if (tag == "NavPoint") {
        other.setActive(false);
        world().destroy(&other);
    }
    if (tag == "Interact")
        if (auto* interaction = onHub<InteractionHub>()) interaction->OnInteractActivate(&other, hub());
    if (tag == "Area")
        if (auto* area = ape::seamOn<AreaSwitch>(&other, *this)) area->EnableArea(1);
    if (tag == "PickUp") {
        // Hidden at once but still alive: picked() reads its type and name later and destroys it
        // at the end.
        other.setActive(false);
        ape::Vec3 p = other.transform.position();
        // The target takes the ape's own height so that it turns without tilting: for an item at
        // (3, 0, 4) and an ape at height 1, it looks at (3, 1, 4).
        transform().lookAt({p.x, transform().position().y, p.z});
        if (name == "Rifle(Clone)") {
            auto* objects = onHub<MissionObjects>();
            if (ape::GameObject* panel = objects ? objects->interactPanel() : nullptr) panel->setActive(true);
            if (AttackTriggerC* a = attack()) a->changeWeaponMode();
        }
        if (useKinemo) {
            if (PlayerKinemoAnimationC* d = driver()) d->PlayPickUpAnim();
            // Paired with the ResumeJoystick at the end of picked().
            if (dogsactive* dogs = selector()) dogs->StopJoystick(false);
            start(picked(keep), "picked");
        }
    }
    // Matched by name, not tag, so it can apply on top of one of the tag branches above.
    if (name == "Destination" && keep) {
        other.setActive(false);
        if (MissionEvents* m = mission()) m->reached("Destination");
        playPickObjectSound(hub(), *this);
    }
    // Food by tag is eaten on contact, with no animation and no hunger refill here; a PickUp whose
    // item type is Food goes through picked() instead.
    if (tag == "Food" && keep) {
        if (FoodCollection* c = collection()) c->gotOne(&other);
        if (MissionEvents* m = mission()) m->consumed("Food");
        if (keep) world().destroy(keep.get());
    }
}

// Undoes the area, interaction and vehicle branches of triggerEnter; the other contacts have
// nothing to undo.
void PlayerInputControllerC::triggerExit(ape::GameObject& other) {
    if (other.tag == "Area")
        if (auto* area = ape::seamOn<AreaSwitch>(&other, *this)) area->EnableArea(0);
    if (other.tag == "Interact")
        if (auto* interaction = onHub<InteractionHub>()) interaction->OnInteractDeactivate();
    if (other.tag == "Vehicle" || other.tag == "Bike")
        if (auto* driving = onHub<VehicleDriving>()) driving->OnTriggerVehicle(&other, false);
}

// ---- Picking up

void PlayerInputControllerC::checkIfFoodQuest() {
    MissionEvents* m = mission();
    if (!m) return;
    // Two sources are asked: the stored quest number for apples, the running manager's id for
    // meat. One call can report both.
    int quest = store().getInt(keys::Quest);
    if (quest == 3 || quest == 12) m->consumed("Apple");
    // The first hungry mission counts the meat it eats.
    if (m->getQuestID() == 1) m->consumed("Meat");
}

void PlayerInputControllerC::checkIfPickObjectQuest() {
    // The stored number is tested first, so the manager is looked up only for quest 4.
    if (store().getInt(keys::Quest) != 4) return;
    if (MissionEvents* m = mission()) m->consumed("Log");
}

// Takes the Ref by value because the routine outlives the call that started it.
ape::Routine PlayerInputControllerC::picked(ape::Ref<ape::GameObject> pickedObject) {
    co_await ape::waitSeconds(0.8f);
    // Fetched anew at each use, since the object may be destroyed during any of the waits. From
    // then on the item branches are skipped, but the joystick is still resumed.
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
        if (auto* weapons = get<WeaponSwitch>()) {
            weapons->saveWeapon(typeOf()->itemID);
            // Shows the weapon in hand whose name equals the pick-up's and hides the others, so
            // the two names must match exactly; with no match, all are hidden.
            for (ape::GameObject* w : weapons->weaponsOnHand)
                if (w) w->setActive(w->name == pickedObject->name);
        }
        co_await ape::waitSeconds(1);
    }
    if (typeOf() && typeOf()->itemType == ItemType::OnHand) {
        const std::string& n = pickedObject->name;
        // Any other name gives -1: nothing is enabled on the model, but the sound still plays.
        int index = n == "Book1" ? 0 : n == "Test" ? 1 : n == "Bag" ? 2 : -1;
        if (index >= 0) {
            dogsactive* dogs = selector();
            // A negative count turns into a huge unsigned value, so the bounds check below rejects
            // it as well as one that is too large.
            std::size_t k = static_cast<std::size_t>(process::gameplay.count);
            ape::GameObject* model =
                dogs && k < dogs->squad1Models.size() ? dogs->squad1Models[k].get() : nullptr;
            if (auto* items = model ? model->get<ItemsManager>() : nullptr)
                items->EnableItem(index, pickedObject.get(), hub());
        }
        playPickObjectSound(hub(), *this);
    }
    if (typeOf() && typeOf()->itemType == ItemType::Object) {
        // Picking up an object counts as a killed target of that name in the mission.
        if (MissionEvents* m = mission()) m->targetKilled(pickedObject->name);
        playPickObjectSound(hub(), *this);
    }
    // Destroyed last because the branches above read its type and name. Food gets here after 2.8
    // seconds, wood after 1.8.
    if (pickedObject) world().destroy(pickedObject.get());
    if (dogsactive* dogs = selector()) dogs->ResumeJoystick();
}

// ---- Sleeping

void PlayerInputControllerC::Sleep() {
    // One sleep at a time: a second one would wake the HUD and hunger in the middle of the first.
    if (sleeping_) return;
    start(SleepRoutine(), "SleepRoutine");
}

// Runs 15 seconds: 2 gliding to the sleeping places, 10 asleep, 3 waking. The HUD and hunger are
// off from second 2 to the end.
ape::Routine PlayerInputControllerC::SleepRoutine() {
    sleeping_ = true;
    moveSleep = true;
    co_await ape::waitSeconds(2);

    moveSleep = false;
    if (PlayerKinemoAnimationC* d = driver()) d->PlaySleepAnim();
    if (mate) playStateOn(allyModel(*mate), "S_Going_asleep");
    if (auto* hud = onHub<MissionHud>()) hud->hideGUI();
    auto* meters = get<NewHealthBarC>();
    if (meters) meters->allowHunger = false;
    co_await ape::waitSeconds(10);

    if (PlayerKinemoAnimationC* d = driver()) d->PlayWakeAnim();
    if (mate) playStateOn(allyModel(*mate), "S_Waking_up");
    co_await ape::waitSeconds(3);

    // Looked up again because the component may have gone during the waits.
    if ((meters = get<NewHealthBarC>())) meters->allowHunger = true;
    if (auto* hud = onHub<MissionHud>()) hud->showGUI();
    sleeping_ = false;
}

void PlayerInputControllerC::sleepGlide() {
    // Both places are needed, even without a mate; otherwise nobody moves.
    if (!maleSleepPos || !femaleSleepPos) return;
    auto glide = [](ape::GameObject& o, ape::Vec3 to) {
        ape::Vec3 from = o.transform.position();
        ape::Vec3 d = to - from;
        float len = glm::length(d);
        // The last step lands exactly on the target, which also avoids dividing by a zero length.
        // From 0.25 away the distance goes 0.15, 0.05, 0.
        o.transform.setPosition(len <= kSleepGlideStep ? to : from + d / len * kSleepGlideStep);
    };
    if (mate) glide(*mate, femaleSleepPos->transform.position());
    glide(gameObject(), maleSleepPos->transform.position());
}

} // namespace game
