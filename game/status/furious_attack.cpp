/*
 * Lets the player tap an enemy, then charges at it and kills it with a bite. showTargets opens the
 * offer, onUpdate feeds clicks and touches to tryTap, and a tapped enemy becomes the prey. From
 * then on rotate is set and chargeStep moves closer each frame until it starts AttackCombo, which
 * hands over to BiteImageStay. biting_ marks the bite within the charge; endCharge clears both
 * flags and restores the time scale, and abandonCharge is the exit without a kill.
 */
#include "game/status/furious_attack.hpp"

#include "game/status/status_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/camera/camera.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics.hpp"

namespace game {

namespace {
// Null when there is no model or no such component, which lets callers try the state machine next.
ape::Animation* legacyClips(const ape::Ref<ape::GameObject>& model) {
    return model ? model->getInChildren<ape::Animation>(true) : nullptr;
}
ape::Animator* stateMachine(const ape::Ref<ape::GameObject>& model) {
    return model ? model->getInChildren<ape::Animator>(true) : nullptr;
}
} // namespace

void FuriousAttack::onCreate() {
    questM = ape::findSeam<MissionHud>(world());
}

MissionHud* FuriousAttack::hud() {
    // Searches again on demand, in case no HUD was found at creation.
    if (!questM) questM = ape::findSeam<MissionHud>(*this);
    return questM.get();
}

void FuriousAttack::showTargets() {
    // Rebuilt on each offer. An enemy without a "target" child gets no marker but can still be
    // tapped, since tryTap goes by the tag.
    Enemies.clear();
    for (ape::GameObject* e : world().findAllWithTag("Enemy")) {
        Enemies.emplace_back(e);
        if (ape::GameObject* marker = e->findChild("target")) marker->setActive(true);
    }
    ape::Desktop::of(world()).lockCursor(false);
    enableAttack = true;
}

void FuriousAttack::resolvePlayer() {
    startFollow = false;
    // There is no break, so the last active player wins: with players 0 and 2 active, player 2 and
    // Cams[2] are taken. A missing camera leaves MainCam empty, and tryTap then uses the world's
    // main camera.
    for (std::size_t i = 0; i < players.size(); ++i)
        if (players[i] && players[i]->activeInHierarchy()) {
            MainCam = i < Cams.size() ? Cams[i] : ape::Ref<ape::GameObject>();
            player = players[i];
        }
    ActionCamera = player ? player->findChild("ActionCamera") : nullptr;
}

void FuriousAttack::onUpdate() {
    if (startFollow) resolvePlayer();
    // A click on the desktop, a finger on a touch screen.
    if (enableAttack && input().getMouseButtonDown(0)) tryTap(input().mousePosition());
    // enableAttack is tested for each touch because a successful tap clears it, so a second finger
    // in the same frame cannot pick another prey.
    for (const ape::Touch& t : input().touches())
        if (enableAttack && t.phase == ape::Touch::Phase::Began) tryTap(t.position);
    if (!rotate) return;
    // Losing the prey matters only before the bite; once biting, the routine finishes and cleans
    // up itself.
    if (!PreyObject && !biting_) {
        ape::log("FuriousAttack on ", gameObject().name, ": the prey is gone, the charge ends");
        abandonCharge();
        return;
    }
    if (ActionCamera && mainModel) {
        ape::Vec3 centre = mainModel->transform.position();
        ActionCamera->transform.lookAt(centre);
        ActionCamera->transform.rotateAround(centre, ape::Vec3(0, 1, 0), kOrbitSpeed * time().deltaTime);
    }
    chargeStep();
}

void FuriousAttack::tryTap(ape::Vec2 screenPoint) {
    ape::Camera* cam = MainCam ? MainCam->get<ape::Camera>() : nullptr;
    if (!cam) cam = ape::Camera::main(world());
    if (!cam) return;
    ape::Ray ray = cam->screenPointToRay(screenPoint);
    // Enemies moved since the last physics step are tapped where they are shown.
    ape::PhysicsWorld& physics = ape::PhysicsWorld::of(world());
    physics.syncTransforms();
    auto hit = physics.raycast(ray.origin, ray.direction);
    if (!hit || !hit->object || hit->object->tag != "Enemy") return; // a miss leaves the offer open
    ape::GameObject* enemy = hit->object;
    ape::log(enemy->name);
    PreyObject = enemy;
    rotate = true;
    // The action camera goes on before the main one goes off, so the view is not left without a
    // camera in between.
    if (ActionCamera) ActionCamera->setActive(true);
    if (MainCam) MainCam->setActive(false);
    if (MissionHud* h = hud()) h->hideGUI();
    // Enemies destroyed since the offer began have empty references and are skipped.
    for (auto& e : Enemies)
        if (e)
            if (ape::GameObject* marker = e->findChild("target")) marker->setActive(false);
    world().setTimeScale(kChargeTimeScale);
    playClip(running, kRunningLayer);
    enableAttack = false;
}

void FuriousAttack::chargeStep() {
    // The bite runs its course; a prey knocked away meanwhile is not charged a second time.
    if (biting_ || !PreyObject) return;
    ape::Vec3 d = PreyObject->transform.position() - transform().position();
    float distance = glm::length(d);
    if (distance > kBiteDistance) {
        run = true;
        ape::Vec3 target = PreyObject->transform.position();
        // The facing is levelled to this object's height so it does not tilt. The length test
        // covers a prey straight above or below, where no level direction exists. The motion still
        // follows the full offset, height included.
        target.y = transform().position().y;
        if (glm::length(target - transform().position()) > 1e-4f) transform().lookAt(target);
        // Dividing by the distance gives a unit direction, so the pace does not depend on how far
        // away the prey is.
        ape::Vec3 motion = d / distance * kChargeSpeed * time().deltaTime;
        if (auto* cc = gameObject().get<ape::CharacterController>())
            cc->move(motion);
        else
            transform().translate(motion);
        return;
    }
    // Exactly at the bite distance counts as arrived, or the charge would never end there.
    if (!run) return;
    setActionFieldOfView(kBiteFieldOfView);
    stopRunning();
    // Set before the routine starts, so the next chargeStep cannot start a second bite.
    biting_ = true;
    run = false;
    start(AttackCombo(), "AttackCombo");
}

// Plays the attack clip at 0 and 0.2 seconds and kills at 0.6, as counted by waitSeconds. The
// charge ends before the kill so that onUpdate has no charge left to abandon once the prey is
// gone.
ape::Routine FuriousAttack::AttackCombo() {
    playClip(attack, -1);
    co_await ape::waitSeconds(0.2f);
    playClip(attack, -1);
    co_await ape::waitSeconds(0.4f);
    endCharge();
    // Checked again because the prey may have vanished during the waits.
    if (PreyObject)
        if (auto* status = PreyObject->get<StatusC>()) status->Death();
    if (MissionHud* h = hud()) h->showGUI();
    start(BiteImageStay(), "BiteImageStay");
}

ape::Routine FuriousAttack::BiteImageStay() {
    if (ActionCamera) ActionCamera->setActive(false);
    // endCharge does not switch the main camera back on, so it happens here after a bite and in
    // abandonCharge otherwise.
    if (MainCam) MainCam->setActive(true);
    if (biteImage) biteImage->setActive(true);
    co_await ape::waitSeconds(1);
    if (biteImage) biteImage->setActive(false);
}

void FuriousAttack::endCharge() {
    rotate = false;
    biting_ = false;
    if (ActionCamera) ActionCamera->setActive(false);
    stopRunning();
    setActionFieldOfView(kActionFieldOfView);
    // Sets normal speed outright, whatever the scale was before the tap.
    world().setTimeScale(1);
}

// The prey went away before the ape reached it (or the ape itself went away): nothing to bite, so
// everything the tap changed goes back as after a bite, without the kill and the overlay.
void FuriousAttack::abandonCharge() {
    endCharge();
    run = true;
    PreyObject = nullptr;
    if (MainCam) MainCam->setActive(true);
    if (MissionHud* h = hud()) h->showGUI();
}

// Deactivation stops the bite's routine, which would leave the whole scene in slow motion.
void FuriousAttack::onDisable() {
    // rotate is set only during a charge, so disabling at other times changes nothing.
    if (rotate) abandonCharge();
}

// A model animated by a state machine plays the clip as the state of that name.
void FuriousAttack::playClip(const ape::AnimClipRef& clip, int layer) {
    if (!clip) return;
    if (ape::Animation* a = legacyClips(mainModel)) {
        // A negative layer leaves the clip's layer as it is. Layers apply only to legacy clips;
        // the state machine branch ignores them.
        if (layer >= 0) a->setLayer(clip.name, layer);
        a->play(clip.name);
    } else if (ape::Animator* m = stateMachine(mainModel)) {
        m->play(clip.name);
    }
}

void FuriousAttack::stopRunning() {
    if (!running) return;
    if (ape::Animation* a = legacyClips(mainModel)) {
        a->stop(running.name);
        // Undoes the layer that tryTap gave the running clip.
        a->setLayer(running.name, 0);
    } else if (ape::Animator* m = stateMachine(mainModel); m && m->isInState(running.name)) {
        // Leaves only if the running state is still current, so a state entered since is not cut
        // off. The default state is preferred, and the first state is used when no default is
        // named.
        m->play(!m->defaultState.empty() || m->states.empty() ? m->defaultState : m->states.front().name);
    }
}

void FuriousAttack::setActionFieldOfView(float fov) {
    if (auto* cam = ActionCamera ? ActionCamera->get<ape::Camera>() : nullptr) cam->fieldOfView = fov;
}

// biting_ is not registered, as it only tracks a bite routine in progress.
APE_REGISTER(FuriousAttack, t) {
    using F = FuriousAttack;
    t.field("mainModel", &F::mainModel)
        .field("Enemies", &F::Enemies)
        .field("ActionCamera", &F::ActionCamera)
        .field("Cams", &F::Cams)
        .field("players", &F::players)
        .field("player", &F::player)
        .field("MainCam", &F::MainCam)
        .field("running", &F::running)
        .field("attack", &F::attack)
        .field("biteImage", &F::biteImage)
        .field("PreyObject", &F::PreyObject)
        .field("enableAttack", &F::enableAttack)
        .field("run", &F::run)
        .field("rotate", &F::rotate)
        .field("startFollow", &F::startFollow)
        .field("questM", &F::questM);
    t.method("showTargets", &F::showTargets)
        .method("AttackCombo", &F::AttackCombo)
        .method("BiteImageStay", &F::BiteImageStay);
}

} // namespace game
