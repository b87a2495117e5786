/*
 * Turns the player's input into swings, shots, aiming and knock-back. onUpdate reads the buttons
 * each frame and hands attacks to Attack, which starts a melee or shooting routine according to
 * the zoom state; both routines turn to a foe, play clip and voice, and spawn hit objects through
 * createAttack. isCasting keeps a second attack from starting while one runs, and a press during a
 * combo is queued instead. Knock-back and swings each hold the motor through their own flag, and
 * setControl combines the two, so it has to follow every change to either.
 */
#include "game/player/attack_trigger_c.hpp"

#include "game/player/character_motor_c.hpp"
#include "game/player/player_kinemo_animation_c.hpp"
#include "game/player/seams.hpp"
#include "game/status/bullet_status_c.hpp"
#include "game/status/status_c.hpp"
#include "game/status/weapon_switch.hpp"
#include "game/vehicles/tps_camera_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"
#include "platform/touch/touch.hpp"

#include <cmath>

namespace game {

void AttackTriggerC::AtkSound::reflect(ape::RecordBuilder<AtkSound>& r) {
    r.field("hurtVoice", &AtkSound::hurtVoice);
}

// The quoted names are separate from the C++ ones, so renaming a member does not rename what is
// registered. The private flags are left out: they describe running routines and start out false.
APE_REGISTER(AttackTriggerC, t) {
    t.field("mainModel", &AttackTriggerC::mainModel)
        .field("playerCam", &AttackTriggerC::playerCam)
        .field("aimIcon", &AttackTriggerC::aimIcon)
        .field("zoomPoint", &AttackTriggerC::zoomPoint)
        .field("normalPoint", &AttackTriggerC::normalPoint)
        .field("attackPoint", &AttackTriggerC::attackPoint)
        .field("attackPointPrefab", &AttackTriggerC::attackPointPrefab)
        .field("attackPrefab", &AttackTriggerC::attackPrefab)
        .field("bulletPrefab", &AttackTriggerC::bulletPrefab)
        .field("muzzle", &AttackTriggerC::muzzle)
        .field("burst", &AttackTriggerC::burst)
        .field("useKinemo", &AttackTriggerC::useKinemo)
        .field("isCasting", &AttackTriggerC::isCasting)
        .field("flinch", &AttackTriggerC::flinch)
        .field("allowFlinch", &AttackTriggerC::allowFlinch)
        .field("zooming", &AttackTriggerC::zooming)
        .field("canAim", &AttackTriggerC::canAim)
        .field("freeze", &AttackTriggerC::freeze)
        .field("atkDelay", &AttackTriggerC::atkDelay)
        .field("aimIconSize", &AttackTriggerC::aimIconSize)
        .field("knock", &AttackTriggerC::knock)
        .field("attackSpeed", &AttackTriggerC::attackSpeed)
        .field("atkDelay1", &AttackTriggerC::atkDelay1)
        .field("skillDelay", &AttackTriggerC::skillDelay)
        .field("skillIconSize", &AttackTriggerC::skillIconSize)
        .field("attackCombo", &AttackTriggerC::attackCombo)
        .field("attackVoice", &AttackTriggerC::attackVoice)
        .field("skillAnimation", &AttackTriggerC::skillAnimation)
        .field("skillPrefab", &AttackTriggerC::skillPrefab)
        .field("skillIcon", &AttackTriggerC::skillIcon)
        .field("manaCost", &AttackTriggerC::manaCost)
        .field("hurt", &AttackTriggerC::hurt)
        .field("sound", &AttackTriggerC::sound)
        .field("str", &AttackTriggerC::str)
        .field("matk", &AttackTriggerC::matk)
        .field("whileAttack", &AttackTriggerC::whileAttack)
        .field("comboStep", &AttackTriggerC::comboStep);
    t.method("Flinch", &AttackTriggerC::Flinch)
        .method("changeWeaponMode", &AttackTriggerC::changeWeaponMode)
        .method("gunMode", &AttackTriggerC::gunMode)
        .method("meleeMode", &AttackTriggerC::meleeMode)
        .method("WhileAttackSet", &AttackTriggerC::WhileAttackSet)
        .method("Attack", &AttackTriggerC::Attack);
}

CharacterMotorC* AttackTriggerC::motor() const {
    return get<CharacterMotorC>();
}
StatusC* AttackTriggerC::status() const {
    return get<StatusC>();
}

// Tests for the press itself rather than a held button, so holding it down neither repeats shots
// nor queues further swings.
bool AttackTriggerC::attackPressed(const ape::Input& in) {
    return in.getMouseButtonDown(0) || in.getKeyDown("K") || in.getButtonDown("Attack");
}

void AttackTriggerC::onCreate() {
    // Comes before the status record is filled in, because that copies mainModel and would
    // otherwise receive an empty reference.
    if (!mainModel) mainModel = gameObject().ref();
    if (aimIcon) aimIcon->setActive(false);
    if (StatusC* s = status()) {
        s->mainModel = mainModel;
        s->useKinemo = useKinemo;
        str = s->addAtk;
        matk = s->addMatk;
    }
    // A mission's cut-scene may already have tagged the player out of the fight ("Dragable"): kept,
    // or the guards would set upon an ape that cannot move until the statement is confirmed.
    if (gameObject().tag == "Untagged") gameObject().tag = "Player";
    // Layers are set only for legacy clips; with useKinemo, playClip sends clip names to the
    // animation driver instead. Empty combo slots are skipped.
    if (!useKinemo && mainModel)
        if (auto* legacy = mainModel->getInChildren<ape::Animation>(true))
            for (auto& clip : attackCombo)
                if (clip) legacy->setLayer(clip.name, 15);
    // With neither a point nor a template for one, freeze is set, which makes onUpdate and Attack
    // return at once. A created point is parented to the player so that it moves along.
    if (!attackPoint) {
        if (attackPointPrefab.ptr) {
            attackPoint = world().instantiate(*attackPointPrefab.ptr, transform().position(),
                                              transform().rotation(), &gameObject());
        } else {
            ape::log("Please assign Attack Point");
            freeze = true;
        }
    }
    // Fallbacks are looked up by name. If the lookup fails too, the template stays empty and
    // createAttack logs it on each attempt instead of spawning.
    if (!attackPrefab.ptr)
        if (const ape::Template* t = world().findTemplate("Melee")) attackPrefab = {t, t->name};
    if (!bulletPrefab.ptr)
        if (const ape::Template* t = world().findTemplate("BulletC")) bulletPrefab = {t, t->name};
    followOnMinimap();
}

// The map on the minimap switch's camera follows the player; a map on the tagged object itself
// also counts.
void AttackTriggerC::followOnMinimap() {
    ape::GameObject* tagged = world().findWithTag("Minimap");
    if (!tagged) return;
    auto* minimapSwitch = ape::seamOn<MinimapCamera>(tagged, *this);
    ape::GameObject* cam = minimapSwitch ? minimapSwitch->minimapCamera() : nullptr;
    // The switch's camera is tried first and the first map found ends the search, so the tagged
    // object's own map is used only when the camera has none.
    for (ape::GameObject* o : {cam, tagged})
        if (auto* map = o ? o->getInChildren<ape::Minimap>(true) : nullptr) {
            map->setTarget(&gameObject());
            return;
        }
}

// A null point is accepted: createAttack then spawns from the player's own position. The point is
// read again for each swing or shot, so a change in the middle of a combo affects the next hit.
void AttackTriggerC::holdWeapon(ape::GameObject* point, bool burstFire, ape::GameObject* muzzleFlash) {
    attackPoint = point;
    burst = burstFire;
    muzzle = muzzleFlash;
}

// Taking away the ability to aim while aiming must also leave aim mode, or Attack would go on
// choosing Shoot.
void AttackTriggerC::setAimable(bool aimable) {
    canAim = aimable;
    if (!canAim && zooming) meleeMode();
}

// The list can be empty if the scene data set it so; growing it first keeps index 0 valid. Later
// swings keep their own clips.
void AttackTriggerC::setFirstSwing(const ape::AnimClipRef& clip) {
    if (attackCombo.empty()) attackCombo.resize(1);
    attackCombo[0] = clip;
}

void AttackTriggerC::setFirstVoice(const ape::SoundRef& voice) {
    if (attackVoice.empty()) attackVoice.resize(1);
    attackVoice[0] = voice;
}

// Swings and shots use separate templates, so both are replaced; the new object then appears
// whichever mode the player attacks in.
void AttackTriggerC::setAttackObject(const ape::TemplateRef& shot) {
    attackPrefab = shot;
    bulletPrefab = shot;
}

void AttackTriggerC::onDisable() {
    // Routines stop with the object; what they held must not stay held.
    isCasting = false;
    atkDelay = false;
    flinch = false;
    knocked_ = swinging_ = queued_ = false;
    setControl();
}

// Control is worked out from both flags rather than switched directly, so the end of one hold
// cannot release the other. If a 0.2 second knock-back ends during a swing that holds the motor,
// canControl stays false until the combo finishes.
void AttackTriggerC::setControl() {
    if (CharacterMotorC* m = motor()) m->canControl = !(knocked_ || swinging_);
}

void AttackTriggerC::onUpdate() {
    const ape::Time& t = time();
    StatusC* s = status();
    bool statusFrozen = s && s->freeze;
    if (freeze || t.timeScale == 0 || statusFrozen) return;

    // Handled before the attack button, so pressing both in one frame attacks in the newly chosen
    // mode.
    if (input().getKeyDown(kAimKey)) changeWeaponMode();
    if (!flinch && attackPressed(input())) Attack();
    // The motor ignores the player's steering during a swing, so the step is applied here. At 3
    // units per second, a 0.02 second frame moves the ape 0.06 units.
    if (swinging_ && whileAttack == WhileAttack::MeleeFwd)
        if (CharacterMotorC* m = motor()) m->moveBody(transform().forward() * kLungeSpeed * t.deltaTime);

    // atkDelay covers the wind-up before a hit appears. During it, neither the knock-back push nor
    // the Escape key below is handled.
    if (atkDelay) return;
    if (flinch && allowFlinch) {
        if (CharacterMotorC* m = motor()) m->moveBody(knock * kKnockSpeed * t.deltaTime);
    } else if (input().getKeyDown("Escape")) {
        // The back key opens the pause window, which can also resume; with no mission manager it
        // only stops the clock.
        if (auto* hud = ape::findSeam<MissionHud>(world()))
            hud->PauseMenu();
        else
            world().setTimeScale(t.timeScale == 1 ? 0 : 1);
    }
}

// Each hit replaces the previous push and restarts its timer. The sequence is to stop the old
// routine, take the motor, then start the new one.
void AttackTriggerC::Flinch(ape::Vec3 direction) {
    // The blow that kills also pushes; a player on its way out (or driving) takes no more routines.
    if (gameObject().isDestroyed() || !gameObject().activeInHierarchy()) return;
    StatusC* s = status();
    // Needs at least 1 health, so a blow that has already brought health below that plays no hurt
    // voice.
    if (sound.hurtVoice && s && s->health >= 1) playVoice(sound.hurtVoice);
    knock = direction;
    // An earlier knock-back left running would clear the flags too soon. With hits at 0 and 0.15
    // seconds, it would free the motor at 0.2 rather than at 0.35.
    stopRoutine("KnockBack");
    knocked_ = true;
    setControl();
    start(KnockBack(), "KnockBack");
    if (!useKinemo) playClip(hurt);
}

// Only keeps the time and the flags; the movement itself happens in onUpdate while flinch is set.
// At speed 6 for 0.2 seconds, a direction of length 1 pushes the ape about 1.2 units.
ape::Routine AttackTriggerC::KnockBack() {
    flinch = true;
    co_await ape::waitSeconds(kKnockTime);
    flinch = false;
    knocked_ = false;
    setControl();
}

// Copies local poses, so the camera lands on the point only if both sit under the same parent
// space. A missing point leaves the camera where it is, but the crosshair still follows the zoom
// state.
void AttackTriggerC::applyZoom() {
    ape::GameObject* point = zooming ? zoomPoint.get() : normalPoint.get();
    if (playerCam && point) {
        playerCam->transform.localPosition = point->transform.localPosition;
        playerCam->transform.localRotation = point->transform.localRotation;
    }
    if (aimIcon) aimIcon->setActive(zooming);
}

// A baton cannot be aimed: in aim mode the attack button would fire shots from it.
void AttackTriggerC::changeWeaponMode() {
    // canAim is checked only on the way in; leaving aim mode is possible with any weapon.
    if (!zooming && !canAim) return;
    zooming = !zooming;
    applyZoom();
}

void AttackTriggerC::gunMode() {
    if (!canAim) return;
    zooming = true;
    applyZoom();
}

void AttackTriggerC::meleeMode() {
    // Cleared before the camera and weapon calls, so a setAimable(false) arriving during them
    // finds zooming off and does not enter this method again.
    zooming = false;
    applyZoom();
    if (playerCam)
        if (auto* cam = playerCam->getInChildren<TPSCameraC>(true)) cam->melee();
    if (auto* weapons = get<WeaponSwitch>()) weapons->rifleToMelee();
}

void AttackTriggerC::WhileAttackSet(int value) {
    // The range check comes before the cast, so the enum holds only its three named values: 1
    // gives Immobile, while -1 or 3 falls back to MeleeFwd.
    whileAttack = (value >= 0 && value <= 2) ? static_cast<WhileAttack>(value) : WhileAttack::MeleeFwd;
}

// Also callable by name from outside onUpdate, hence its own freeze test. In aim mode a press
// during a shot is dropped, whereas in melee it is remembered as a single queued swing, however
// often the button is pressed.
void AttackTriggerC::Attack() {
    if (freeze) return;
    if (zooming) {
        if (!isCasting) start(Shoot(), "Shoot");
        return;
    }
    if (!isCasting)
        start(MeleeCombo(), "MeleeCombo");
    else if (comboStep < kComboSwings)
        queued_ = true;
}

// Distances and angles are measured on the ground plane, so height differences do not count. The
// search limit starts at reach and shrinks to each closer foe; of two at equal distance, the later
// one in the list wins. With no match the facing is unchanged.
ape::GameObject* AttackTriggerC::faceNearestFoe(float reach, float cone) {
    ape::Vec3 here = transform().position();
    ape::Vec3 ahead = transform().forward();
    ahead.y = 0;
    if (glm::length(ahead) < 1e-4f) return nullptr;
    ahead = glm::normalize(ahead);
    // A cone of 40 degrees needs a cosine of at least about 0.766. A cone of 180 gives -1, which
    // accepts every direction; the small tolerance in the test keeps rounding from rejecting a foe
    // directly behind.
    float minCos = std::cos(glm::radians(cone));
    ape::GameObject* best = nullptr;
    float bestDistance = reach;
    for (ape::GameObject* e : world().findAllWithTag("Enemy")) {
        ape::Vec3 d = e->transform.position() - here;
        d.y = 0;
        float distance = glm::length(d);
        // The minimum distance is tested first because the direction is divided by it; a foe at
        // the ape's own spot has no direction to face.
        if (distance < 1e-3f || distance > bestDistance || glm::dot(d / distance, ahead) < minCos - 1e-4f)
            continue;
        best = e;
        bestDistance = distance;
    }
    if (!best) return nullptr;
    ape::Vec3 at = best->transform.position();
    // Levels the target so that turning to a foe on higher or lower ground does not tilt the ape.
    at.y = here.y;
    transform().lookAt(at);
    return best;
}

// The same clip reference serves both animation paths: the driver receives its name with
// useKinemo, the model's legacy clips otherwise. An empty clip leaves the current animation alone.
void AttackTriggerC::playClip(const ape::AnimClipRef& clip) {
    if (!clip) return;
    if (useKinemo) {
        if (auto* driver = get<PlayerKinemoAnimationC>()) driver->AttackAnimation(clip.name);
    } else if (mainModel) {
        if (auto* legacy = mainModel->getInChildren<ape::Animation>(true)) legacy->play(clip.name);
    }
}

void AttackTriggerC::playVoice(const ape::SoundRef& voice) {
    if (!voice) return;
    if (auto* src = get<ape::AudioSource>()) src->playOneShot(voice);
}

ape::GameObject* AttackTriggerC::createAttack(const ape::TemplateRef& prefab, ape::GameObject* at,
                                              ape::GameObject* target) {
    if (!prefab.ptr) {
        ape::log("AttackTriggerC on ", gameObject().name, ": no attack object template");
        return nullptr;
    }
    ape::GameObject* from = at ? at : &gameObject();
    ape::Vec3 origin = from->transform.position();
    ape::Quat rotation = from->transform.rotation();
    // A muzzle beside the ape's middle would shoot past a foe the ape faces: it aims at the foe.
    if (target) {
        ape::Vec3 d = target->transform.position() - origin;
        d.y = 0;
        // A foe almost level with the muzzle gives no usable direction, so the point's own
        // rotation stays. The aim is horizontal only, whatever the foe's height.
        if (glm::length(d) > 1e-3f) rotation = glm::quatLookAtLH(glm::normalize(d), ape::Vec3(0, 1, 0));
    }
    ape::GameObject* o = world().instantiate(*prefab.ptr, origin, rotation);
    // The strength follows the status record's totals: a weapon handed over or a buff counts.
    if (StatusC* s = status()) {
        str = s->addAtk;
        matk = s->addMatk;
    }
    if (auto* hit = o->get<BulletStatusC>())
        hit->Setting(str, matk, "Player", &gameObject());
    else
        ape::log("AttackTriggerC on ", gameObject().name, ": ", o->name, " carries no BulletStatusC");
    return o;
}

ape::Routine AttackTriggerC::MeleeCombo() {
    isCasting = true;
    comboStep = 0;
    // Decided once for the whole combo: a later change of whileAttack does not take or release the
    // motor until the next one starts.
    swinging_ = whileAttack != WhileAttack::WalkFree;
    setControl();
    do {
        // Cleared at the start of every swing, so each further swing needs a press of its own made
        // after this moment.
        queued_ = false;
        faceNearestFoe(kSwingReach, kSwingCone);
        std::size_t k = static_cast<std::size_t>(comboStep);
        // Lists shorter than the combo are allowed: the swing then has no clip or voice of its own
        // but still creates its hit.
        playClip(k < attackCombo.size() ? attackCombo[k] : ape::AnimClipRef{});
        playVoice(k < attackVoice.size() ? attackVoice[k] : ape::SoundRef{});
        atkDelay = true;
        co_await ape::waitSeconds(atkDelay1);
        atkDelay = false;
        createAttack(attackPrefab, attackPoint.get());
        // Counted after the hit appears. With the default delays a swing lasts 0.1 + 0.15 seconds,
        // so a full combo of three takes about 0.75.
        ++comboStep;
        co_await ape::waitSeconds(attackSpeed);
    } while (queued_ && comboStep < kComboSwings);
    queued_ = false;
    swinging_ = false;
    setControl();
    isCasting = false;
}

ape::Routine AttackTriggerC::Shoot() {
    isCasting = true;
    // Looks first for a foe up to 25 units ahead within 40 degrees, then for one within 3.5 units
    // on any side. It is held as a Ref because the burst waits between shots and the foe may be
    // gone by then; a null target makes createAttack use the point's rotation.
    ape::Ref<ape::GameObject> foe = faceNearestFoe(kShotReach, kShotCone);
    if (!foe) foe = faceNearestFoe(kSwingReach, kSwingCone);
    playClip(attackCombo.empty() ? ape::AnimClipRef{} : attackCombo[0]);
    if (muzzle) muzzle->setActive(true);
    // A wait follows every shot, including the last, so isCasting spaces out attacks as well: 0.15
    // seconds for a single shot and 0.45 for a burst at the default attackSpeed.
    int shots = burst ? kBurstShots : 1;
    for (int k = 0; k < shots; ++k) {
        playVoice(attackVoice.empty() ? ape::SoundRef{} : attackVoice[0]);
        createAttack(bulletPrefab, attackPoint.get(), foe.get());
        co_await ape::waitSeconds(attackSpeed);
    }
    if (muzzle) muzzle->setActive(false);
    isCasting = false;
}

} // namespace game
